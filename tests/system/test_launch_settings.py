"""Launch settings on Linux with the machine's real JDKs: a quiet launcher, arguments untouched,
a class path run in place, and the application's name in jps and jcmd."""
import os
import zipfile
import re
import subprocess
import time

import pytest

from conftest import LINUX_LAUNCHER, clean_env, jdk_homes, pack, private_runtime, run
from launch_settings_cases import WORDS, java_command
from launch_settings_support import programs_with_helper

JDKS = jdk_homes()
TESTED_JDKS = JDKS[:1] + (JDKS[-1:] if len(JDKS) > 1 else [])
BANNER = re.compile(r"Corvnae JavaVM Wendmoor Launcher Version 3\.0 .*\n.*\n\n")


@pytest.fixture(scope="module")
def jars(tmp_path_factory):
    folder = tmp_path_factory.mktemp("settings-programs")
    return programs_with_helper(folder, folder / "lib")


def app(tmp_path, jdk, *options, jar=None):
    """<tmp>/app/bin/app packed with the options, <tmp>/app/jre the JDK."""
    folder = tmp_path / "app"
    (folder / "bin").mkdir(parents=True)
    os.symlink(private_runtime(jdk), folder / "jre")
    launcher = folder / "bin" / "app"
    pack(LINUX_LAUNCHER, launcher, *options, *(["--jar", jar] if jar else []))
    return launcher


def launch(tmp_path, launcher, *args):
    sysroot = tmp_path / "sysroot"
    sysroot.mkdir(exist_ok=True)
    return run([launcher, *args], env=clean_env(WENDMOOR_SYSROOT=sysroot, LC_ALL="C.UTF-8"))


@pytest.mark.parametrize("jdk", TESTED_JDKS, ids=[j.name for j in TESTED_JDKS])
def test_quiet_launcher_passing_arguments_leaves_the_streams_to_the_program(tmp_path, jars, jdk):
    launcher = app(tmp_path, jdk, "--main-class", "s.Echo", "--quiet", "--pass-arguments", jar=jars)
    result = launch(tmp_path, launcher, *WORDS)
    assert result.returncode == 0, result
    assert result.stdout == (f"command={java_command('s.Echo')}\n"
                             "[-Dx=1]\n[-cp]\n[y]\n[-verbose]\n[a b]\n"), result
    assert result.stderr == "", result


NOT_RECOGNIZED = "Option not recognized, is it an argument?({})\n"
UPDATE_LINES = "Update Check\nNo Update Needed\n"
MD5_NOTICE = "Unable to load MD5-SUM Resource (Resource not found)\n"


@pytest.mark.parametrize("settings, stdout, stderr", [
    # Without settings: the banner, every word examined, the notices; the VM takes -Dx=1 and
    # -verbose (its class loading lines are left out of the comparison). The VM-OPTIONS token
    # the launcher does not know is announced too, and goes to the VM.
    ([], "{banner}" + NOT_RECOGNIZED.format("{exe}") + NOT_RECOGNIZED.format("a b")
     + NOT_RECOGNIZED.format("-XX:+UseSerialGC") + UPDATE_LINES + "command=null\n[a b]\n",
     MD5_NOTICE),
    (["--quiet"], "command=s.Echo a b\n[a b]\n", ""),
    (["--pass-arguments"], "{banner}" + NOT_RECOGNIZED.format("-XX:+UseSerialGC") + UPDATE_LINES
     + "command=s.Echo -Dx=1 -cp y -verbose a b\n[-Dx=1]\n[-cp]\n[y]\n[-verbose]\n[a b]\n",
     MD5_NOTICE),
], ids=["none", "quiet", "pass-arguments"])
def test_each_setting_alone(tmp_path, jars, settings, stdout, stderr):
    # Without an MD5-SUM text the launcher notices its absence (the packer writes one by default).
    launcher = app(tmp_path, JDKS[0], "--main-class", "s.Echo", "--vm-options", "-XX:+UseSerialGC",
                   "--no-md5-sum", *settings, jar=jars)
    result = launch(tmp_path, launcher, *WORDS)
    assert result.returncode == 0, result
    banner = BANNER.match(result.stdout)
    output = "".join(line for line in result.stdout.splitlines(keepends=True)
                     if "[class,load]" not in line)
    expected = stdout.format(banner=banner.group(0) if banner else "<no banner>", exe=launcher)
    assert output == expected, result
    assert result.stderr == stderr, result


@pytest.mark.parametrize("jdk", TESTED_JDKS, ids=[j.name for j in TESTED_JDKS])
@pytest.mark.parametrize("main_class, args, code, stderr", [
    ("s.Exit", ["7"], 7, ""),
    ("s.Exit", ["0"], 0, ""),
    ("s.Throws", [], 1, 'Exception in thread "main" java.lang.IllegalStateException: boom\n'),
    # A launcher with settings tells a missing main class as the java command does.
    ("s.Missing", [], 1, "Error: Could not find or load main class s.Missing\n"
                         "Caused by: java.lang.ClassNotFoundException: s.Missing\n"),
], ids=["exit-7", "exit-0", "throws", "no-class"])
def test_exit_codes_and_errors_stay_with_quiet(tmp_path, jars, jdk, main_class, args, code, stderr):
    launcher = app(tmp_path, jdk, "--main-class", main_class, "--quiet", "--pass-arguments", jar=jars)
    result = launch(tmp_path, launcher, *args)
    assert result.returncode == code, result
    assert result.stdout == "", result
    assert stderr in result.stderr if stderr else result.stderr == "", result


def test_quiet_still_reports_a_launch_that_cannot_start(tmp_path):
    launcher = app(tmp_path, JDKS[0], "--main-class", "s.Echo", "--quiet")
    result = launch(tmp_path, launcher)
    assert result.returncode == 1, result
    assert result.stdout == "", result
    assert result.stderr.startswith("Unable to load CLASSES Resource #1000 (Resource not found)\n"
                                    "Could not save cache.\nBuild "), result


@pytest.mark.parametrize("settings", [["--no-jar"], ["--no-jar", "--quiet"]], ids=["no-jar", "quiet"])
def test_class_path_only_launcher_runs_in_place_and_writes_nothing(tmp_path, jars, settings):
    lib = tmp_path / "app" / "lib"
    lib.mkdir(parents=True)
    for jar in ("app.jar", "dep.jar"):
        (lib / jar).write_bytes((jars.parent / jar).read_bytes())
    launcher = app(tmp_path, JDKS[0], "--main-class", "s.Home", "--class-path", "#../lib/app.jar",
                   *settings)
    result = launch(tmp_path, launcher)
    assert result.returncode == 0, result
    # The jar finds its home, and its manifest's Class-Path, beside itself.
    expected = f"home={lib}\nhelper from dep.jar\n"
    assert expected in result.stdout, result
    assert list((tmp_path / "sysroot").rglob("*")) == [], "the launch wrote files"
    if "--quiet" in settings:
        assert result.stdout == expected and result.stderr == "", result


@pytest.mark.parametrize("class_path", ["#../nolib/*", "#../nolib/*:  "])
def test_class_path_that_names_nothing_never_reads_the_working_folder(tmp_path, jars, class_path):
    """The packer cannot tell that the wildcard's folder is missing; the VM would take the empty
    class path for the working folder, where another user may have put classes of the same
    name."""
    launcher = app(tmp_path, JDKS[0], "--main-class", "s.Echo", "--no-jar", "--class-path",
                   class_path)
    shared = tmp_path / "shared"
    shared.mkdir()
    with zipfile.ZipFile(jars) as jar:
        jar.extractall(shared)
    assert (shared / "s" / "Echo.class").exists()
    sysroot = tmp_path / "sysroot"
    sysroot.mkdir()
    result = run([launcher, "planted"], cwd=shared,
                 env=clean_env(WENDMOOR_SYSROOT=sysroot, LC_ALL="C.UTF-8"))
    assert result.returncode == 1, result
    assert "[planted]" not in result.stdout, result
    assert ("Error: the class path names nothing to run; the VM would look for classes in the "
            "working folder.\n") in result.stderr, result


@pytest.mark.parametrize("jdk", TESTED_JDKS, ids=[j.name for j in TESTED_JDKS])
def test_jps_and_jcmd_name_the_application(tmp_path, jars, jdk):
    launcher = app(tmp_path, jdk, "--main-class", "s.Wait", "--quiet", jar=jars)
    flag = tmp_path / "flag"
    sysroot = tmp_path / "sysroot"
    sysroot.mkdir()
    process = subprocess.Popen([launcher, flag, "x y"], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               env=clean_env(WENDMOOR_SYSROOT=sysroot))
    try:
        assert process.stdout.readline() == b"waiting\n"
        jps = run([jdk / "bin" / "jps", "-l"])
        assert f"{process.pid} s.Wait\n" in jps.stdout, jps
        jcmd = run([jdk / "bin" / "jcmd", process.pid, "VM.command_line"])
        assert jcmd.returncode == 0, jcmd
        assert f"java_command: s.Wait {flag} x y\n" in jcmd.stdout, jcmd
    finally:
        flag.touch()
        out, err = process.communicate(timeout=60)
    assert process.returncode == 0, err


def test_lines_the_launcher_does_not_take_are_traced_and_the_rest_counts(tmp_path, jars):
    text = tmp_path / "settings.txt"
    text.write_bytes(b"splash=logo.png\nquiet\njava-version=1.8\npass-arguments=yes\n")
    launcher = app(tmp_path, JDKS[0], "--main-class", "s.Echo", "--resource",
                   f"LAUNCH-SETTINGS={text}", jar=jars)
    sysroot = tmp_path / "sysroot"
    sysroot.mkdir()
    result = run([launcher, "-Dx=1", "a"], env=clean_env(WENDMOOR_SYSROOT=sysroot, TRACE=""))
    assert result.returncode == 0, result
    assert result.stdout == "command=s.Echo a\n[a]\n", result  # quiet; -Dx=1 went to the VM
    ignored = [line for line in result.stderr.splitlines() if "Ignoring" in line]
    assert ignored == [
        "[app]: Ignoring unknown launch setting 'splash'",
        "[app]: Ignoring launch setting 'java-version': '1.8' is not MIN or MIN..MAX (feature "
        "versions, as 17..21)",
        "[app]: Ignoring launch setting 'pass-arguments' takes no value",
    ], result.stderr


def test_the_linux_launcher_ignores_a_splash_picture_with_a_trace_line(tmp_path, jars):
    from splash_support import png
    picture = tmp_path / "logo.png"
    picture.write_bytes(png(16, 16))
    launcher = app(tmp_path, JDKS[0], "--main-class", "s.Echo", "--splash", picture,
                   "--splash-timeout", "5", jar=jars)
    sysroot = tmp_path / "sysroot"
    sysroot.mkdir()
    result = run([launcher, "a"], env=clean_env(WENDMOOR_SYSROOT=sysroot, TRACE=""))
    assert result.returncode == 0, result
    assert "[a]\n" in result.stdout and "wendmoor.splash" not in result.stdout, result
    assert "[app]: Ignoring the splash picture: this launcher opens no windows" in \
        result.stderr.splitlines(), result.stderr
