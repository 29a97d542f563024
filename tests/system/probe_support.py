"""The probe program of every build, and running it the way each build is started."""
import re
import shutil

from conftest import BUILD, clean_env, run

BUILDS = ["linux", "win64", "win32"]
CONSOLE_BUILDS = ["linux", "win64"]
# Each Windows tree also builds the probe of its other subsystem.
WINDOWED_BUILDS = ["win32", "win64-windowed"]
WINDOWS_CONSOLE_BUILDS = ["win64", "win32-console"]
_PROBE_FILES = {"linux": "wendmoor_probe", "win64": "wendmoor_probe.exe",
                "win32": "wendmoor_probe.exe", "win64-windowed": "wendmoor_probe_windowed.exe",
                "win32-console": "wendmoor_probe_console.exe"}
BUILD_LINE = re.compile(r"Build [A-Z][a-z]{2} [ \d]\d \d{4}\n")


def is_windowed(build):
    return build in WINDOWED_BUILDS


def probe_path(build, variant=None):
    name = _PROBE_FILES[build]
    if variant:
        stem, dot, ext = name.partition(".")
        name = f"{stem}_{variant}{dot}{ext}"
    return BUILD / build.split("-")[0] / "tests" / "fixtures" / name


def counting_text(length):
    """"0123456789" repeated, as the probe makes it for "trace N" and "report-cut N"."""
    return ("0123456789" * (length // 10 + 1))[:length]


class ProbeRunner:
    """Runs a probe natively (Linux) or under Wine; the windowed build beside the message box
    reader, so that a box never blocks a test."""

    def __init__(self, build, request):
        self.build = build
        self.wine = request.getfixturevalue("wine") if build != "linux" else None

    def copy_as(self, tmp_path, file_name, variant=None):
        target = tmp_path / file_name
        shutil.copy2(probe_path(self.build, variant), target)
        return target

    def run(self, exe, *args, close_after_ms=0, **env):
        """Returns (Result, message boxes); boxes are only ever shown by the windowed build."""
        if self.build == "linux":
            return run([exe, *args], env=clean_env(**env)), []
        wine_env = self.wine.env(**env)
        if is_windowed(self.build):
            return self.wine.run_windowed(exe, *args, env=wine_env, close_after_ms=close_after_ms)
        return self.wine.run(exe, *args, env=wine_env), []
