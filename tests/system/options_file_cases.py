"""The VM options file's modes and whether the launcher reads it, one table for the Linux launcher
with the machine's JDK and the Windows builds under Wine with the stand-in VM. Each test writes the
file, launches and reads the outcome its own way (the program's output on Linux, the options the
stand-in VM refused under Wine)."""
from dataclasses import dataclass


@dataclass(frozen=True)
class OptionsFileMode:
    mode: int
    used: bool  # False: others may write the file, so the launcher leaves it out
    windows_id: str | None  # the case's name in the Wine test; None: tried on Linux only


OPTIONS_FILE_MODES = [
    OptionsFileMode(0o644, True, "own"),
    OptionsFileMode(0o600, True, None),
    OptionsFileMode(0o666, False, "writable"),
    # Linux only, as is 0o600: the Wine test tries one mode of each outcome.
    OptionsFileMode(0o664, False, None),
]
LINUX_OPTIONS_FILE_MODES = [(m.mode, m.used) for m in OPTIONS_FILE_MODES]
WINDOWS_OPTIONS_FILE_MODES = [m for m in OPTIONS_FILE_MODES if m.windows_id]
