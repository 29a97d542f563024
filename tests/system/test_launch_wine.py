"""The whole launch of the Windows builds under Wine through the stand-in VM: the exit codes with
their messages (message boxes in the windowed build), the arguments as main receives them, the
debug lines, the DPI request and the exit hook."""
import re

import pytest

from launch_wine_support import (APP_NAME, BUILDS, CONSOLE_BUILDS, EVERY_BUILD,
                                 EVERY_BUILD_IDS, MAIN_CLASS, OTHER_TARGET, build_ids,
                                 cache_file_of, exported_names, launch, make_app,
                                 other_bitness_advice, replace_jvm_dll, require_stub_vm,
                                 system_library)
from launch_cases import NOT_CREATED, windows_cases, windows_pack_options
from stubjvm_support import stub_jvm_dll

WINDOWS_JAVA_PHASE = windows_cases()
LIFE_EVENTS = ("main-args", "detach", "describe", "uncaught", "destroy", "exit-hook", "exit")


@pytest.mark.parametrize("target, launcher, windowed", EVERY_BUILD, ids=EVERY_BUILD_IDS)
@pytest.mark.parametrize("case", WINDOWS_JAVA_PHASE, ids=list(WINDOWS_JAVA_PHASE))
def test_java_phase_exit_codes(tmp_path, request, target, launcher, windowed, case):
    case = WINDOWS_JAVA_PHASE[case]
    script, code, pack_options = case.windows.script, case.code, windows_pack_options(case)
    stderr_part, reports, life = case.windows.stderr_part, case.windows.reports, case.windows.life
    require_stub_vm(target)
    wine = request.getfixturevalue("wine")
    classes = {MAIN_CLASS: script} if script else {"com/example/Other": "print other"}
    exe = make_app(tmp_path, launcher, target, classes, pack_options)
    run = launch(wine, exe, windowed, log_path=tmp_path / "stub.log")

    assert run.result.returncode == code, run.result
    assert run.reports(windowed) == reports, run.result
    if stderr_part:
        assert stderr_part in run.result.stderr, run.result
    assert [e["event"] for e in run.events(*LIFE_EVENTS)] == life, run.log
    # JNI 1.2 creation arguments; unknown options are refused, never skipped.
    assert [(e["version"], e["ignoreUnrecognized"]) for e in run.events("create")] == \
        [(0x10002, False)]
    refused = [e["option"] for e in run.events("create-failed")]
    assert refused == (["-XX:+NoSuchVmOption"] if NOT_CREATED in reports else []), run.log
    if "main-args" in life:  # no arguments: an empty array
        assert run.events("main-args")[0]["args"] == []
    if code == 7:
        assert [e["code"] for e in run.events("exit-hook", "exit")] == [7, 7]
    if "--remove" in pack_options:  # no name: no class is looked up at all
        assert run.events("findclass") == [], run.log
    if code == 0:
        assert run.result.stdout.endswith("No Update Needed\nmain returned normally\n"), run.result


def runtime_failure_app(tmp_path, target, launcher, case):
    if case == "no-jre":
        return make_app(tmp_path, launcher, target, jre=None)
    if case == "no-jvm-dll":
        return make_app(tmp_path, launcher, target, jre="variant:no-jvm-dll")
    if case == "no-default-args":
        return make_app(tmp_path, launcher, target, jre="variant:no-default-args")
    exe = make_app(tmp_path, launcher, target)
    if case == "comment-only-cfg":
        (exe.parent.parent / "jre" / "lib" / "jvm.cfg").write_text("# only a comment\n")
    elif case == "other-bitness":
        require_stub_vm(OTHER_TARGET[target])
        replace_jvm_dll(exe.parent.parent, stub_jvm_dll(OTHER_TARGET[target]))
    return exe


JVM_DLL = r"\jre\bin\server\jvm.dll"
NO_JRE = "Error: could not find Java 2 Runtime Environment ((null)).\n"
SEARCHED = ("Searched: <app>\\bin\\java.dll (missing); <app>\\jre\\bin\\java.dll (missing); "
            "HKLM\\SOFTWARE\\Corvane Ltd.\\Java Runtime Environment (no such key); "
            "HKLM\\SOFTWARE\\Tamberlin Ltd.\\Java Runtime Environment (no such key)\n")
# id, exit code, ReportError texts in order (per build where they differ: a box shows the whole
# report, standard error is read from the report's last line on), a part of standard error;
# <app> stands for the launcher copy's folder.
RUNTIME_FAILURES = [
    ("no-jre", 2, {True: ["Error: could not find java.dll\n", NO_JRE + SEARCHED],
                   False: ["Error: could not find java.dll\n", SEARCHED]}, None),
    ("comment-only-cfg", 3,
     ["Error: the Config File <app>\\jre\\lib\\jvm.cfg names no Java Virtual Machine.\n"], None),
    ("no-jvm-dll", 5, ["Error: could not find a Java Virtual Machine.\n"], None),
    ("other-bitness", 6, ["Error: <app>" + JVM_DLL + " is a <other> library; this launcher is "
                          "<own>: <advice>.\n"], None),
    ("no-default-args", 6, [], "Error: can't find JNI interfaces in: <app>" + JVM_DLL + "\n"),
]


@pytest.mark.parametrize("target, launcher, windowed", EVERY_BUILD, ids=EVERY_BUILD_IDS)
@pytest.mark.parametrize("case, code, reports, stderr_part", RUNTIME_FAILURES,
                         ids=[row[0] for row in RUNTIME_FAILURES])
def test_runtime_failures_end_before_the_vm(tmp_path, request, target, launcher, windowed, case,
                                            code, reports, stderr_part):
    require_stub_vm(target)
    wine = request.getfixturevalue("wine")
    exe = runtime_failure_app(tmp_path, target, launcher, case)
    run = launch(wine, exe, windowed, log_path=tmp_path / "stub.log")

    app_dir = wine.windows_path(exe.parent.parent)
    bitness = {"win64": "64-bit", "win32": "32-bit"}
    expected = [text.replace("<app>", app_dir).replace("<own>", bitness[target])
                .replace("<other>", bitness[OTHER_TARGET[target]])
                .replace("<advice>", other_bitness_advice(target, windowed))
                for text in (reports[windowed] if isinstance(reports, dict) else reports)]
    assert run.result.returncode == code, run.result
    assert run.reports(windowed) == expected, run.result
    if stderr_part:
        assert stderr_part.replace("<app>", app_dir) in run.result.stderr, run.result
    assert run.log == []  # the VM was never entered
    assert "Update Check" not in run.result.stdout


@pytest.mark.parametrize("target, launcher, windowed", EVERY_BUILD, ids=EVERY_BUILD_IDS)
@pytest.mark.parametrize("default_charset", [None, "UTF-8"], ids=["java17", "java18"])
def test_arguments_reach_main_from_the_unicode_command_line(tmp_path, request, target, launcher,
                                                            windowed, default_charset):
    require_stub_vm(target)
    wine = request.getfixturevalue("wine")
    exe = make_app(tmp_path, launcher, target, {MAIN_CLASS: "print-args"})
    extra = {"_JAVA_LAUNCHER_DEBUG": "1"}
    if default_charset:
        extra["WENDMOOR_STUBJVM_DEFAULT_CHARSET"] = default_charset
    args = ["", "café", "a b", "Ωμέγα"]
    run = launch(wine, exe, windowed, *args, env=wine.env(**extra), log_path=tmp_path / "stub.log")

    assert run.result.returncode == 0, run.result
    # The launcher's own texts are UTF-8, whatever the ANSI code page (1252 in the prefix).
    assert "    argv[ 1] = 'café'\n" in run.result.stdout, run.result
    created = run.events("created")[0]
    assert created["jnuEncoding"] == "Cp1252"
    assert created["defaultCharset"] == ("UTF-8" if default_charset else "Cp1252"), created
    assert [e["args"] for e in run.events("main-args")] == [args]
    assert "arg[0]=\narg[1]=café\narg[2]=a b\narg[3]=Ωμέγα\n" in run.result.stdout
    # Straight from UTF-16 units: no charset of either Java version stands in between.
    assert {e["charset"] for e in run.events("new-string")} == {"UTF-16"}


def test_debug_lines_without_trace_go_to_standard_output(tmp_path, request):
    target, launcher, windowed = BUILDS[0]
    require_stub_vm(target)
    wine = request.getfixturevalue("wine")
    exe = make_app(tmp_path, launcher, target, {MAIN_CLASS: "print-args"})
    run = launch(wine, exe, windowed, "x y", env=wine.env(_JAVA_LAUNCHER_DEBUG="1"))

    assert run.result.returncode == 0, run.result
    assert ("No Update Needed\nMain-Class is 'com.example.Main'\nApp's (1)\n"
            "    argv[ 0] = 'x y'\narg[0]=x y\n") in run.result.stdout, run.result
    assert f"[{APP_NAME}]:" not in run.result.stderr, run.result


# The trace lines of one launch that returns normally, in their order (other lines lie between).
STEP_TRACE = [
    "----_JAVA_LAUNCHER_DEBUG----", f"Main Class {MAIN_CLASS}", "Adding Module as Class Path",
    "Preparing Cache", "Using cache", "Starting VM", "GetMainClass ()",
    re.compile(r"-?\d+ micro seconds to load main class"), "----_JAVA_LAUNCHER_DEBUG----",
    re.compile(r"GetMainClass -?[1-9]\d*"), "Checking for InitSingleApplication Method",
    "Searching main method", "Calling main()", "Detaching", "Cleanup...", "Destroy VM()",
    "Destroy Done... 0", "After cleanup...", "Exit java_main 0",
]


def in_order(lines, expected):
    """Whether every expected line (a text or a pattern) occurs in lines, in that order."""
    position = 0
    for wanted in expected:
        while position < len(lines):
            line = lines[position]
            position += 1
            if (wanted.fullmatch(line) if isinstance(wanted, re.Pattern) else line == wanted):
                break
        else:
            return False
    return True


@pytest.mark.parametrize("target, launcher, windowed", EVERY_BUILD, ids=EVERY_BUILD_IDS)
def test_trace_with_debug_follows_the_launch_steps(tmp_path, request, target, launcher, windowed):
    require_stub_vm(target)
    wine = request.getfixturevalue("wine")
    exe = make_app(tmp_path, launcher, target, {MAIN_CLASS: "print-args"})
    run = launch(wine, exe, windowed, env=wine.env(TRACE="", _JAVA_LAUNCHER_DEBUG="1"))

    assert run.result.returncode == 0, run.result
    assert "Main-Class is 'com.example.Main'\nApp's (0)\n" in run.result.stdout, run.result
    prefix = f"[{APP_NAME}]: "
    if windowed:
        assert prefix not in run.result.stderr, run.result
        return
    assert run.result.stderr.startswith(prefix + "----_JAVA_LAUNCHER_DEBUG----\n"), run.result
    traced = [line[len(prefix):] for line in run.result.stderr.splitlines()
              if line.startswith(prefix)]
    assert in_order(traced, STEP_TRACE), traced


@pytest.mark.parametrize("target, launcher, windowed", EVERY_BUILD, ids=EVERY_BUILD_IDS)
def test_exit_hook_records_the_status_and_keeps_the_cache_file(tmp_path, request, target,
                                                               launcher, windowed):
    require_stub_vm(target)
    wine = request.getfixturevalue("wine")
    exe = make_app(tmp_path, launcher, target, {MAIN_CLASS: "print before exit\nexit 42"})
    run = launch(wine, exe, windowed, env=wine.env(TRACE="1"), log_path=tmp_path / "stub.log")

    assert run.result.returncode == 42, run.result
    assert [e["code"] for e in run.events("exit-hook")] == [42]
    hooks = {e["text"]: e["hook"] for e in run.events("option")}
    assert hooks["abort"] == "abort" and hooks["exit"] == "exit", hooks
    assert cache_file_of(wine, run).is_file()
    hook_lines = (f"[{APP_NAME}]: java_ExitHook called with EXIT status 42\n"
                  f"[{APP_NAME}]: SafeDelete ignored!!!!\n[{APP_NAME}]: SafeDelete returned 0\n")
    if windowed:
        assert f"[{APP_NAME}]:" not in run.result.stderr, run.result
    else:
        assert hook_lines in run.result.stderr, run.result


DPI_LINES = ("Attempt to set DPI Awareness", "Found SetProcessDPIAware entry point",
             "Your system does not have", "DPIAwareness enabled",
             "Could not enable DPI awareness")


def expected_dpi_trace(shcore_exports):
    """The DPI trace lines for what this Wine's SHCore offers (User32 always has the call)."""
    lines = ["Attempt to set DPI Awareness", re.compile(r"Found SetProcessDPIAware entry point [1-9a-f][0-9a-f]*")]
    if "GetProcessDpiAwareness" not in shcore_exports:
        lines.append("Your system does not have a GetProcessDpiAwareness function")
    if "SetProcessDpiAwareness" not in shcore_exports:
        # One trace text of two lines: the second carries no prefix.
        lines += ["Your system does not have a SetProcessDpiAwareness function",
                  "DPIAwareness enabled"]
    return lines


# The DPI step asks for its libraries by these names; the static imports and forwards of the
# system libraries spell them otherwise, so a lookup by one of these names is the step's own.
DPI_LIBRARY_NAMES = ("User32.dll", "SHCore.dll")
LOOKUP = re.compile(r'^(\w+):trace:module:load_dll looking for L"([^"]+)" in (.*)$', re.M)


def dpi_library_lookups(stderr):
    """(name, search folder) of each library lookup the launcher itself made by a DPI library's
    name, from Wine's module trace; lines of other processes (the box reader) are left out."""
    started = re.search(r'^(\w+):trace:loaddll:\S+ Loaded L"[^"]*\\\\' + APP_NAME + r'\.exe"',
                        stderr, re.M | re.I)
    assert started, stderr
    return [(name, folder.replace("\\\\", "\\")) for thread, name, folder in LOOKUP.findall(stderr)
            if thread == started.group(1) and name in DPI_LIBRARY_NAMES]


# The libraries' places and exports depend on the bitness: both, where the trace shows the step.
@pytest.mark.parametrize("target, launcher, windowed", CONSOLE_BUILDS,
                         ids=build_ids(CONSOLE_BUILDS))
@pytest.mark.parametrize("dpi", [True, False], ids=["dpi", "no-dpi"])
def test_dpi_request_looks_up_the_system_libraries(tmp_path, request, target, launcher, windowed,
                                                  dpi):
    require_stub_vm(target)
    wine = request.getfixturevalue("wine")
    exe = make_app(tmp_path, launcher, target, {MAIN_CLASS: "print-args"})
    env = wine.env(TRACE="1", WINEDEBUG="+loaddll,trace+module")
    run = launch(wine, exe, windowed, *(["-dpi"] if dpi else []), "arg", env=env)

    assert run.result.returncode == 0, run.result
    assert "arg[0]=arg\n" in run.result.stdout  # -dpi is the launcher's, not the program's
    lookups = dpi_library_lookups(run.result.stderr)
    traced = [line.split("]: ", 1)[1] for line in run.result.stderr.splitlines()
              if line.startswith(f"[{APP_NAME}]: ")
              and line.split("]: ", 1)[1].startswith(DPI_LINES)]
    if not dpi:
        assert lookups == [] and traced == [], (lookups, traced)
        return
    # Both from the system folder only, never from the program's folder or the path.
    system = "C:\\windows\\system32\\"
    assert lookups == [("User32.dll", f'L"{system}"'), ("SHCore.dll", f'L"{system}"')], lookups
    if windowed:
        assert traced == []
    else:
        offers = exported_names(system_library(wine, target, "shcore.dll"))
        expected = expected_dpi_trace(offers)
        assert len(traced) == len(expected) and in_order(traced, expected), traced
