"""Runs a Windows program under the message box reader, which logs and closes each box it shows."""
import re
import subprocess
import threading
import time
from dataclasses import dataclass, field

from conftest import BUILD, run_under_wine

MSGBOX_READER = BUILD / "win32" / "tests" / "fixtures" / "wendmoor_msgbox.exe"
READER_TIMEOUT_EXIT = 124


@dataclass(frozen=True)
class MessageBox:
    title: str
    text: str
    # The labels of its buttons ("OK", "Yes|No"); not part of what makes two boxes equal.
    buttons: str = field(default="", compare=False)


_ESCAPE = re.compile(r"\\(x[0-9a-f]{2}|.)")
_ESCAPED = {"t": "\t", "n": "\n", "r": "\r", "\\": "\\"}


def unescape(field):
    return _ESCAPE.sub(lambda m: chr(int(m.group(1)[1:], 16)) if m.group(1).startswith("x")
                       else _ESCAPED[m.group(1)], field)


def parse_box_log(log_text):
    """The boxes of a reader log, in the order they were shown; fails on a reader timeout."""
    boxes = []
    for line in log_text.splitlines():
        assert line != "timeout", "the program did not end before the message box reader's timeout"
        kind, title, text, buttons = line.split("\t")
        assert kind == "box", line
        boxes.append(MessageBox(unescape(title), unescape(text), unescape(buttons)))
    return boxes


# How long a box stays open for its picture to be taken.
SCREENSHOT_CLOSE_AFTER_MS = 3000


def _take_screenshot(wine, log, picture, done):
    """Waits until the reader has logged the first box, then photographs the whole X display
    (ImageMagick's import) while the box is still open."""
    deadline = time.monotonic() + 60
    while not done.is_set() and time.monotonic() < deadline:
        if log.exists() and log.stat().st_size > 0:
            time.sleep(0.5)  # the box has been drawn by the time its text could be read
            subprocess.run(["import", "-display", wine.display, "-window", "root", str(picture)],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
            return
        time.sleep(0.05)


def run_windowed(wine, exe, *args, env=None, close_after_ms=0, timeout=60, std_handles=True,
                 screenshot=None):
    """Starts exe under the reader in the wine machine; returns the program's Result (its exit
    code and standard streams) and the list of MessageBox it showed. Without std_handles the
    program gets no standard handles at all, as when it is started from the desktop. With
    screenshot (a .png path) the first box is kept open a while and photographed there."""
    assert MSGBOX_READER.exists(), f"{MSGBOX_READER} is missing (build the win32 tree)"
    log = wine.drive_c / f"msgbox-{time.monotonic_ns()}.log"
    if screenshot is not None:
        close_after_ms = max(close_after_ms, SCREENSHOT_CLOSE_AFTER_MS)
    reader_args = [MSGBOX_READER, "--close-after", close_after_ms, "--timeout", timeout * 1000,
                   *([] if std_handles else ["--no-std-handles"]),
                   "--log", wine.windows_path(log), "--", wine.windows_path(exe), *args]
    done = threading.Event()
    photographer = None
    if screenshot is not None:
        photographer = threading.Thread(target=_take_screenshot,
                                        args=(wine, log, screenshot, done))
        photographer.start()
    try:
        result = run_under_wine(reader_args, env=env or wine.env(), timeout=timeout + 30)
        boxes = parse_box_log(log.read_text(encoding="utf-8"))
    finally:
        done.set()
        if photographer is not None:
            photographer.join()
        log.unlink(missing_ok=True)
    assert result.returncode != READER_TIMEOUT_EXIT, result
    return result, boxes
