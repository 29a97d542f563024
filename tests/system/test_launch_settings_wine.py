"""Launch settings of both Windows builds under Wine through the stand-in VM: the quiet launcher
passing its arguments, the class path run in place, the VM's sun.java.command."""
import pytest

from launch_settings_cases import WORDS, java_command
from launch_wine_support import BUILD_IDS, BUILDS, MAIN_CLASS, launch, make_app, require_stub_vm
from stubjvm_support import make_stub_jar


def options_of(run):
    return [e["text"] for e in run.events("option")]


@pytest.mark.parametrize("target, launcher, windowed", BUILDS, ids=BUILD_IDS)
def test_quiet_launcher_passing_arguments(tmp_path, request, target, launcher, windowed):
    require_stub_vm(target)
    wine = request.getfixturevalue("wine")
    exe = make_app(tmp_path, launcher, target, {MAIN_CLASS: "print-args\nexit 7"},
                   ("--quiet", "--pass-arguments"))
    run = launch(wine, exe, windowed, *WORDS, log_path=tmp_path / "stub.log")
    assert run.result.returncode == 7, run.result
    assert run.result.stdout == "".join(f"arg[{i}]={w}\n" for i, w in enumerate(WORDS)), run.result
    assert run.result.stderr == "" and run.boxes == [], run.result
    options = options_of(run)
    assert f"-Dsun.java.command={java_command(MAIN_CLASS)}" in options, options
    assert "-Dx=1" not in options and "-verbose" not in options, options
    assert options[-2:] == ["abort", "exit"], options


@pytest.mark.parametrize("target, launcher, windowed", BUILDS, ids=BUILD_IDS)
def test_arguments_outside_the_code_page_reach_main_with_settings(tmp_path, request, target,
                                                                  launcher, windowed):
    """The arguments are main's in UTF-16 whatever the code page (1252 in the prefix); the
    command text that names the application for jps holds them as far as the code page can."""
    require_stub_vm(target)
    wine = request.getfixturevalue("wine")
    exe = make_app(tmp_path, launcher, target, {MAIN_CLASS: "print-args"}, ("--quiet",))
    words = ["Jürgen", "Ωμέγα", "用户"]
    run = launch(wine, exe, windowed, *words, log_path=tmp_path / "stub.log")
    assert run.result.returncode == 0, (run.result, run.boxes)
    assert run.reports(windowed) == [], (run.result, run.boxes)
    assert [e["args"] for e in run.events("main-args")] == [words]
    assert f"-Dsun.java.command={MAIN_CLASS} Jürgen ????? ??" in options_of(run), run.log


@pytest.mark.parametrize("target, launcher, windowed", BUILDS, ids=BUILD_IDS)
def test_without_settings_the_vm_gets_no_command(tmp_path, request, target, launcher, windowed):
    require_stub_vm(target)
    wine = request.getfixturevalue("wine")
    exe = make_app(tmp_path, launcher, target, {MAIN_CLASS: "print-args"})
    run = launch(wine, exe, windowed, "a", log_path=tmp_path / "stub.log")
    assert run.result.returncode == 0, run.result
    assert "Option not recognized, is it an argument?(a)\n" in run.result.stdout, run.result
    assert not any(o.startswith("-Dsun.java.command") for o in options_of(run)), run.log


@pytest.mark.parametrize("target, launcher, windowed", BUILDS, ids=BUILD_IDS)
def test_class_path_only_launcher_writes_no_cache_file(tmp_path, request, target, launcher,
                                                       windowed):
    require_stub_vm(target)
    wine = request.getfixturevalue("wine")
    exe = make_app(tmp_path, launcher, target, pack_options=("--remove", "CLASSES", "--no-jar",
                                                            "--class-path", "#..\\lib\\app.jar"))
    make_stub_jar(exe.parent.parent / "lib" / "app.jar", {MAIN_CLASS: "print in place"})
    cache = wine.drive_c / "ProgramData" / ".corvane" / "cache"
    before = sorted(cache.iterdir()) if cache.exists() else []
    run = launch(wine, exe, windowed, log_path=tmp_path / "stub.log")
    assert run.result.returncode == 0, run.result
    assert run.result.stdout.endswith("No Update Needed\nin place\n"), run.result
    assert (sorted(cache.iterdir()) if cache.exists() else []) == before
    class_path = run.events("created")[0]["classPath"]
    assert class_path == [wine.windows_path(exe.parent) + "\\..\\lib\\app.jar"], class_path
