"""Runs a Windows program under the message box reader, which logs and closes each box it shows."""
import re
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


def run_windowed(wine, exe, *args, env=None, close_after_ms=0, timeout=60, std_handles=True):
    """Starts exe under the reader in the wine machine; returns the program's Result (its exit
    code and standard streams) and the list of MessageBox it showed. Without std_handles the
    program gets no standard handles at all, as when it is started from the desktop."""
    assert MSGBOX_READER.exists(), f"{MSGBOX_READER} is missing (build the win32 tree)"
    log = wine.drive_c / f"msgbox-{time.monotonic_ns()}.log"
    reader_args = [MSGBOX_READER, "--close-after", close_after_ms, "--timeout", timeout * 1000,
                   *([] if std_handles else ["--no-std-handles"]),
                   "--log", wine.windows_path(log), "--", wine.windows_path(exe), *args]
    try:
        result = run_under_wine(reader_args, env=env or wine.env(), timeout=timeout + 30)
        boxes = parse_box_log(log.read_text(encoding="utf-8"))
    finally:
        log.unlink(missing_ok=True)
    assert result.returncode != READER_TIMEOUT_EXIT, result
    return result, boxes
