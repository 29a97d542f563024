"""What an end user reads when a Windows launcher packed with launch settings cannot start the
application, all four builds under Wine with the stand-in VM: the one report when no Java is found,
a main class that cannot be loaded as the java command tells it, and a box that never grows past
its line limit. The windowed build's boxes are read by the message box reader; each test that
shows a box also keeps a picture of the screen with the box on it, `<case>.png` in the test's
pytest temporary folder (under --basetemp, `popen-gw<N>/<test name>/`), for a reviewer to look at."""
import pytest

from launch_wine_support import (BITS, EVERY_BUILD, EVERY_BUILD_IDS, MAIN_CLASS, launch, make_app,
                                 require_stub_vm)
from runtime_support import clean_registry, needs_search_settings  # noqa: F401

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
BOX_LINE_LIMIT = 15
LEFT_OUT = "(The rest of this message is not shown here.)\n"


def assert_picture(path):
    assert path.exists() and path.read_bytes().startswith(PNG_SIGNATURE), \
        f"no screenshot at {path}"


def only_build_line_at_end(stderr):
    """Standard error of the console build without its one build line, which ends it."""
    assert stderr.count("Build ") == 1, stderr
    report, build = stderr.rsplit("Build ", 1)
    assert build.count("\n") == 1 and build.endswith("\n"), stderr
    return report


# Kept apart from the Linux cases (test_end_user_reports.py) on purpose: the Windows report
# names java.dll and the registry keys it searched, the Linux one the machine's folders.
@needs_search_settings
@pytest.mark.parametrize("target, launcher, windowed", EVERY_BUILD, ids=EVERY_BUILD_IDS)
def test_no_java_is_one_report_in_plain_words(request, tmp_path, clean_registry, target,
                                              launcher, windowed):
    require_stub_vm(target)
    wine = request.getfixturevalue("wine")
    exe = make_app(tmp_path, launcher, target, jre=None,
                   pack_options=("--find-installed-java", "--java-version", "17"))
    picture = tmp_path / "no-java.png"
    run = launch(wine, exe, windowed, screenshot=picture)
    assert run.result.returncode == 2, run.result
    app = wine.windows_path(exe.parent.parent)
    message = (f"app needs Java 17 or later ({BITS[target]}), which was not found on this "
               "computer.\nSearched: the runtime beside the application, the registry, JAVA_HOME "
               "(not set) and PATH; found no Java runtime.\n")
    if windowed:
        assert [box.text for box in run.boxes] == [message], run.boxes
        assert run.boxes[0].buttons == "OK", run.boxes
        assert_picture(picture)
        return
    report = only_build_line_at_end(run.result.stderr)
    assert report.startswith(message + "Every place searched:\n"
                             f"  {app}\\bin\\java.dll (missing)\n"
                             f"  {app}\\jre\\bin\\java.dll (missing)\n"
                             "  HKLM\\SOFTWARE\\Corvane Ltd.\\Java Runtime Environment "
                             "(no such key)\n"), run.result
    assert report.endswith("  JAVA_HOME (not set)\n  PATH (no java.exe)\n"), run.result
    # One report: the lines of single registry keys are no longer written on their own.
    assert "GetJREHome()" not in report and "could not find java.dll" not in report, run.result


@needs_search_settings
@pytest.mark.parametrize("target, launcher, windowed", EVERY_BUILD, ids=EVERY_BUILD_IDS)
def test_vendor_text_too_long_for_a_box_is_cut(request, tmp_path, clean_registry, target,
                                               launcher, windowed):
    require_stub_vm(target)
    wine = request.getfixturevalue("wine")
    words = "\n".join(f"Line {n} of the vendor's instructions." for n in range(1, 31))
    exe = make_app(tmp_path, launcher, target, jre=None,
                   pack_options=("--no-java-message", words))
    picture = tmp_path / "long-text.png"
    run = launch(wine, exe, windowed, screenshot=picture)
    assert run.result.returncode == 2, run.result
    if not windowed:
        # The console has room: the whole text, then the search.
        assert only_build_line_at_end(run.result.stderr).startswith(words + "\nSearched for "
                                                                     "Java"), run.result
        return
    [box] = run.boxes
    assert box.text == "\n".join(words.split("\n")[:BOX_LINE_LIMIT - 1]) + "\n" + LEFT_OUT, box
    # What the box leaves out reaches standard error.
    assert "Line 15 of the vendor's instructions.\n" in run.result.stderr, run.result
    assert f"Line 30 of the vendor's instructions.\nSearched for Java ({BITS[target]}): " \
        in run.result.stderr, run.result
    assert_picture(picture)


@pytest.mark.parametrize("target, launcher, windowed", EVERY_BUILD, ids=EVERY_BUILD_IDS)
def test_main_class_not_found_reads_as_java_tells_it(request, tmp_path, target, launcher,
                                                     windowed):
    require_stub_vm(target)
    wine = request.getfixturevalue("wine")
    exe = make_app(tmp_path, launcher, target, {"com/example/Other": "print other"},
                   ("--quiet",))
    picture = tmp_path / "main-class.png"
    run = launch(wine, exe, windowed, env=wine.env(TRACE="1"), log_path=tmp_path / "stub.log",
                 screenshot=picture)
    assert run.result.returncode == 1, run.result
    report = (f"Error: Could not find or load main class {MAIN_CLASS}\n"
              f"Caused by: java.lang.ClassNotFoundException: {MAIN_CLASS}\n")
    assert run.events("describe") == [], run.log
    if windowed:
        assert [box.text for box in run.boxes] == [report], run.boxes
        assert_picture(picture)
        return
    lines = run.result.stderr.splitlines(keepends=True)
    assert "".join(line for line in lines if not line.startswith("[app]: ")) == report, run.result
    traced = [line for line in lines if line.startswith(f"[app]: Main class {MAIN_CLASS} not "
                                                        "loaded from the class path ")]
    assert len(traced) == 1 and "\\.corvane\\cache\\app." in traced[0], run.result


@pytest.mark.parametrize("target, launcher, windowed", EVERY_BUILD, ids=EVERY_BUILD_IDS)
def test_main_class_not_found_without_settings_keeps_the_vms_description(request, tmp_path,
                                                                         target, launcher,
                                                                         windowed):
    require_stub_vm(target)
    wine = request.getfixturevalue("wine")
    exe = make_app(tmp_path, launcher, target, {"com/example/Other": "print other"})
    run = launch(wine, exe, windowed, log_path=tmp_path / "stub.log")
    assert run.result.returncode == 1, run.result
    assert [e["exception"] for e in run.events("describe")] == \
        ["java.lang.NoClassDefFoundError: com/example/Main"], run.log
    assert "Could not find or load main class" not in run.result.stderr, run.result
    assert run.boxes == [], run.boxes
