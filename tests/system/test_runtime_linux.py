"""Runtime discovery of the Linux launcher with the machine's real JDKs: a private runtime beside
the launcher, a runtime registered in the registry file, the system's default runtime, and the
failures of jvm.cfg and of the VM library with files made for the purpose."""
import os
from pathlib import Path

import pytest

from conftest import LINUX_LAUNCHER, clean_env, jdk_homes, private_runtime, run
from runtime_support import (KEY1, KEY2, PAST_BINDING, expand_sz, fake_posix_jre, launcher_copy,
                             registered, write_registry_file)
from runtime_config_cases import LINUX, config_cases, expected_stderr

JDKS = jdk_homes()
JDK_IDS = [home.name for home in JDKS]
DEBUG = {"TRACE": "1", "_JAVA_LAUNCHER_DEBUG": "1"}


def system_library(prefix):
    """The path of a shared library that this test process has loaded."""
    for line in Path("/proc/self/maps").read_text().splitlines():
        path = line.split()[-1]
        if Path(path).name.startswith(prefix):
            return path
    pytest.skip(f"no {prefix} loaded")


def launch(launcher, sysroot, *args, debug=True):
    env = clean_env(WENDMOOR_SYSROOT=sysroot, **(DEBUG if debug else {}))
    return run([launcher, *args], env=env)


def assert_bound(result, jre_home):
    """The real VM library of jre_home was bound, after a jvm.cfg read without a warning."""
    assert f"JRE path is {jre_home}\n" in result.stderr, result
    assert f"JVM path is {jre_home}/lib/server/libjvm.so\n" in result.stderr, result
    assert not [line for line in result.stderr.splitlines() if line.startswith("Warning")], result
    assert PAST_BINDING in result.stderr, result


@pytest.mark.parametrize("jdk", JDKS, ids=JDK_IDS)
@pytest.mark.parametrize("layout", ["jre-folder", "launcher-home"])
def test_private_runtime_beside_the_launcher_is_bound(tmp_path, sysroot, jdk, layout):
    app = tmp_path / "app"
    launcher = launcher_copy(LINUX_LAUNCHER, app / "bin")
    runtime = private_runtime(jdk)
    if layout == "jre-folder":
        (app / "jre").symlink_to(runtime)
        home = app / "jre"
    else:  # the runtime's files right in the launcher home
        (app / "lib").symlink_to(runtime / "lib")
        home = app
    # A registered runtime must not be consulted when a private one exists.
    write_registry_file(sysroot, registered(KEY1, "17", "/nowhere"))
    result = launch(launcher, sysroot)
    assert_bound(result, home)
    assert "Current Version" not in result.stderr, result


def test_home_holding_both_layouts_is_taken_itself(tmp_path, sysroot):
    app = tmp_path / "app"
    launcher = launcher_copy(LINUX_LAUNCHER, app / "bin")
    fake_posix_jre(app, libraries=())
    fake_posix_jre(app / "jre")
    result = launch(launcher, sysroot)
    assert f"JRE path is {app}\n" in result.stderr, result
    assert result.returncode == 5, result


@pytest.mark.parametrize("jdk", JDKS, ids=JDK_IDS)
def test_runtime_registered_in_the_registry_file_is_bound(tmp_path, sysroot, jdk):
    launcher = launcher_copy(LINUX_LAUNCHER, tmp_path / "plain")
    # Key 1 recommends 1.8x but has no such subkey; key 2 recommends 21 and has 1.8.
    write_registry_file(sysroot, {KEY1: {"CurrentVersion": "1.8x"},
                                  **registered(KEY2, "1.8", str(jdk), current="21")})
    result = launch(launcher, sysroot)
    # Key 1 settles the version at 1.8x, which key 2 lacks as well.
    assert f"GetJREHome(): Error opening registry key '{KEY1}\\1.8x'\n" in result.stderr, result
    assert f"GetJREHome(): Error opening registry key '{KEY2}\\1.8x'\n" in result.stderr, result
    assert result.returncode == 2, result
    assert "Error: could not find Java 2 Runtime Environment (1.8x).\n" in result.stderr, result

    result = launch(launcher, sysroot, "-jre", "1.8")
    assert f"Registry key '{KEY2}\\CurrentVersion' has value '21', but '1.8' is required.\n" \
        in result.stderr, result
    assert f"Found java home {jdk}\n" in result.stderr, result
    assert_bound(result, jdk)


def test_registry_value_forms_that_are_refused(tmp_path, sysroot):
    launcher = launcher_copy(LINUX_LAUNCHER, tmp_path / "plain")
    jre = fake_posix_jre(tmp_path / "runtimes" / "17")
    long_home = "/" + "j" * 1022  # 1024 bytes with the terminator
    write_registry_file(sysroot, {
        KEY1: {"CurrentVersion": "17"}, f"{KEY1}\\17": {"JavaHome": expand_sz(str(jre))},
        KEY2: {"CurrentVersion": "17"}, f"{KEY2}\\17": {"JavaHome": long_home},
    })
    result = launch(launcher, sysroot, debug=False)
    assert result.stderr.startswith(
        f"Failed reading value of registry key:\n\t{KEY1}\\17\\JavaHome\n"
        f"Failed reading value of registry key:\n\t{KEY2}\\17\\JavaHome\n"
        "Error: could not find java.dll\n"), result
    assert result.returncode == 2, result


@pytest.mark.parametrize("jdk", JDKS[:1], ids=JDK_IDS[:1])
def test_public_runtime_only_with_the_switch(tmp_path, sysroot, jdk):
    launcher = launcher_copy(LINUX_LAUNCHER, tmp_path / "plain")
    (sysroot / "usr" / "lib" / "jvm").mkdir(parents=True)
    (sysroot / "usr" / "lib" / "jvm" / "default-java").symlink_to(jdk)

    result = launch(launcher, sysroot)
    assert "JavaSoft" not in result.stderr + result.stdout, result
    assert "Error: could not find java.dll\n" in result.stderr, result
    assert "Error: could not find Java 2 Runtime Environment (" in result.stderr, result
    assert result.returncode == 2, result

    result = launch(launcher, sysroot, "-publicJRE")
    assert f"Using public JRE from {jdk}\n" in result.stdout, result
    assert_bound(result, jdk)


LINUX_CONFIG_CASES = config_cases(LINUX)


@pytest.mark.parametrize("case", LINUX_CONFIG_CASES, ids=list(LINUX_CONFIG_CASES))
def test_config_and_library_failures(tmp_path, sysroot, case):
    case = LINUX_CONFIG_CASES[case]
    app = tmp_path / "app"
    launcher = launcher_copy(LINUX_LAUNCHER, app / "bin")
    home = fake_posix_jre(app / "jre", jvm_cfg=case.jvm_cfg, libraries=case.linux_libraries,
                          library_bytes=b"not an ELF file")
    result = launch(launcher, sysroot, debug=False)
    assert result.returncode == case.code, result
    errors = expected_stderr(case, home)
    assert result.stderr.startswith(errors), result
    if errors == "":
        assert result.stderr == "", result


def test_library_without_the_invocation_entry_points(tmp_path, sysroot):
    app = tmp_path / "app"
    launcher = launcher_copy(LINUX_LAUNCHER, app / "bin")
    home = fake_posix_jre(app / "jre", libraries=())
    (home / "lib" / "server").mkdir()
    # A real shared library that is not a VM: the C library's maths library.
    (home / "lib" / "server" / "libjvm.so").symlink_to(system_library("libm.so"))
    result = launch(launcher, sysroot, debug=False)
    assert result.returncode == 6, result
    assert f"Error: can't find JNI interfaces in: {home}/lib/server/libjvm.so\n" in result.stderr


def test_config_in_the_architecture_folder_and_warnings(tmp_path, sysroot):
    app = tmp_path / "app"
    launcher = launcher_copy(LINUX_LAUNCHER, app / "bin")
    home = fake_posix_jre(app / "jre", jvm_cfg=None, libraries=("client",))
    (home / "lib" / "amd64").mkdir()
    (home / "lib" / "amd64" / "jvm.cfg").write_text(
        "-server KNOWN\n-hotspot ALIASED_TO\nclient BOGUS\n-client KNOWN")
    result = launch(launcher, sysroot)
    assert "Warning: missing VM alias on line 2 of Config File\n" in result.stderr, result
    assert "Warning: no leading - on line 3 of Config File\n" in result.stderr, result
    assert "Warning: unknown VM type on line 3 (BOGUS) of Config File\n" in result.stderr, result
    assert f"JVM path is {home}/lib/client/libjvm.so\n" in result.stderr, result
    assert result.returncode == 6, result  # the empty stand-in library does not load


def test_launcher_home_too_long_for_the_probe_paths(tmp_path, sysroot):
    # Deep folders whose launcher path fits the 1024-byte buffers but whose probe paths do not.
    deep = tmp_path
    while len(str(deep)) < 1000:
        deep = deep / ("d" * 40)
    deep = deep / "bin"
    os.makedirs(deep)
    launcher = launcher_copy(LINUX_LAUNCHER, deep)
    result = launch(launcher, sysroot, debug=False)
    assert result.returncode == 2, result
    assert "Error: could not find java.dll\n" in result.stderr, result
