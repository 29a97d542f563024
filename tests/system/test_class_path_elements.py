"""What the launcher puts on the class path never lets the current folder in: a CLASS-PATH of
blanks counts as none, and a folder put in for "#" or "@" that holds the path-list separator is
an error, never split; in other VM options the folder stays whole. Linux with the real JDK; both Windows builds under Wine with the
stand-in VM."""
from pathlib import Path

import pytest

from conftest import LINUX_LAUNCHER, build_jar, clean_env, pack, private_runtime, jdk_homes, run
from launch_support import WHERE_PROGRAM
from launch_wine_support import BUILD_IDS, BUILDS, launch, make_app, require_stub_vm

@pytest.fixture(scope="module")
def show_jar(tmp_path_factory):
    return build_jar(tmp_path_factory.mktemp("where"), WHERE_PROGRAM, "where.jar")


def linux_app(folder, jar, class_path, option="--class-path"):
    (folder / "bin").mkdir(parents=True)
    (folder / "jre").symlink_to(private_runtime(jdk_homes()[0]))
    return pack(LINUX_LAUNCHER, folder / "bin" / "App", "--main-class", "t.Where", "--jar", jar,
                option, class_path)


# The separator is harmless outside a class path; the byte that splits VM-OPTIONS into tokens
# must not end the folder's token and start an option that the folder's name chose.
@pytest.mark.parametrize("name", ["My:App", "x\x01-Dapp.home=planted"])
def test_folder_put_into_vm_options_reaches_its_option_whole(tmp_path, sysroot, show_jar, name):
    folder = tmp_path / name
    launcher = linux_app(folder, show_jar, "-Dapp.home=#", "--vm-options")
    result = run([launcher], env=clean_env(WENDMOOR_SYSROOT=sysroot))
    assert result.returncode == 0, result
    assert f"app.home={folder}/bin/\n" in result.stdout, result


def test_blank_class_path_resource_lets_no_planted_folder_in(tmp_path, sysroot, show_jar):
    """The delivered CLASS-PATH is one blank: the class path is the cache file alone, and a
    resource planted in the folder " " below the current folder is not found."""
    launcher = linux_app(tmp_path / "app", show_jar, " ")
    work = tmp_path / "work"
    (work / " ").mkdir(parents=True)
    (work / " " / "planted.txt").write_text("planted")
    result = run([launcher], env=clean_env(WENDMOOR_SYSROOT=sysroot), cwd=work)
    assert result.returncode == 0, result
    (class_path,) = [l[len("class.path="):] for l in result.stdout.splitlines()
                     if l.startswith("class.path=")]
    # The cache file alone, by its own path.
    assert class_path.endswith(".dat") and ":" not in class_path, result
    assert Path(class_path).is_file(), result
    assert "planted=null\n" in result.stdout, result


def test_blank_and_empty_elements_never_reach_the_class_path(tmp_path, sysroot, show_jar):
    """Empty and blank elements from every source (the command line's -cp, VM-OPTIONS' -cp and
    CLASS-PATH) are left out: the VM would search the current folder for an empty one and the
    folder " " below it for a blank one, where anyone may have put a class."""
    launcher = linux_app(tmp_path / "app", show_jar, "#a.jar: :\t::#b.jar:")
    work = tmp_path / "work"
    (work / " ").mkdir(parents=True)
    (work / " " / "planted.txt").write_text("planted below")
    (work / "planted.txt").write_text("planted here")
    result = run([launcher, "-cp", " ", "-cp", "x.jar::", "-cp", "\t"],
                 env=clean_env(WENDMOOR_SYSROOT=sysroot), cwd=work)
    assert result.returncode == 0, result
    (class_path,) = [l[len("class.path="):] for l in result.stdout.splitlines()
                     if l.startswith("class.path=")]
    bin_folder = tmp_path / "app" / "bin"
    # The command line's -cp values, the cache file (by its path or the name the launch holds
    # open), then CLASS-PATH.
    first, cache_file, *rest = class_path.split(":")
    assert (first, rest) == ("x.jar", [f"{bin_folder}/a.jar", f"{bin_folder}/b.jar"]), result
    assert cache_file.endswith(".dat") or cache_file.startswith("/proc/self/fd/"), result
    assert "planted=null\n" in result.stdout, result


# A class path value of VM-OPTIONS would be split by the VM just the same: "My" and
# "App/bin/../lib/x.jar", a path below the current folder.
@pytest.mark.parametrize("option, entry", [("--class-path", "#lib/x.jar"),
                                           ("--class-path", "@lib/x.jar"),
                                           ("--vm-options", "-Dapp.home=# -cp #../lib/x.jar")])
def test_separator_in_an_expanded_folder_is_an_error(tmp_path, sysroot, show_jar, option, entry):
    folder = tmp_path / "My:App"
    launcher = linux_app(folder, show_jar, entry, option)
    result = run([launcher], env=clean_env(WENDMOOR_SYSROOT=sysroot))
    expanded = f"{folder}/jre" if entry.startswith("@") else f"{folder}/bin/"
    assert (f"Error: the folder {expanded} holds the class path separator ':', so the class path "
            "entries in it cannot be used.\n") in result.stderr, result
    assert result.returncode == 1, result
    assert "class.path=" not in result.stdout, result


@pytest.mark.parametrize("target,launcher,windowed", BUILDS, ids=BUILD_IDS)
def test_windows_class_path_never_takes_the_current_folder(wine, tmp_path, target, launcher,
                                                           windowed):
    require_stub_vm(target)
    exe = make_app(tmp_path, launcher, target, pack_options=("--class-path", " "))
    log = tmp_path / "vm.log"
    ran = launch(wine, exe, windowed, log_path=log)
    (created,) = ran.events("created")
    assert [p for p in created["classPath"] if not p.strip()] == [], created
    assert len(created["classPath"]) == 1, created


@pytest.mark.parametrize("option, entry", [("--class-path", "#lib\\x.jar"),
                                           ("--vm-options", "-cp #lib\\x.jar")])
@pytest.mark.parametrize("target,launcher,windowed", BUILDS, ids=BUILD_IDS)
def test_windows_separator_in_the_executable_folder_is_an_error(wine, tmp_path, target,
                                                                launcher, windowed, option, entry):
    require_stub_vm(target)
    folder = tmp_path / "semi;colon"
    exe = make_app(folder, launcher, target, pack_options=(option, entry))
    log = tmp_path / "vm.log"
    ran = launch(wine, exe, windowed, log_path=log)
    expanded = wine.windows_path(folder / "app" / "bin") + "\\"
    assert ran.reports(windowed) == [
        f"Error: the folder {expanded} holds the class path separator ';', so the class path "
        "entries in it cannot be used.\n"], ran
    assert ran.result.returncode == 1, ran.result
    assert ran.events("created") == [], ran.log
