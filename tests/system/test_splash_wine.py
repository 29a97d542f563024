"""The splash picture under Wine: the Windows launchers show it while the launch runs, centred
and scaled for the monitor's DPI, and take it away when the launch fails (before the error box),
when main returns, when the application calls wendmoor.Splash.close() or after the timeout."""
import subprocess
import time

import pytest

from conftest import run
from launch_wine_support import (MAIN_CLASS, WIN32_WINDOWED, WIN64_CONSOLE,
                                 WIN64_WINDOWED, build_ids, make_app, require_stub_vm)
from stubjvm_support import events, read_stub_log
from splash_support import pixel, png, screen_pixels

# Both windowed builds and one console build.
SPLASH_BUILDS = [WIN64_CONSOLE, WIN32_WINDOWED, WIN64_WINDOWED]
RED, GREEN = (200, 30, 40), (30, 160, 60)
WIDTH, HEIGHT = 160, 100


def two_colours(x, y):
    """Left half red, right half green: a picture whose place and size a screenshot shows."""
    return (*(RED if x < WIDTH // 2 else GREEN), 255)


def start(wine, exe, env=None):
    return subprocess.Popen(["wine", str(exe)], env=env or wine.env(), stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)


def close_to(colour, expected, slack=12):
    return all(abs(a - b) <= slack for a, b in zip(colour, expected))


def shows_picture(shot, width=WIDTH, height=HEIGHT):
    """True when the two halves of the picture lie centred on the screen in the given size."""
    screen_width, screen_height, _ = shot
    left, top = (screen_width - width) // 2, (screen_height - height) // 2
    return (close_to(pixel(shot, left + width // 4, top + height // 2), RED) and
            close_to(pixel(shot, left + 3 * width // 4, top + height // 2), GREEN) and
            close_to(pixel(shot, left + 2, top + 2), RED) and
            close_to(pixel(shot, left + width - 3, top + height - 3), GREEN))


def wait_for(condition, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.1)
    return False


def logged(log, name):
    return lambda: any(e["event"] == name for e in read_stub_log(log))


def run_until_closed_by(wine, exe, log, event, what, within=1):
    """Runs exe to its end; once the picture shows and the stand-in VM has logged event, the
    picture must be gone within the given seconds while the program still runs."""
    process = start(wine, exe, wine.env(WENDMOOR_STUBJVM_LOG=wine.windows_path(log)))
    try:
        assert wait_for(lambda: shows_picture(screen_pixels(wine.display)), 8), "never shown"
        assert wait_for(logged(log, event), 10), f"no {event} event"
        assert wait_for(lambda: not shows_picture(screen_pixels(wine.display)), within), \
            f"still shown {what}"
        assert process.poll() is None, "closed only because the launch ended"
    finally:
        process.wait(timeout=60)
    return process


def packed(tmp_path, build, script, *options, picture=None, jre="stub", classes=None):
    """The app with the picture; its main class runs the script (or the jar holds the classes)."""
    target, launcher, _ = build
    require_stub_vm(target)
    source = tmp_path / "logo.png"
    source.write_bytes(picture or png(WIDTH, HEIGHT, two_colours))
    return make_app(tmp_path, launcher, target, classes=classes or {MAIN_CLASS: script},
                    pack_options=("--splash", source, *options), jre=jre)


@pytest.mark.parametrize("build", SPLASH_BUILDS, ids=build_ids(SPLASH_BUILDS))
def test_the_picture_shows_while_the_launch_runs_and_goes_at_the_timeout(wine, tmp_path, build):
    exe = packed(tmp_path, build, "sleep 9000", "--splash-timeout", "3")
    log = tmp_path / "vm.log"
    process = start(wine, exe, wine.env(WENDMOOR_STUBJVM_LOG=wine.windows_path(log)))
    try:
        assert wait_for(lambda: shows_picture(screen_pixels(wine.display)), 8), "never shown"
        shown_at = time.monotonic()
        assert wait_for(lambda: not shows_picture(screen_pixels(wine.display)), 6), "not closed"
        assert process.poll() is None, "closed only because the launch ended"
        assert time.monotonic() - shown_at > 1.5, "closed long before the timeout"
    finally:
        process.wait(timeout=60)
    # The application can tell that a picture was shown for it.
    options = [e["text"] for e in read_stub_log(log) if e["event"] == "option"]
    assert "-Dwendmoor.splash=true" in options, options


@pytest.mark.parametrize("build", SPLASH_BUILDS, ids=build_ids(SPLASH_BUILDS))
def test_without_a_picture_the_launch_is_as_before(wine, tmp_path, build):
    target, launcher, _ = build
    require_stub_vm(target)
    exe = make_app(tmp_path, launcher, target, classes={MAIN_CLASS: "sleep 2500\nsplash-close"})
    log = tmp_path / "vm.log"
    before = screen_pixels(wine.display)
    process = start(wine, exe, wine.env(WENDMOOR_STUBJVM_LOG=wine.windows_path(log)))
    try:
        time.sleep(1.5)
        assert screen_pixels(wine.display)[2] == before[2], "something was drawn"
    finally:
        process.wait(timeout=60)
    log = read_stub_log(log)
    options = [e["text"] for e in log if e["event"] == "option"]
    assert not any("wendmoor.splash" in o for o in options), options
    # No class is defined: the application's call fails as in any other launcher.
    assert not [e for e in log if e["event"] in ("getsystemclassloader", "defineclass",
                                                 "registernatives")], log
    assert [e["outcome"] for e in events(log, "splash-close")] == \
        ["java.lang.ClassNotFoundException"]


@pytest.mark.parametrize("build", [WIN32_WINDOWED, WIN64_WINDOWED],
                         ids=build_ids([WIN32_WINDOWED, WIN64_WINDOWED]))
def test_the_picture_is_gone_before_the_error_box_opens(wine, tmp_path, build):
    # Larger than the box, so that the box cannot hide the picture's corners.
    width, height = 640, 480
    picture = png(width, height, lambda x, y: (*(RED if x < width // 2 else GREEN), 255))
    # Without a Java runtime the launch fails with a box. The picture would stay for its 60
    # seconds if nothing closed it; the box is photographed half a second after it opened.
    exe = packed(tmp_path, build, "print hello", picture=picture, jre=None)
    shot_path = tmp_path / "box.png"
    result, boxes = wine.run_windowed(exe, screenshot=shot_path)
    assert boxes and boxes[0].title == "Fatal Error", (result, boxes)
    converted = subprocess.run(["convert", str(shot_path), "-depth", "8", "rgb:-"],
                               capture_output=True)
    shot = (*map(int, subprocess.run(["identify", "-format", "%w %h", str(shot_path)],
                                     capture_output=True, text=True).stdout.split()),
            converted.stdout)
    assert not shows_picture(shot, width, height), "the box opened over the picture"


def set_dpi(wine, dpi):
    result = run(["wine", "reg", "add", r"HKCU\Control Panel\Desktop", "/v",
                             "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f"],
                 env=wine.env())
    assert result.returncode == 0, result
    wine.wait_idle()


@pytest.mark.parametrize("dpi", [96, 144])
@pytest.mark.parametrize("build", SPLASH_BUILDS, ids=build_ids(SPLASH_BUILDS))
def test_the_picture_is_scaled_for_the_monitors_dpi(wine, tmp_path, build, dpi):
    exe = packed(tmp_path, build, "sleep 12000", "--splash-timeout", "10")
    set_dpi(wine, dpi)
    try:
        process = start(wine, exe)
        size = (WIDTH * dpi // 96, HEIGHT * dpi // 96)
        try:
            assert wait_for(lambda: shows_picture(screen_pixels(wine.display), *size), 20), \
                f"not shown at {size[0]}x{size[1]}"
        finally:
            process.wait(timeout=60)
    finally:
        set_dpi(wine, 96)


@pytest.mark.parametrize("build", SPLASH_BUILDS, ids=build_ids(SPLASH_BUILDS))
def test_transparent_pixels_show_what_lies_below(wine, tmp_path, build):
    border = 20
    width, height = WIDTH + 2 * border, HEIGHT + 2 * border

    def framed(x, y):
        inside = border <= x < width - border and border <= y < height - border
        return (*two_colours(x - border, y - border)[:3], 255) if inside else (255, 255, 0, 0)

    exe = packed(tmp_path, build, "sleep 6000", "--splash-timeout", "4",
                 picture=png(width, height, framed))
    before = screen_pixels(wine.display)
    process = start(wine, exe)
    try:
        assert wait_for(lambda: shows_picture(screen_pixels(wine.display)), 8), "never shown"
        shot = screen_pixels(wine.display)
        left, top = (shot[0] - width) // 2, (shot[1] - height) // 2
        for x, y in [(left + 3, top + 3), (left + width - 4, top + height // 2)]:
            assert pixel(shot, x, y) == pixel(before, x, y), (x, y)
    finally:
        process.wait(timeout=60)


@pytest.mark.parametrize("build", SPLASH_BUILDS, ids=build_ids(SPLASH_BUILDS))
def test_the_picture_goes_when_the_application_shows_its_window(wine, tmp_path, build):
    exe = packed(tmp_path, build, "sleep 2500\nwindow 6000", "--splash-timeout", "60")
    run_until_closed_by(wine, exe, tmp_path / "vm.log", "window",
                        "beside the application's window", within=2)


@pytest.mark.parametrize("build", SPLASH_BUILDS, ids=build_ids(SPLASH_BUILDS))
def test_the_application_closes_the_picture_by_reflection_and_runs_on(wine, tmp_path, build):
    # Neither the timeout nor a window nor the end of main can close it in this time.
    exe = packed(tmp_path, build, "sleep 2500\nsplash-close\nsplash-close\nsleep 6000",
                 "--splash-timeout", "60")
    log = tmp_path / "vm.log"
    process = run_until_closed_by(wine, exe, log, "splash-close", "after Splash.close()")
    log = read_stub_log(log)
    assert [(e["name"], e["loader"], e["error"]) for e in events(log, "defineclass")] == \
        [("wendmoor/Splash", "system", None)]
    assert [(e["name"], e["sig"], e["ok"]) for e in events(log, "registernatives")] == \
        [("close", "()V", True)]
    # The second call finds nothing to close and returns all the same.
    assert [e["outcome"] for e in events(log, "splash-close")] == ["returned", "returned"]
    assert process.returncode == 0


@pytest.mark.parametrize("build", SPLASH_BUILDS, ids=build_ids(SPLASH_BUILDS))
def test_close_after_the_picture_closed_itself_does_nothing(wine, tmp_path, build):
    exe = packed(tmp_path, build, "sleep 2500\nsplash-close\nsplash-close\nexit 7",
                 "--splash-timeout", "1")
    log = tmp_path / "vm.log"
    process = start(wine, exe, wine.env(WENDMOOR_STUBJVM_LOG=wine.windows_path(log)))
    process.wait(timeout=60)
    assert process.returncode == 7
    assert [e["outcome"] for e in events(read_stub_log(log), "splash-close")] == \
        ["returned", "returned"]


@pytest.mark.parametrize("build", SPLASH_BUILDS, ids=build_ids(SPLASH_BUILDS))
def test_the_picture_goes_when_main_returns_while_the_program_goes_on(wine, tmp_path, build):
    # A non-daemon thread keeps the program alive for 6 s after main has returned.
    exe = packed(tmp_path, build, "sleep 2500\nthread 6000", "--splash-timeout", "60")
    run_until_closed_by(wine, exe, tmp_path / "vm.log", "detach", "after main returned")


@pytest.mark.parametrize("build", [WIN32_WINDOWED, WIN64_WINDOWED],
                         ids=build_ids([WIN32_WINDOWED, WIN64_WINDOWED]))
def test_the_picture_is_closed_before_the_box_is_made(wine, tmp_path, build):
    # The main class is missing: the launch fails with a box after the VM exists. The stand-in
    # VM waits until the picture is on screen and then sees the box as it is created, before
    # the picture's own watch for new windows could see it.
    exe = packed(tmp_path, build, None, classes={"com.example.Other": "print hello"})
    log = tmp_path / "vm.log"
    result, boxes = wine.run_windowed(exe, env=wine.env(WENDMOOR_STUBJVM_LOG=wine.windows_path(log),
                                                        WENDMOOR_STUBJVM_WATCH_BOXES="1"),
                                    std_handles=False)
    assert boxes and boxes[0].title == "Fatal Error", (result, boxes)
    log = read_stub_log(log)
    assert [e["splashOnScreen"] for e in events(log, "box-watch")] == [True], log
    assert [e["splashOnScreen"] for e in events(log, "box-created")] == [False] * len(boxes), log
