"""Failures that every launcher now tells about: a machine-wide or cache folder that cannot be
made (Linux with the real JDK, both Windows builds under Wine), and the windowed build's box for
a Java exception when its standard error goes nowhere."""
import pytest

from conftest import clean_env, jdk_homes, run
from launch_support import make_private_jre_app, programs_jar
from launch_wine_support import (EVERY_BUILD, EVERY_BUILD_IDS, WINDOWED_BUILDS, MAIN_CLASS,
                                 build_ids, launch, make_app, require_stub_vm)
from stubjvm_support import read_stub_log

NO_CACHE = "Could not save cache.\n"


@pytest.fixture(scope="module")
def programs(tmp_path_factory):
    return programs_jar(tmp_path_factory.mktemp("programs"))


def block_with_file(path):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text("a file where a folder belongs\n")


# What stands in the way of the machine-wide folder (relative to the machine root), and the
# folder the message names.
LINUX_MACHINE_FOLDERS = [
    ("root-is-a-file", "", ""),
    ("var-is-a-file", "var", "/var"),
    ("var-tmp-is-a-file", "var/tmp", "/var/tmp"),
]


def linux_launch(tmp_path, programs, settings, root, **env):
    launcher = make_private_jre_app(tmp_path, jdk_homes()[0],
                                    pack_options=["--main-class", "t.Returns", *settings],
                                    jar=programs)
    return run([launcher], env=clean_env(WENDMOOR_SYSROOT=root, **env))


@pytest.mark.parametrize("blocked, folder", [row[1:] for row in LINUX_MACHINE_FOLDERS],
                         ids=[row[0] for row in LINUX_MACHINE_FOLDERS])
@pytest.mark.parametrize("settings", [[], ["--quiet"]], ids=["plain", "quiet"])
def test_linux_machine_folder_that_cannot_be_made_is_named(tmp_path, programs, blocked, folder,
                                                           settings):
    root = tmp_path / "root"
    if blocked:
        root.mkdir()
    block_with_file(root / blocked)
    result = linux_launch(tmp_path, programs, settings, root)
    assert result.returncode == 1, result
    assert result.stderr.endswith(f"Cannot create the folder {root}{folder}: Not a directory\n"
                                  "Build " + result.stderr.rsplit("Build ", 1)[1]), result
    assert NO_CACHE not in result.stderr, result


@pytest.mark.parametrize("settings", [[], ["--quiet"]], ids=["plain", "quiet"])
def test_linux_cache_folder_that_cannot_be_made_is_named(tmp_path, programs, settings):
    # The shared folder cannot be made, and neither can the per-user one it falls back to.
    root = tmp_path / "root"
    block_with_file(root / "var" / "tmp" / ".corvane")
    block_with_file(tmp_path / "no-home")
    result = linux_launch(tmp_path, programs, settings, root,
                          XDG_CACHE_HOME=tmp_path / "no-home" / "cache")
    assert result.returncode == 1, result
    message = f"Cache folder {tmp_path}/no-home/cache"
    assert result.stderr.count(message) == 1 and " cannot be used: " in result.stderr, result
    assert result.stderr.index(message) < result.stderr.index(NO_CACHE), result


@pytest.fixture
def blocked_cache_folders(request):
    """The shared C:\\ProgramData\\.corvane and the user's own <local app data>\\.corvane made
    files for one test; the worker's folders are put back."""
    wine = request.getfixturevalue("wine")
    local = next(p for p in (wine.drive_c / "users").glob("*/AppData/Local")
                 if p.parent.parent.name != "Public")
    blocked = [wine.drive_c / "ProgramData" / ".corvane", local / ".corvane"]
    for folder in blocked:
        if folder.exists():
            folder.rename(folder.with_name(".corvane-aside"))
        block_with_file(folder)
    yield wine, local
    for folder in blocked:
        folder.unlink()
        aside = folder.with_name(".corvane-aside")
        if aside.exists():
            aside.rename(folder)


@pytest.mark.parametrize("target, launcher, windowed", EVERY_BUILD, ids=EVERY_BUILD_IDS)
def test_wine_cache_folder_that_cannot_be_made_is_named(tmp_path, blocked_cache_folders, target,
                                                        launcher, windowed):
    require_stub_vm(target)
    wine, local = blocked_cache_folders
    exe = make_app(tmp_path, launcher, target)
    run_record = launch(wine, exe, windowed)
    assert run_record.result.returncode == 1, run_record.result
    reports = run_record.reports(windowed)
    assert len(reports) == 2 and reports[1] == NO_CACHE, reports
    prefix = f"Cache folder {wine.windows_path(local)}\\.corvane"
    assert reports[0].lower().startswith(prefix.lower()), reports
    assert " cannot be used: " in reports[0] and reports[0].endswith("\n"), reports


JAVA_FAILURES = [
    ("throws", {MAIN_CLASS: "throw java.lang.IllegalStateException boom"},
     "java.lang.IllegalStateException: boom"),
    ("no-class", {"com/example/Other": "print other"},
     "java.lang.NoClassDefFoundError: com/example/Main"),
    ("no-main", {MAIN_CLASS: "no-main"}, "java.lang.NoSuchMethodError: main"),
]


@pytest.mark.parametrize("target, launcher, windowed", WINDOWED_BUILDS,
                         ids=build_ids(WINDOWED_BUILDS))
@pytest.mark.parametrize("classes, description", [row[1:] for row in JAVA_FAILURES],
                         ids=[row[0] for row in JAVA_FAILURES])
def test_wine_windowed_build_shows_the_exception_when_standard_error_goes_nowhere(
        tmp_path, request, target, launcher, windowed, classes, description):
    require_stub_vm(target)
    wine = request.getfixturevalue("wine")
    exe = make_app(tmp_path, launcher, target, classes)
    log = tmp_path / "stub.log"
    result, boxes = wine.run_windowed(exe, env=wine.env(WENDMOOR_STUBJVM_LOG=wine.windows_path(log)),
                                      std_handles=False)
    assert result.returncode == 1, result
    assert [(b.title, b.text) for b in boxes] == [
        ("Fatal Error", f'Exception in thread "main" {description}\n')], boxes
    events = read_stub_log(log)
    assert [e["event"] for e in events if e["event"] in ("describe", "tostring")] == ["tostring"]
    assert not [e for e in events if e["event"] in ("fatal", "unsupported", "pending-exception-call")]


# Failures that end a launch before any VM exists: a VM library that cannot serve (the stand-in
# runtime's variant, or bytes written over its library) and a switch on the command line without
# its value. id, runtime, bytes for its library, arguments, exit code, the message.
FAILURES_BEFORE_THE_VM = [
    ("no-jni-interfaces", "variant:no-default-args", None, [], 6,
     "Error: can't find JNI interfaces in: {dll}\n"),
    ("not-a-library", "stub", b"not a library at all", [], 6, "Error loading: {dll}\n"),
    ("class-path-without-value", "stub", None, ["first", "-cp"], 1,
     "-cp requires class path specification\n"),
    ("version-without-value", "stub", None, ["-jre"], 1, "-jre requires a version specification\n"),
]


@pytest.mark.parametrize("target, launcher, windowed", WINDOWED_BUILDS,
                         ids=build_ids(WINDOWED_BUILDS))
@pytest.mark.parametrize("jre, content, args, code, text",
                         [row[1:] for row in FAILURES_BEFORE_THE_VM],
                         ids=[row[0] for row in FAILURES_BEFORE_THE_VM])
def test_wine_windowed_build_says_why_a_launch_ends_before_the_vm_when_standard_error_goes_nowhere(
        tmp_path, request, target, launcher, windowed, jre, content, args, code, text):
    require_stub_vm(target)
    wine = request.getfixturevalue("wine")
    exe = make_app(tmp_path, launcher, target, jre=jre)
    dll = exe.parent.parent / "jre" / "bin" / "server" / "jvm.dll"
    if content is not None:
        dll.unlink()
        dll.write_bytes(content)
    result, boxes = wine.run_windowed(exe, *args, std_handles=False)
    assert result.returncode == code, result
    assert [(b.title, b.text) for b in boxes] == [
        ("Fatal Error", text.format(dll=wine.windows_path(dll)))], boxes
