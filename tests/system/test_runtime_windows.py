"""Runtime discovery of both Windows builds under Wine, with the stand-in runtime: private
runtimes, the registry with its two views, jvm.cfg files and the binding of jvm.dll."""
import os
import shutil
from pathlib import Path

import pytest

from conftest import (BUILD, WIN32_CONSOLE_LAUNCHER, WIN32_LAUNCHER, WIN64_LAUNCHER,
                      WIN64_WINDOWED_LAUNCHER)
from launch_wine_support import other_bitness_advice
from runtime_support import (KEY1, KEY2, KEY3, PAST_BINDING, clean_registry, copy_windows_jre,  # noqa: F401
                             expand_sz, launcher_copy, registered, set_wine_registry)
from runtime_config_cases import WINDOWS, config_cases, expected_stderr

# id: (launcher, its build tree, the architecture folder of its runtimes, windowed)
EVERY_BUILD = {
    "win64": (WIN64_LAUNCHER, BUILD / "win64", "amd64", False),
    "win32": (WIN32_LAUNCHER, BUILD / "win32", "i386", True),
    "win64-windowed": (WIN64_WINDOWED_LAUNCHER, BUILD / "win64", "amd64", True),
    "win32-console": (WIN32_CONSOLE_LAUNCHER, BUILD / "win32", "i386", False),
}
# What is found depends on the bitness (registry view, runtime layout, jvm.cfg), not on the
# subsystem: both bitnesses, and the 32-bit one also as a console build, whose trace shows what
# it read.
BUILDS = ["win64", "win32", "win32-console"]
OTHER = {"win64": "win32", "win32": "win64"}


def target(build):
    return EVERY_BUILD[build][1].name


def windowed(build):
    return EVERY_BUILD[build][3]


def is_64_bit(build):
    return target(build) == "win64"
DEBUG = {"TRACE": "1", "_JAVA_LAUNCHER_DEBUG": "1"}
# The exit codes of the discovery steps; a launch that got past them ends with another one.
DISCOVERY_FAILURES = (2, 3, 5, 6)


def stub_jre(build, variant=None):
    tree = EVERY_BUILD[build][1]
    return tree / "stubjre" if variant is None else tree / "stubjre-variants" / variant


def launch(wine, build, exe, *args, debug=True):
    """Runs a launcher copy; returns (result, message box texts). The windowed build shows its
    fatal errors in boxes, which the reader logs and closes."""
    env = wine.env(**(DEBUG if debug else {}))
    if windowed(build):
        result, boxes = wine.run_windowed(exe, *args, env=env)
        return result, [box.text for box in boxes]
    return wine.run(exe, *args, env=env), []


def fatal(build, result, boxes, text):
    """Whether a ReportError text was shown on the build's channel."""
    return text in boxes if windowed(build) else text in result.stderr


def app_with_private_jre(tmp_path, build, layout, jre=None):
    app = tmp_path / "app"
    exe = launcher_copy(EVERY_BUILD[build][0], app / "bin")
    home = app if layout == "launcher-home" else app / "jre"
    if layout == "launcher-home":
        for part in ("bin", "lib"):
            shutil.copytree(Path(jre or stub_jre(build)) / part, app / part, dirs_exist_ok=True)
    else:
        copy_windows_jre(jre or stub_jre(build), home)
    return exe, home


@pytest.mark.parametrize("build", BUILDS)
@pytest.mark.parametrize("layout", ["launcher-home", "jre-folder"])
def test_private_runtime_is_found_and_bound(wine, tmp_path, build, layout):
    exe, home = app_with_private_jre(tmp_path, build, layout)
    result, boxes = launch(wine, build, exe)
    assert result.returncode not in DISCOVERY_FAILURES, (result, boxes)
    assert not [b for b in boxes if "could not" in b], boxes
    if not windowed(build):
        win_home = wine.windows_path(home)
        assert f"JRE path is {win_home}\n" in result.stderr, result
        architecture = EVERY_BUILD[build][2]
        # A 32-bit launcher runs under WOW64 on 64-bit Windows and takes the x86 runtime layout.
        assert f"ISWOW64 {0 if is_64_bit(build) else 1}\n" in result.stderr, result
        assert f"Open config {win_home}\\lib\\jvm.cfg Arch {architecture}\n" in result.stderr, \
            result
        assert f"JVM path is {win_home}\\bin\\server\\jvm.dll\n" in result.stderr, result
        assert PAST_BINDING in result.stderr, result
        assert "Current Version" not in result.stderr, result


@pytest.mark.parametrize("build", BUILDS)
def test_launcher_in_a_drive_root_goes_to_the_registry(wine, clean_registry, build):
    exe = launcher_copy(EVERY_BUILD[build][0], wine.drive_c)
    try:
        home = wine.windows_path(stub_jre(build))
        set_wine_registry(wine, registered(KEY2, "17", home), view64=is_64_bit(build))
        result, boxes = launch(wine, build, exe)
        # No launcher home: key 1 is missing, key 2 names the runtime.
        assert f"GetJREHome(): Error opening registry key '{KEY1}'\n" in result.stderr, result
        assert result.returncode not in DISCOVERY_FAILURES, (result, boxes)
        if not windowed(build):
            assert f"Found java home {home}\n" in result.stderr, result
            assert f"JVM path is {home}\\bin\\server\\jvm.dll\n" in result.stderr, result
    finally:
        exe.unlink()


@pytest.mark.parametrize("build", BUILDS)
def test_version_is_settled_across_keys(wine, clean_registry, tmp_path, build):
    home = wine.windows_path(stub_jre(build))
    # Key 1 recommends 1.8 without that subkey; key 2 recommends 21 and has 1.8 too.
    set_wine_registry(wine, {KEY1: {"CurrentVersion": "1.8"},
                             **registered(KEY2, "1.8", home, current="21")},
                      view64=is_64_bit(build))
    exe = launcher_copy(EVERY_BUILD[build][0], tmp_path / "plain")
    result, boxes = launch(wine, build, exe)
    assert result.stderr.find(f"GetJREHome(): Error opening registry key '{KEY1}\\1.8'\n") \
        < result.stderr.find(f"Registry key '{KEY2}\\CurrentVersion' has value '21', "
                             "but '1.8' is required.\n"), result
    assert f"Registry key '{KEY2}\\CurrentVersion' has value '21', but '1.8' is required.\n" \
        in result.stderr, result
    assert result.returncode not in DISCOVERY_FAILURES, (result, boxes)

    # -jre 1.7 with only 1.8 registered: both keys fail at the subkey; the search fails.
    result, boxes = launch(wine, build, exe, "-jre", "1.7", debug=False)
    assert f"GetJREHome(): Error opening registry key '{KEY2}\\1.7'\n" in result.stderr, result
    assert result.returncode == 2, result
    assert fatal(build, result, boxes, "Error: could not find java.dll\n"), (result, boxes)


@pytest.mark.parametrize("build", BUILDS)
def test_values_that_are_not_short_strings_are_refused(wine, clean_registry, tmp_path, build):
    missing = "C:\\" + "m" * 1019  # 1023 bytes with the terminator: accepted, but no runtime there
    too_long = "C:\\" + "m" * 1020  # 1024 bytes: refused
    exe = launcher_copy(EVERY_BUILD[build][0], tmp_path / "plain")
    set_wine_registry(wine, {KEY1: {"CurrentVersion": "17"}, f"{KEY1}\\17": {"JavaHome": too_long},
                             KEY2: {"CurrentVersion": expand_sz("17")}},
                      view64=is_64_bit(build))
    result, boxes = launch(wine, build, exe, debug=False)
    assert result.stderr.startswith(
        f"Failed reading value of registry key:\n\t{KEY1}\\17\\JavaHome\n"
        f"Failed reading value of registry key:\n\t{KEY2}\\CurrentVersion\n"), result
    assert result.returncode == 2, (result, boxes)

    set_wine_registry(wine, {KEY1: {"CurrentVersion": "17"},
                             f"{KEY1}\\17": {"JavaHome": expand_sz(wine.windows_path(stub_jre(build)))},
                             **registered(KEY2, "17", missing)},
                      view64=is_64_bit(build))
    result, boxes = launch(wine, build, exe, debug=False)
    assert f"Failed reading value of registry key:\n\t{KEY1}\\17\\JavaHome\n" in result.stderr
    assert result.returncode == 3, (result, boxes)
    # The report's own 1024-byte buffer cuts the long message; its start shows the home taken.
    shown = boxes[0] if boxes else result.stderr[result.stderr.find("Error: could not open"):]
    assert shown.startswith(f"Error: could not open Config File on ({missing[:900]}"), \
        (result, boxes)


@pytest.mark.parametrize("build", BUILDS)
def test_public_runtime_key_only_with_the_switch(wine, clean_registry, tmp_path, build):
    home = wine.windows_path(stub_jre(build))
    set_wine_registry(wine, registered(KEY3, "1.8", home), view64=is_64_bit(build))
    exe = launcher_copy(EVERY_BUILD[build][0], tmp_path / "plain")
    result, boxes = launch(wine, build, exe, debug=False)
    assert "JavaSoft" not in result.stderr + result.stdout, result
    assert result.returncode == 2, (result, boxes)
    assert fatal(build, result, boxes, "Error: could not find java.dll\n"), (result, boxes)

    result, boxes = launch(wine, build, exe, "-publicJRE", debug=False)
    assert f"Using public JRE from {home}\n" in result.stdout, result
    assert result.returncode not in DISCOVERY_FAILURES, (result, boxes)


@pytest.mark.parametrize("build", EVERY_BUILD)
def test_each_build_reads_the_registry_view_of_its_bitness(wine, clean_registry, tmp_path, build):
    home = wine.windows_path(stub_jre(build))
    set_wine_registry(wine, registered(KEY1, "17", home), view64=not is_64_bit(build))
    exe = launcher_copy(EVERY_BUILD[build][0], tmp_path / "plain")
    result, boxes = launch(wine, build, exe, debug=False)
    assert f"GetJREHome(): Error opening registry key '{KEY1}'\n" in result.stderr, result
    assert result.returncode == 2, (result, boxes)

    set_wine_registry(wine, registered(KEY1, "17", home), view64=is_64_bit(build))
    result, boxes = launch(wine, build, exe, debug=False)
    assert result.returncode not in DISCOVERY_FAILURES, (result, boxes)


def config_case(tmp_path, build, jvm_cfg, variant=None, in_architecture_folder=False):
    exe, home = app_with_private_jre(tmp_path, build, "jre-folder", jre=stub_jre(build, variant))
    config = home / "lib" / "jvm.cfg"
    config.unlink()
    if in_architecture_folder:
        config = home / "lib" / EVERY_BUILD[build][2] / "jvm.cfg"
        config.parent.mkdir()
    config.write_text(jvm_cfg)
    return exe, home


@pytest.mark.parametrize("build", BUILDS)
def test_config_in_the_architecture_folder(wine, tmp_path, build):
    exe, home = config_case(tmp_path, build, "-client KNOWN\n-server KNOWN", in_architecture_folder=True)
    result, boxes = launch(wine, build, exe)
    assert result.returncode not in DISCOVERY_FAILURES, (result, boxes)
    if not windowed(build):
        assert f"JVM path is {wine.windows_path(home)}\\bin\\server\\jvm.dll\n" in result.stderr


WIN64_CONFIG_CASES = config_cases(WINDOWS)


@pytest.mark.parametrize("case", WIN64_CONFIG_CASES, ids=list(WIN64_CONFIG_CASES))
def test_config_and_binding_failures(wine, tmp_path, case):
    case = WIN64_CONFIG_CASES[case]
    exe, home = config_case(tmp_path, "win64", case.jvm_cfg, case.windows_variant)
    result, _ = launch(wine, "win64", exe, debug=False)
    assert result.returncode == case.code, result
    if case.stderr is None:
        assert result.stderr == "", result
    else:
        errors = expected_stderr(case, wine.windows_path(home), separator="\\")
        assert result.stderr.startswith(errors), result


def test_entry_without_library_falls_through_to_the_next(wine, tmp_path):
    exe, home = config_case(tmp_path, "win64", "-server KNOWN\n-client IGNORE\n", "no-jvm-dll")
    (home / "bin" / "client").mkdir()
    shutil.copy2(stub_jre("win64") / "bin" / "server" / "jvm.dll", home / "bin" / "client")
    result, _ = launch(wine, "win64", exe)
    assert f"JVM path is {wine.windows_path(home)}\\bin\\client\\jvm.dll\n" in result.stderr, result
    assert result.returncode not in DISCOVERY_FAILURES, result


@pytest.mark.parametrize("build", EVERY_BUILD)
def test_library_of_the_other_bitness_is_named_before_loading(wine, tmp_path, build):
    other = OTHER[target(build)]
    exe, home = app_with_private_jre(tmp_path, build, "jre-folder", jre=stub_jre(other))
    result, boxes = launch(wine, build, exe)
    jvm = f"{wine.windows_path(home)}\\bin\\server\\jvm.dll"
    bits = {"win64": "64-bit", "win32": "32-bit"}
    advice = other_bitness_advice(target(build), windowed(build))
    message = (f"Error: {jvm} is a {bits[other]} library; this launcher is "
               f"{bits[target(build)]}: {advice}.\n")
    assert fatal(build, result, boxes, message), (result, boxes)
    assert "Error loading" not in result.stderr, result
    assert result.returncode == 6, (result, boxes)


@pytest.mark.parametrize("build", BUILDS)
def test_library_with_a_dependency_in_the_runtime_bin_folder_loads(wine, tmp_path, build):
    exe, home = app_with_private_jre(tmp_path, build, "jre-folder",
                                     jre=stub_jre(build, "needs-bin-dep"))
    result, boxes = launch(wine, build, exe)
    assert "Error loading" not in result.stderr, result
    assert result.returncode not in DISCOVERY_FAILURES, (result, boxes)
    # Started from another folder, the dependency is still found only through the runtime.
    assert not (exe.parent / "stubdep.dll").exists()


@pytest.mark.parametrize("build", BUILDS)
def test_dependency_planted_beside_the_launcher_is_not_loaded(wine, tmp_path, build):
    """The launcher's folder may be one other users write to (a download folder); a DLL of the
    name the VM imports put there must not be taken for the runtime's own."""
    exe, home = app_with_private_jre(tmp_path, build, "jre-folder",
                                     jre=stub_jre(build, "needs-bin-dep"))
    shutil.copy(stub_jre(build, "planted-stubdep") / "stubdep.dll", exe.parent / "stubdep.dll")
    result, boxes = launch(wine, build, exe)
    assert result.returncode != 86, "the planted stubdep.dll was loaded"
    assert "Error loading" not in result.stderr, result
    assert result.returncode not in DISCOVERY_FAILURES, (result, boxes)


@pytest.mark.parametrize("build", BUILDS)
@pytest.mark.parametrize("planted", ["writable-by-all", "other-users"])
def test_untrusted_private_runtime_gives_way_to_the_registry(wine, clean_registry, tmp_path,
                                                            request, build, planted):
    """Wine maps the owner and the mode bits of a folder to its owner and access list: a private
    runtime that other users may change, or that another user made, is passed over."""
    exe, home = app_with_private_jre(tmp_path, build, "jre-folder")
    if planted == "writable-by-all":
        home.chmod(0o777)
    else:
        request.getfixturevalue("other_user").chown(home)
    registered_home = wine.windows_path(stub_jre(build))
    set_wine_registry(wine, registered(KEY1, "17", registered_home), view64=is_64_bit(build))
    result, boxes = launch(wine, build, exe)
    assert result.returncode not in DISCOVERY_FAILURES, (result, boxes)
    if not windowed(build):
        reason = "writable by other users" if planted == "writable-by-all" else "owned by another user"
        win_home = wine.windows_path(home)
        assert f"Private JRE {win_home} not used: {win_home} is {reason}\n" in result.stderr, result
        assert f"JRE path is {registered_home}\n" in result.stderr, result


def box_writable_by_all(box, other_user):
    box.chmod(0o777)
    return box, "writable by other users"


def box_sticky_shared(box, other_user):
    """Wine shows a sticky shared folder as one in which everybody may delete and rename entries,
    which is what a Windows access list that says so lets everybody do."""
    box.chmod(0o1777)
    return box, "writable by other users"


def box_of_other_user(box, other_user):
    os.lchown(box, other_user.uid, other_user.gid)  # the folder alone, not what is in it
    return box, "owned by another user"


def link_into_folder_of_other_user(box, other_user):
    """The runtime folder the launcher sees is a link into a folder of another user's: the
    levels of where it leads count as well."""
    elsewhere = box.parent / "elsewhere"
    home = box / "app" / "jre"
    elsewhere.mkdir()
    shutil.move(home, elsewhere / "jre")
    home.symlink_to(elsewhere / "jre")
    os.lchown(elsewhere, other_user.uid, other_user.gid)
    return elsewhere, "owned by another user"


@pytest.mark.parametrize("build", BUILDS)
@pytest.mark.parametrize("change", [box_writable_by_all, box_sticky_shared, box_of_other_user,
                                    link_into_folder_of_other_user],
                         ids=["writable-by-all", "sticky-shared", "other-user", "link"])
def test_private_runtime_below_a_folder_others_may_change_is_refused(
        wine, clean_registry, tmp_path, other_user, build, change):
    """Everything of the application is the user's, but another user may rename a folder above
    it (or above where its link leads) and so swap the whole tree between the check and the
    load: the runtime is refused, and the search says which folder and why."""
    exe, home = app_with_private_jre(tmp_path / "box", build, "jre-folder")
    win_home = wine.windows_path(home)  # as the launcher finds it, a link not followed
    level, reason = change(tmp_path / "box", other_user)
    result, boxes = launch(wine, build, exe)
    win_level = wine.windows_path(level)
    assert result.returncode == 2, (result, boxes)
    assert fatal(build, result, boxes, "Error: could not find java.dll\n"
                 f"The Java runtime in {win_home} is not used: {win_level} is {reason}.\n"), \
        (result, boxes)
