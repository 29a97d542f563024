"""Finding Java where users have it, both Windows builds under Wine with the stand-in VM: class
path wildcards and the places named when no runtime is found (a box in the windowed build)."""
import pytest

from launch_wine_support import (APP_NAME, BUILD_IDS, BUILDS, MAIN_CLASS, launch, linux_path,
                                 make_app, require_stub_vm)
from stubjvm_support import make_stub_jar


@pytest.mark.parametrize("target, launcher, windowed", BUILDS, ids=BUILD_IDS)
def test_class_path_wildcard_gives_the_folder_jars_in_name_order(tmp_path, request, target,
                                                                  launcher, windowed):
    require_stub_vm(target)
    wine = request.getfixturevalue("wine")
    # The main class lies only in a jar of the lib folder.
    exe = make_app(tmp_path, launcher, target, {"com/example/Other": "print other"},
                   ("--class-path", r"#lib\*;#missing\*"))
    lib = exe.parent / "lib"
    make_stub_jar(lib / "c.jar", {"com/example/C": "print c"})
    make_stub_jar(lib / "a.jar", {"com/example/A": "print a"})
    make_stub_jar(lib / "b.JAR", {MAIN_CLASS: "print found in b"})
    (lib / "sub.jar").mkdir()
    (lib / "readme.txt").write_text("no jar")
    run = launch(wine, exe, windowed, log_path=tmp_path / "stub.log")

    assert run.result.returncode == 0, run.result
    assert run.result.stdout.endswith("found in b\n"), run.result
    created = run.events("created")
    assert len(created) == 1, run.log
    assert [linux_path(wine, p) for p in created[0]["classPath"][1:]] == \
        [lib / "a.jar", lib / "b.JAR", lib / "c.jar"], created


@pytest.mark.parametrize("target, launcher, windowed", BUILDS, ids=BUILD_IDS)
def test_no_runtime_report_names_the_places_searched(tmp_path, request, target, launcher,
                                                      windowed):
    wine = request.getfixturevalue("wine")
    exe = make_app(tmp_path, launcher, target, jre=None)
    run = launch(wine, exe, windowed, "-jre", "17")
    app = wine.windows_path(exe.parent.parent)
    report = ("Error: could not find Java 2 Runtime Environment (17).\n"
              f"Searched: {app}\\bin\\java.dll (missing); {app}\\jre\\bin\\java.dll (missing); "
              "HKLM\\SOFTWARE\\Corvane Ltd.\\Java Runtime Environment (no such key); "
              "HKLM\\SOFTWARE\\Tamberlin Ltd.\\Java Runtime Environment (no such key)\n")
    assert run.result.returncode == 2, run.result
    if windowed:
        assert [box.text for box in run.boxes] == ["Error: could not find java.dll\n", report]
    else:
        assert report + "Build " in run.result.stderr, run.result
