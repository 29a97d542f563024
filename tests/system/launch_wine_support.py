"""Launcher copies of both Windows builds with the stand-in VM beside them, one run under Wine
with its message boxes and the VM's record, and a reader of a Windows DLL's exported names."""
import shutil
import struct
from dataclasses import dataclass, field
from pathlib import Path, PureWindowsPath

import pytest

from conftest import (WIN32_CONSOLE_LAUNCHER, WIN32_LAUNCHER, WIN64_LAUNCHER,
                      WIN64_WINDOWED_LAUNCHER, pack)
from stubjvm_support import (install_private_jre, make_stub_jar, read_stub_log, stub_jvm_dll)

# The four Windows launchers as (target, launcher, windowed); the target names the bitness.
WIN64_CONSOLE = ("win64", WIN64_LAUNCHER, False)
WIN32_WINDOWED = ("win32", WIN32_LAUNCHER, True)
WIN64_WINDOWED = ("win64", WIN64_WINDOWED_LAUNCHER, True)
WIN32_CONSOLE = ("win32", WIN32_CONSOLE_LAUNCHER, False)
# Behaviour that depends on neither subsystem nor bitness: one build of each, which is also one
# of each bitness (the two launchers the project started with).
BUILDS = [WIN64_CONSOLE, WIN32_WINDOWED]
# Behaviour that depends on the subsystem (reports, boxes, trace, standard streams), or on the
# subsystem and the bitness at once: all four.
EVERY_BUILD = [WIN64_CONSOLE, WIN32_WINDOWED, WIN64_WINDOWED, WIN32_CONSOLE]
# Behaviour of one subsystem in both bitnesses (a trace only the console builds write, say).
CONSOLE_BUILDS = [WIN64_CONSOLE, WIN32_CONSOLE]
WINDOWED_BUILDS = [WIN32_WINDOWED, WIN64_WINDOWED]
OTHER_TARGET = {"win64": "win32", "win32": "win64"}


def build_id(build):
    """win64, win32 for the first two launchers; win64-windowed, win32-console for the others."""
    target, _, windowed = build
    own = {"win64": False, "win32": True}[target]
    return target if windowed == own else f"{target}-{'windowed' if windowed else 'console'}"


def build_ids(builds):
    return [build_id(b) for b in builds]


BUILD_IDS = build_ids(BUILDS)
EVERY_BUILD_IDS = build_ids(EVERY_BUILD)
BITS = {"win64": "64-bit", "win32": "32-bit"}


def other_bitness_advice(target, windowed):
    """What a launcher of target's bitness says to do about a runtime of the other bitness."""
    other = BITS[OTHER_TARGET[target]]
    name = "Wendmoor.exe" if windowed else "Wendmoor_d.exe"
    return f"use the {other} launcher (the {other} {name})"


MAIN_CLASS = "com.example.Main"
APP_NAME = "app"
# Lines of a run with its own meaning: the VM must never flag a launcher fault.
LAUNCHER_FAULT_EVENTS = ("fatal", "unsupported", "pending-exception-call")


def require_stub_vm(target):
    if not stub_jvm_dll(target).exists():
        pytest.skip(f"the stand-in Java VM (stubjre/bin/server/jvm.dll) is not built for {target}")


def make_app(tmp_path, launcher, target, classes=None, pack_options=(), jre="stub"):
    """<tmp>/app/bin/app.exe packed from the build's launcher with a stub jar; the runtime in
    <tmp>/app/jre is the stub JRE, a variant of it (jre="variant:<name>") or none (jre=None)."""
    app = tmp_path / "app"
    (app / "bin").mkdir(parents=True)
    if jre == "stub":
        install_private_jre(app, target)
    elif jre is not None:
        install_private_jre(app, target, variant=jre.split(":", 1)[1])
    jar = make_stub_jar(tmp_path / "app.jar", classes or {MAIN_CLASS: "print hello"})
    removes_name = ("--remove", "MAIN-CLASS") in zip(pack_options, pack_options[1:])
    naming = [] if removes_name else ["--main-class", MAIN_CLASS]
    return pack(launcher, app / "bin" / f"{APP_NAME}.exe", *naming, "--jar", jar, *pack_options)


@dataclass
class Launch:
    """One run: the program's result, its message boxes (windowed build) and the VM's record."""
    result: object
    boxes: list = field(default_factory=list)
    log: list = field(default_factory=list)

    def events(self, *names):
        return [e for e in self.log if e["event"] in names]

    def reports(self, windowed):
        """The ReportError texts in order: box texts of the windowed build, else the texts before
        each "Build <date>" line on standard error."""
        if windowed:
            assert all(box.title == "Fatal Error" for box in self.boxes), self.boxes
            return [box.text for box in self.boxes]
        texts, rest = [], self.result.stderr
        while "Build " in rest:
            before, rest = rest.split("Build ", 1)
            line_start = before.rfind("\n", 0, len(before) - 1) + 1
            texts.append(before[line_start:])
            rest = rest.split("\n", 1)[1] if "\n" in rest else ""
        return texts


def launch(wine, exe, windowed, *args, env=None, log_path=None, screenshot=None):
    """Runs a launcher copy; the windowed build under the message box reader (with screenshot,
    a picture of its first box is written to that .png path)."""
    env = dict(env or wine.env())
    if log_path is not None:
        env["WENDMOOR_STUBJVM_LOG"] = wine.windows_path(log_path)
    if windowed:
        result, boxes = wine.run_windowed(exe, *args, env=env, screenshot=screenshot)
    else:
        result, boxes = wine.run(exe, *args, env=env), []
    run = Launch(result, boxes, read_stub_log(log_path) if log_path else [])
    faults = run.events(*LAUNCHER_FAULT_EVENTS)
    assert faults == [], (faults, result)
    return run


def linux_path(wine, windows_path):
    """The file behind a path on one of the Wine machine's drives."""
    return wine.linux_path(windows_path)


def cache_file_of(wine, launch_record):
    """The cache file of a run: the launcher's own entry on the class path the VM used."""
    created = [e for e in launch_record.log if e["event"] == "created"]
    assert len(created) == 1, launch_record.log
    in_cache = [linux_path(wine, p) for p in created[0]["classPath"] if "\\.corvane\\" in p]
    assert len(in_cache) == 1, created
    return in_cache[0]


def replace_jvm_dll(app_dir, source):
    shutil.copyfile(source, Path(app_dir) / "jre" / "bin" / "server" / "jvm.dll")


def exported_names(dll):
    """The names a PE32 or PE32+ DLL exports, read from its export directory."""
    data = Path(dll).read_bytes()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    assert data[pe:pe + 4] == b"PE\0\0", dll
    section_count, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (112 if magic == 0x20B else 96)
    export_rva, export_size = struct.unpack_from("<II", data, directories)
    if export_size == 0:
        return set()
    sections = []
    for i in range(section_count):
        vsize, va, raw_size, raw_ptr = struct.unpack_from("<IIII", data,
                                                          optional + optional_size + 40 * i + 8)
        sections.append((va, max(vsize, raw_size), raw_ptr))

    def offset(rva):
        for va, size, raw in sections:
            if va <= rva < va + size:
                return raw + rva - va
        raise ValueError(f"RVA {rva:#x} lies in no section of {dll}")

    directory = offset(export_rva)
    name_count, _, names_rva = struct.unpack_from("<III", data, directory + 24)
    names = set()
    for i in range(name_count):
        name_at = offset(struct.unpack_from("<I", data, offset(names_rva) + 4 * i)[0])
        names.add(data[name_at:data.index(b"\0", name_at)].decode("ascii"))
    return names


def system_library(wine, target, name):
    """A system DLL as a process of that bitness sees it in the Wine prefix."""
    folder = "system32" if target == "win64" else "syswow64"
    return wine.drive_c / "windows" / folder / name
