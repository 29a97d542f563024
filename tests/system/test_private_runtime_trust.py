"""The private runtime beside the launcher is taken only when nobody but the user and the
administrators could have put it there: a runtime planted by another user in a shared folder, or
one that other users may change, is passed over for the registry, on Linux with the real JDK."""
import os

import pytest

from conftest import (LINUX_LAUNCHER, clean_env, jdk_homes, private_runtime, run,
                      trusted_runtime_view)
from runtime_support import (KEY1, PAST_BINDING, fake_posix_jre, launcher_copy, registered,
                             write_registry_file)

JDK = jdk_homes()[0]
DEBUG = {"TRACE": "1", "_JAVA_LAUNCHER_DEBUG": "1"}


def launch(launcher, sysroot):
    return run([launcher], env=clean_env(WENDMOOR_SYSROOT=sysroot, **DEBUG))


def launcher_in_shared_folder(tmp_path):
    """A launcher copied into a folder open to all (mode 1777, as /tmp)."""
    shared = tmp_path / "shared"
    shared.mkdir()
    shared.chmod(0o1777)
    return launcher_copy(LINUX_LAUNCHER, shared / "bin"), shared


def planted_by_other_user(tmp_path, other_user):
    """Another user made the runtime folder above the launcher in a shared folder."""
    launcher, shared = launcher_in_shared_folder(tmp_path)
    home = fake_posix_jre(shared / "jre")
    other_user.chown(home)
    return launcher, home, home


def writable_runtime_folder(tmp_path, other_user):
    launcher = launcher_copy(LINUX_LAUNCHER, tmp_path / "app" / "bin")
    home = fake_posix_jre(tmp_path / "app" / "jre")
    home.chmod(0o777)
    return launcher, home, home


def writable_vm_library(tmp_path, other_user):
    launcher = launcher_copy(LINUX_LAUNCHER, tmp_path / "app" / "bin")
    home = fake_posix_jre(tmp_path / "app" / "jre")
    library = home / "lib" / "server" / "libjvm.so"
    library.chmod(0o664)
    return launcher, home, library


def vm_folder_of_other_user(tmp_path, other_user):
    launcher = launcher_copy(LINUX_LAUNCHER, tmp_path / "app" / "bin")
    home = fake_posix_jre(tmp_path / "app")  # the runtime's files in the launcher home itself
    other_user.chown(home / "lib" / "server")
    return launcher, home, home / "lib" / "server"


def link_of_other_user(tmp_path, other_user):
    """The runtime folder is a link to a sound runtime, but the link is another user's."""
    launcher, shared = launcher_in_shared_folder(tmp_path)
    (shared / "jre").symlink_to(private_runtime(JDK))
    other_user.chown(shared / "jre")
    return launcher, shared / "jre", shared / "jre"


def folder_above_of_other_user(tmp_path, other_user):
    """Everything of the application is the user's, but another user owns a folder above it and
    may rename the whole tree away for one of their own between the check and the load."""
    box = tmp_path / "box"
    launcher = launcher_copy(LINUX_LAUNCHER, box / "app" / "bin")
    (box / "app" / "jre").symlink_to(private_runtime(JDK))
    os.lchown(box, other_user.uid, other_user.gid)  # the folder alone, not what is in it
    return launcher, box / "app" / "jre", box


def real_path_through_folder_of_other_user(tmp_path, other_user):
    """The runtime link is the user's, but the folder it leads into is another user's."""
    launcher = launcher_copy(LINUX_LAUNCHER, tmp_path / "app" / "bin")
    elsewhere = tmp_path / "elsewhere"
    elsewhere.mkdir()
    (tmp_path / "app" / "jre").symlink_to(trusted_runtime_view(JDK.resolve(), elsewhere / "jre"))
    os.lchown(elsewhere, other_user.uid, other_user.gid)
    return launcher, tmp_path / "app" / "jre", elsewhere


def release_link_of_other_user(tmp_path, other_user):
    """The release file, whose version the launch believes, is another user's link."""
    launcher = launcher_copy(LINUX_LAUNCHER, tmp_path / "app" / "bin")
    home = trusted_runtime_view(JDK.resolve(), tmp_path / "app" / "jre")
    (home / "release").unlink()
    (home / "release").symlink_to(JDK.resolve() / "release")
    other_user.chown(home / "release")
    return launcher, home, home / "release"


REFUSALS = {  # layout: the reason given for the refused path
    planted_by_other_user: "owned by another user",
    writable_runtime_folder: "writable by other users",
    writable_vm_library: "writable by other users",
    vm_folder_of_other_user: "owned by another user",
    link_of_other_user: "owned by another user",
    folder_above_of_other_user: "owned by another user",
    real_path_through_folder_of_other_user: "owned by another user",
    release_link_of_other_user: "owned by another user",
}


@pytest.mark.parametrize("layout", REFUSALS, ids=[f.__name__ for f in REFUSALS])
def test_untrusted_private_runtime_gives_way_to_the_registry(tmp_path, sysroot, other_user, layout):
    launcher, home, refused = layout(tmp_path, other_user)
    write_registry_file(sysroot, registered(KEY1, "17", str(JDK)))
    result = launch(launcher, sysroot)
    assert f"Private JRE {home} not used: {refused} is {REFUSALS[layout]}\n" in result.stderr, result
    assert f"JRE path is {JDK}\n" in result.stderr, result
    assert f"JVM path is {JDK}/lib/server/libjvm.so\n" in result.stderr, result


def test_failed_search_names_the_refused_runtime(tmp_path, sysroot, other_user):
    launcher, home, refused = planted_by_other_user(tmp_path, other_user)
    result = launch(launcher, sysroot)
    assert ("Error: could not find java.dll\n"
            f"The Java runtime in {home} is not used: {refused} is owned by another user.\n"
            in result.stderr), result
    assert result.returncode == 2, result


def test_own_runtime_in_a_shared_folder_is_taken(tmp_path, sysroot):
    """The user's own runtime, closed to others, is taken even where the folder above is open."""
    launcher, shared = launcher_in_shared_folder(tmp_path)
    (shared / "jre").symlink_to(private_runtime(JDK))
    result = launch(launcher, sysroot)
    assert f"JRE path is {shared / 'jre'}\n" in result.stderr, result
    assert "not used" not in result.stderr, result
    assert f"JVM path is {shared / 'jre'}/lib/server/libjvm.so\n" in result.stderr, result
    assert PAST_BINDING in result.stderr, result
