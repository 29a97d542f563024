"""Trace, error reports and system errors as each build writes them, seen through the probe."""
import re
import subprocess

import pytest

from conftest import WIN32_LAUNCHER, WIN64_WINDOWED_LAUNCHER
from msgbox_support import MessageBox
from probe_support import (BUILD_LINE, BUILDS, CONSOLE_BUILDS, WINDOWED_BUILDS, ProbeRunner,
                           counting_text, probe_path)

PREFIX = "[wendmoor_probe]: "


# What these tests see depends on the subsystem alone: every console and every windowed build.
@pytest.fixture(params=[*CONSOLE_BUILDS, "win32-console"])
def console(request):
    return ProbeRunner(request.param, request)


@pytest.fixture(params=BUILDS)
def any_build(request):
    return ProbeRunner(request.param, request)


@pytest.fixture(params=WINDOWED_BUILDS)
def windowed(request):
    return ProbeRunner(request.param, request)


@pytest.mark.parametrize("switches, written", [
    ({}, ""),
    ({"_JAVA_LAUNCHER_DEBUG": ""}, ""),
    ({"TRACE": ""}, PREFIX + "hello 100%\n"),
    ({"TRACE": "0", "_JAVA_LAUNCHER_DEBUG": ""}, PREFIX + "hello 100%\n" + PREFIX + "debug\n"),
], ids=["off", "debug-only", "trace-empty-value", "trace-and-debug"])
def test_trace_is_gated_by_the_trace_variable(console, switches, written):
    result, _ = console.run(probe_path(console.build), "trace-line", "hello 100%",
                            "debug-trace", "debug", **switches)
    assert result.returncode == 0, result
    # The prefix is the probe's own base name (wendmoor_probe_console in the 32-bit tree).
    assert result.stderr == written.replace(PREFIX, f"[{probe_path(console.build).stem}]: ")


def test_trace_text_is_cut_at_20239_characters_without_line_end(console, tmp_path):
    # The prefix is the executable's base name: folder and last extension dropped.
    exe = console.copy_as(tmp_path, "My.Probe.exe" if console.build != "linux" else "My.Probe.v2")
    prefix = "[My.Probe]: "
    result, _ = console.run(exe, "trace", "30000", "trace", "20239", "trace-line", "end", TRACE="")
    assert result.stderr == (prefix + counting_text(20239)) * 2 + prefix + "end\n"


def test_windowed_build_never_traces(windowed):
    result, boxes = windowed.run(probe_path(windowed.build), "trace-line", "hello", "debug-trace",
                                 "x", "trace", "100", "vm-options", TRACE="1",
                                 _JAVA_LAUNCHER_DEBUG="")
    assert (result.returncode, result.stdout, result.stderr, boxes) == \
        (0, "VM-OPTIONS missing\n", "", [])


def test_console_report_is_written_unchanged_and_cut_then_build_line(console):
    long_text = counting_text(2000)
    result, _ = console.run(probe_path(console.build), "report", "C:\\100% sure %s %d%n\n",
                            "report", "Cannot attach thread", "report-cut", "2000",
                            "instance-report", "Instance 50% %s")
    expected = [re.escape(text) + BUILD_LINE.pattern for text in
                ["C:\\100% sure %s %d%n\n", "Cannot attach thread", long_text[:1023],
                 "Instance 50% %s"]]
    assert re.fullmatch("".join(expected), result.stderr), result
    dates = re.findall(BUILD_LINE, result.stderr)
    assert len(set(dates)) == 1, dates


def test_windowed_report_shows_one_box_each_and_waits_until_it_is_closed(windowed):
    long_text = counting_text(2000)
    result, boxes = windowed.run(probe_path(windowed.build), "report", "C:\\100% sure %s\n",
                                 "report-cut", "2000", close_after_ms=600)
    assert boxes == [MessageBox("Fatal Error", "C:\\100% sure %s\n"),
                     MessageBox("Fatal Error", long_text[:1023])]
    waits = [int(ms) for ms in re.findall(r"^report returned after (\d+) ms$", result.stdout, re.M)]
    assert len(waits) == 2 and min(waits) >= 550, result
    assert result.stderr == "", result  # no build line in the windowed build


def test_windowed_instance_report_goes_to_the_debugger_output_only(windowed):
    result, boxes = windowed.run(probe_path(windowed.build), "instance-report", "Instance 50% %s",
                                 WINEDEBUG="-all,warn+debugstr")
    debug = re.findall(r'^[0-9a-f]+:warn:debugstr:OutputDebugStringA "(.*)"$', result.stderr, re.M)
    # Wine's own client library may say a word of its own on a loaded machine ("wine client
    # error:..."): that is not the program's output.
    other = [line for line in result.stderr.splitlines()
             if ":debugstr:" not in line and not line.startswith("wine client error:")]
    assert (debug, other, result.stdout, boxes) == (["Instance 50% %s", "\\n"], [], "", [])


def test_last_error_is_written_with_the_system_text_on_standard_error(any_build):
    # 2: "file not found" on Windows, ENOENT on Linux.
    result, boxes = any_build.run(probe_path(any_build.build), "last-error", "2")
    assert re.fullmatch(r"Error: \S[^\n]*\n\n", result.stderr), result
    assert "system error" not in result.stderr and boxes == []


def test_windowed_standard_output_reaches_the_pipe_it_was_given(windowed, request):
    wine = request.getfixturevalue("wine")
    # Started by Wine straight into a shell pipe.
    piped = subprocess.run(["bash", "-c", 'wine "$0" main-class | cat',
                            probe_path(windowed.build)],
                           env=wine.env(), stdout=subprocess.PIPE, timeout=60)
    assert piped.stdout.replace(b"\r\n", b"\n") == b"main-class com.tamberlin.research.InvalidClass\n"
    # The launcher itself, handed the pipe by the program that starts it; it finds no Java
    # runtime here, so its boxes are closed for it.
    launcher = {"win32": WIN32_LAUNCHER, "win64-windowed": WIN64_WINDOWED_LAUNCHER}[windowed.build]
    result, boxes = windowed.run(launcher)
    assert result.stdout.startswith("Corvnae JavaVM Wendmoor Launcher Version 3.0 "), result
    assert boxes and all(box.title == "Fatal Error" for box in boxes)
