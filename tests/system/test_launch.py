"""The whole launch on Linux with the machine's real JDKs: exit codes, messages, arguments."""
import os
from pathlib import Path

import pytest

from conftest import LINUX_LAUNCHER, clean_env, jdk_homes, pack, run
from launch_cases import linux_cases
from launch_support import code_points, make_private_jre_app, programs_jar

JDKS = jdk_homes()
# Debian's JDK 17 and the newest other JDK of the machine, when there is one.
TESTED_JDKS = JDKS[:1] + (JDKS[-1:] if len(JDKS) > 1 else [])


@pytest.fixture(scope="module")
def programs(tmp_path_factory):
    return programs_jar(tmp_path_factory.mktemp("programs"))


def launch(tmp_path, jdk, programs, main_class, args=(), vm_options=None, env_extra=None,
           extra_pack=()):
    options = ["--main-class", main_class, *extra_pack]
    if vm_options is not None:
        options += ["--vm-options", vm_options]
    launcher = make_private_jre_app(tmp_path, jdk, pack_options=options, jar=programs)
    sysroot = tmp_path / "sysroot"
    sysroot.mkdir(exist_ok=True)
    env = clean_env(WENDMOOR_SYSROOT=sysroot, LANG="C.UTF-8", LC_ALL="C.UTF-8", **(env_extra or {}))
    return run([launcher, *args], env=env)


LINUX_JAVA_PHASE = linux_cases()


@pytest.mark.parametrize("jdk", TESTED_JDKS, ids=[j.name for j in TESTED_JDKS])
@pytest.mark.parametrize("case", LINUX_JAVA_PHASE, ids=list(LINUX_JAVA_PHASE))
def test_java_phase_exit_codes(tmp_path, programs, jdk, case):
    case = LINUX_JAVA_PHASE[case]
    linux = case.linux
    result = launch(tmp_path, jdk, programs, linux.main_class, linux.args, case.vm_options)
    assert result.returncode == case.code, result
    if linux.stderr_part:
        assert linux.stderr_part in result.stderr, result
    if linux.stdout_part:
        assert linux.stdout_part in result.stdout, result


def test_missing_main_class_name_ends_in_order(tmp_path, programs):
    launcher = make_private_jre_app(tmp_path, JDKS[0], pack_options=["--remove", "MAIN-CLASS"],
                                    jar=programs)
    result = run([launcher], env=clean_env(WENDMOOR_SYSROOT=tmp_path))
    assert result.returncode == 1, result
    assert "Unable to load MAIN-CLASS Resource (Resource not found)\n" in result.stderr


@pytest.mark.parametrize("jdk", TESTED_JDKS, ids=[j.name for j in TESTED_JDKS])
@pytest.mark.parametrize("args", [
    [],
    [""],
    ["café", "日本語", "a b"],
], ids=["no-arguments", "empty-argument", "non-ascii"])
def test_arguments_reach_main_intact(tmp_path, programs, jdk, args):
    result = launch(tmp_path, jdk, programs, "t.PrintArgs", args)
    assert result.returncode == 0, result
    expected = f"count={len(args)}\n" + "".join(
        f"arg[{i}]={code_points(a)}\n" for i, a in enumerate(args))
    assert expected in result.stdout, result


def fake_jre(tmp_path, cfg=None, vm_library=None):
    """A launcher copy at <dir>/bin with a hand-made runtime at <dir>/jre."""
    app = tmp_path / "fake"
    jre = app / "jre"
    (jre / "lib" / "server").mkdir(parents=True)
    (app / "bin").mkdir()
    (jre / "lib" / "libjava.so").write_bytes(b"")
    if cfg is not None:
        (jre / "lib" / "jvm.cfg").write_text(cfg)
    if vm_library is not None:
        (jre / "lib" / "server" / "libjvm.so").write_bytes(vm_library)
    launcher = app / "bin" / "app"
    pack(LINUX_LAUNCHER, launcher, "--main-class", "t.Returns")
    return launcher


@pytest.mark.parametrize("cfg, vm_library, code, message", [
    ("# nothing but a comment\n", None, 3, "names no Java Virtual Machine.\n"),
    ("-server KNOWN\n", None, 5, "Error: could not find a Java Virtual Machine.\n"),
    ("-server KNOWN\n", b"not a shared library", 6, "Error loading: "),
], ids=["no-entries", "no-vm-library", "library-not-loadable"])
def test_runtime_failures_end_with_their_codes(tmp_path, cfg, vm_library, code, message):
    launcher = fake_jre(tmp_path, cfg, vm_library)
    result = run([launcher], env=clean_env(WENDMOOR_SYSROOT=tmp_path))
    assert result.returncode == code, result
    assert message in result.stderr, result


def test_no_runtime_ends_with_code_2(tmp_path):
    launcher = tmp_path / "bin" / "app"
    launcher.parent.mkdir()
    pack(LINUX_LAUNCHER, launcher, "--main-class", "t.Returns")
    result = run([launcher], env=clean_env(WENDMOOR_SYSROOT=tmp_path))
    assert result.returncode == 2, result
    found_nothing = result.stderr.index("Error: could not find java.dll\nBuild ")
    assert result.stderr.index("Error: could not find Java 2 Runtime Environment ((null)).\n"
                               f"Searched: {tmp_path}/lib/libjava.so (missing); ") > found_nothing


def test_debug_lines_without_trace(tmp_path, programs):
    result = launch(tmp_path, JDKS[0], programs, "t.PrintArgs", ["x y"],
                    env_extra={"_JAVA_LAUNCHER_DEBUG": "1"})
    assert result.returncode == 0, result
    assert "Main-Class is 't.PrintArgs'\nApp's (1)\n    argv[ 0] = 'x y'\n" in result.stdout
    assert "[app]:" not in result.stderr


def test_debug_and_trace_start_with_the_debug_marker(tmp_path, programs):
    result = launch(tmp_path, JDKS[0], programs, "t.Returns",
                    env_extra={"_JAVA_LAUNCHER_DEBUG": "1", "TRACE": ""})
    assert result.returncode == 0, result
    assert result.stderr.startswith("[app]: ----_JAVA_LAUNCHER_DEBUG----\n"), result
    for line in ["[app]: Starting VM\n", "[app]: Calling main()\n", "[app]: Exit java_main 0\n"]:
        assert line in result.stderr
