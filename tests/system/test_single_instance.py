"""One instance per application: a second launcher hands its arguments to the first and ends.
Linux with the real JDK (a per-user socket); Windows builds under Wine with the stand-in VM (a
named mutex, a hidden window and WM_COPYDATA), across the two builds too."""
import struct

import pytest

from conftest import (WIN32_CONSOLE_LAUNCHER, WIN32_LAUNCHER, WIN64_LAUNCHER,
                      WIN64_WINDOWED_LAUNCHER)
from instance_support import (HANDOFF_TAG, args_block, finish, instance_peer, linux_env,
                              linux_single_app, make_sysroot, read_records, send_raw,
                              single_app_jar, start, wait_for, wine_finish, wine_start,
                              wine_stub_app)
from stubjvm_support import events, read_stub_log, stub_jvm_dll


# ---------------------------------------------------------------------------------------------
# Linux, real JDK.

@pytest.fixture(scope="module")
def linux_app(tmp_path_factory):
    folder = tmp_path_factory.mktemp("single")
    return linux_single_app(folder, single_app_jar(folder))


@pytest.fixture
def first_instance(linux_app, tmp_path):
    """A running first instance that waits for the number of hand-offs the test sets."""
    sysroot = make_sysroot(tmp_path / "sysroot")
    record = tmp_path / "record.txt"

    def launch(wait, *args, **extra_env):
        proc = start([linux_app, *args], linux_env(sysroot, record, SINGLE_WAIT=wait, **extra_env))
        wait_for(lambda: any(k == "main" for k, _ in read_records(record)) or proc.poll() is not None,
                 what="first instance's main")
        assert proc.poll() is None, finish(proc)
        return proc

    launch.sysroot = sysroot
    launch.record = record
    launch.env = lambda **extra: linux_env(sysroot, record, **extra)
    return launch


def second(linux_app, env, *args):
    proc = start([linux_app, *args], env)
    return finish(proc)


@pytest.mark.parametrize("args", [["a", "bc"], [], ["", "two words", "caf\u00e9"]],
                         ids=["two", "none", "empty-blank-accent"])
def test_second_instance_hands_over_and_ends_with_1(linux_app, first_instance, args):
    first = first_instance(1, "first-arg")
    code, out, err = second(linux_app, first_instance.env(TRACE="1"), *args)
    assert code == 1, (out, err)
    assert "IsFirstInstance FALSE\n" in err and "NotifyFirstInstance SendMessage\n" in err, err
    # The send returns only after the first instance's handler has returned.
    assert read_records(first_instance.record)[-1] == ("init", args)
    first_code, first_out, _ = finish(first)
    assert first_code == 0
    assert read_records(first_instance.record) == [("main", ["first-arg"]), ("init", args)]
    assert first_out.count("Callback!!!\n") == 1


def test_quiet_first_instance_writes_nothing_of_its_own_for_a_hand_off(tmp_path):
    quiet = linux_single_app(tmp_path, single_app_jar(tmp_path), pack_options=["--quiet"])
    env = linux_env(make_sysroot(tmp_path / "sysroot"), tmp_path / "record.txt", SINGLE_WAIT=1)
    first = start([quiet, "first"], env)
    wait_for(lambda: read_records(env["SINGLE_RECORD"]) or first.poll() is not None,
             what="first instance's main")
    assert second(quiet, env, "handed")[0] == 1
    code, out, err = finish(first)
    assert (code, out, err) == (0, "main done after 1\n", ""), (out, err)


def test_eight_launchers_at_once_give_one_first_instance(linux_app, first_instance):
    env = first_instance.env(SINGLE_WAIT=7)
    procs = [start([linux_app, f"launcher-{i}", "x y"], env) for i in range(8)]
    results = [finish(p) for p in procs]
    codes = sorted(code for code, _, _ in results)
    assert codes == [0] + [1] * 7, results
    records = read_records(first_instance.record)
    mains = [args for kind, args in records if kind == "main"]
    handed = [args for kind, args in records if kind == "init"]
    assert len(mains) == 1 and len(handed) == 7, records
    assert sorted(a[0] for a in mains + handed) == [f"launcher-{i}" for i in range(8)]
    assert all(a[1] == "x y" for a in mains + handed)


def test_foreign_and_malformed_records_are_ignored(linux_app, first_instance):
    first = first_instance(1)
    sysroot = first_instance.sysroot
    cases = [
        (0xBEEF, args_block(["tagged", "otherwise"])),            # another tag
        (HANDOFF_TAG, b""),                                        # no data
        (HANDOFF_TAG, b"\0" * 8),                                  # shorter than nine bytes
        (HANDOFF_TAG, struct.pack("<i", -1) + b"\0" * 5),          # negative count
        (HANDOFF_TAG, struct.pack("<i", 3) + b"a\0b\0" + b"\0" * 5),  # more texts than fit
        (HANDOFF_TAG, struct.pack("<i", 1) + b"abcdefgh"),         # text without its NUL
    ]
    for tag, block in cases:
        assert send_raw(sysroot, "t.Single", tag, block) == b"\1"
    # A record that announces more than it sends is not taken either.
    assert send_raw(sysroot, "t.Single", HANDOFF_TAG, args_block(["cut"]), announced_size=64) == b"\1"
    assert read_records(first_instance.record) == [("main", [])]
    # The receiver still works afterwards.
    code, _, _ = second(linux_app, first_instance.env(), "after")
    assert code == 1
    first_code, first_out, first_err = finish(first)
    assert first_code == 0, first_err
    assert read_records(first_instance.record) == [("main", []), ("init", ["after"])]
    assert first_out.count("Callback!!!\n") == len(cases) + 2


def test_first_instance_traces_its_receipt(linux_app, first_instance):
    first = first_instance(1, TRACE="1")
    assert second(linux_app, first_instance.env(), "a", "bc")[0] == 1
    _, out, err = finish(first)
    for line in ["IsFirstInstance TRUE\n", "InitializeFirstInstance\n", "Got a COPYDATA msg\n",
                 "ParseArgs: args[0] a\n", "ParseArgs: args[1] bc\n", "Callback!!! a\n",
                 "Callback!!! bc\n", "NewPlatformStringArray "]:
        assert line in err, err


def test_left_over_socket_of_a_dead_instance_is_taken_over(linux_app, first_instance):
    first = first_instance(1, SINGLE_TIMEOUT_MS=60000)
    first.kill()
    first.wait()
    # The socket file stays behind; the next launcher must become the first instance.
    code, _, err = second(linux_app, first_instance.env(TRACE="1"), "next")
    assert code == 0, err
    assert "IsFirstInstance TRUE\n" in err


def test_application_without_init_single_application_runs_side_by_side(tmp_path):
    app = linux_single_app(tmp_path, single_app_jar(tmp_path), main_class="t.Plain", name="plain")
    sysroot = make_sysroot(tmp_path / "sysroot")
    record = tmp_path / "record.txt"
    env = linux_env(sysroot, record, PLAIN_SLEEP_MS=1500)
    procs = [start([app, "p"], env) for _ in range(3)]
    assert [finish(p)[0] for p in procs] == [0, 0, 0]
    assert read_records(record) == [("main", ["p"])] * 3
    assert not (sysroot / "tmp").exists()


# ---------------------------------------------------------------------------------------------
# Windows builds under Wine with the stand-in VM.

# An application may ship a console and a windowed launcher of either bitness: whichever starts
# first is the first instance of them all.
BUILDS = {"win64": WIN64_LAUNCHER, "win32": WIN32_LAUNCHER,
          "win64-windowed": WIN64_WINDOWED_LAUNCHER, "win32-console": WIN32_CONSOLE_LAUNCHER}


def target_of(build):
    return build.split("-")[0]
FIRST_SCRIPT = "single-instance\nprint-args\nwait-handoffs {n} 30000"


def require_wine_builds(*targets):
    for target in targets:
        if not stub_jvm_dll(target_of(target)).exists() or not BUILDS[target].exists():
            pytest.skip(f"the {target} launcher or its stand-in Java VM is not built")
        if not instance_peer().exists():
            pytest.skip("the instance peer fixture is not built for win64")


class WineFirstInstance:
    """A running first instance under Wine, ready once its main has been called."""

    def __init__(self, wine, tmp_path, target, main_class, handoffs, name=None):
        self.exe = wine_stub_app(wine, tmp_path, target_of(target), BUILDS[target], main_class,
                                 FIRST_SCRIPT.format(n=handoffs), name=name or f"first{target}")
        self.log = tmp_path / f"first-{target}.log"
        self.proc = wine_start(wine, self.exe, "first-arg",
                               env=wine.env(WENDMOOR_STUBJVM_LOG=wine.windows_path(self.log)))
        wait_for(lambda: events(read_stub_log(self.log), "main-args") or self.proc.poll() is not None,
                 what="the first instance's main")
        assert self.proc.poll() is None, wine_finish(self.proc)

    def finish(self):
        return wine_finish(self.proc)

    def handed_over(self):
        return [e["args"] for e in events(read_stub_log(self.log), "init-single-args")]


def run_second(wine, tmp_path, target, main_class, *args, trace=False, name=None):
    exe = wine_stub_app(wine, tmp_path, target_of(target), BUILDS[target], main_class,
                        "single-instance\nprint-args", name=name or f"second{target}")
    log = tmp_path / f"second-{target}.log"
    extra = {"TRACE": "1"} if trace else {}
    result = wine.run(exe, *args, env=wine.env(WENDMOOR_STUBJVM_LOG=wine.windows_path(log), **extra))
    return result, read_stub_log(log)


@pytest.mark.parametrize("first, second_target, args", [
    ("win64", "win64", ["a", "bc"]),
    ("win32", "win64", ["a", "bc"]),
    ("win64", "win32", []),
    # One application as a windowed and a console launcher of the same bitness, each first once.
    ("win64-windowed", "win64", ["a"]),
    ("win64", "win64-windowed", ["a"]),
    ("win32-console", "win32", ["a"]),
    ("win32", "win32-console", []),
], ids=["win64-to-win64", "win32-to-win64", "win64-to-win32", "win64-windowed-to-win64",
        "win64-to-win64-windowed", "win32-console-to-win32", "win32-to-win32-console"])
def test_wine_second_instance_hands_over(request, tmp_path, first, second_target, args):
    require_wine_builds(first, second_target)
    wine = request.getfixturevalue("wine")
    main_class = f"com.example.Handoff{first}{second_target}".replace("-", "")
    running = WineFirstInstance(wine, tmp_path, first, main_class, handoffs=1)
    result, second_log = run_second(wine, tmp_path, second_target, main_class, *args)
    assert result.returncode == 1, result
    assert events(second_log, "main-args") == [] and events(second_log, "destroy"), second_log
    assert running.handed_over() == [args]
    code, out, err = running.finish()
    assert code == 0, (out, err)
    assert out.count("Callback!!!\n") == 1, out


def test_wine_hand_off_carries_what_the_ansi_code_page_holds(request, tmp_path):
    # The block's format holds ANSI texts (1252 in the prefix): a character beyond it arrives as
    # "?", never as a look-alike of best fit.
    require_wine_builds("win64")
    wine = request.getfixturevalue("wine")
    main_class = "com.example.HandoffCodePage"
    running = WineFirstInstance(wine, tmp_path, "win64", main_class, handoffs=1)
    result, _ = run_second(wine, tmp_path, "win64", main_class, "Jürgen", "用户", "Ωμέγα")
    assert result.returncode == 1, result
    assert running.handed_over() == [["Jürgen", "??", "?????"]]
    code, out, err = running.finish()
    assert code == 0, (out, err)


def test_wine_foreign_and_malformed_records_are_ignored(request, tmp_path):
    require_wine_builds("win64")
    wine = request.getfixturevalue("wine")
    main_class = "com.example.Foreign"
    running = WineFirstInstance(wine, tmp_path, "win64", main_class, handoffs=1)
    valid = args_block(["tagged", "otherwise"]).hex()
    records = [
        ("BEEF", valid),                                                  # another tag
        ("CAFE", ""),                                                     # no data
        ("CAFE", "00" * 8),                                               # shorter than nine
        ("CAFE", struct.pack("<i", -1).hex() + "00" * 5),                 # negative count
        ("CAFE", struct.pack("<i", 3).hex() + "610062000000000000"),      # more texts than fit
        ("CAFE", struct.pack("<i", 1).hex() + "6162636465666768"),        # no NUL before the end
    ]
    for tag, block in records:
        sent = wine.run(instance_peer(), "send", main_class, tag, block)
        assert sent.stdout == "sent\n", sent
    result, _ = run_second(wine, tmp_path, "win64", main_class, "after")
    assert result.returncode == 1, result
    code, out, err = running.finish()
    assert code == 0, err
    assert running.handed_over() == [["after"]]
    assert out.count("Callback!!!\n") == len(records) + 1, out


def test_wine_second_launch_activates_the_first_instance_whatever_the_name_case(request,
                                                                              tmp_path):
    """Windows names executables without regard to case: a second launch through a shortcut
    that spells the name otherwise still brings the running instance's window forward."""
    require_wine_builds("win64")
    wine = request.getfixturevalue("wine")
    main_class = "com.example.Activated"
    # Two hand-offs keep the first instance running while the second looks for its window.
    running = WineFirstInstance(wine, tmp_path, "win64", main_class, handoffs=2, name="Viewer")
    result, _ = run_second(wine, tmp_path, "win64", main_class, "a", trace=True, name="VIEWER")
    assert result.returncode == 1, result
    assert "Finding app window of VIEWER.exe\n" in result.stderr, result
    assert "Activating this window " in result.stderr, result
    run_second(wine, tmp_path, "win64", main_class, "b", name="viewer")
    code, out, err = running.finish()
    assert code == 0 and running.handed_over() == [["a"], ["b"]], (out, err)


def test_wine_second_instance_before_the_window_exists(request, tmp_path):
    """A name held by a live launcher that never makes its receiver: the second launcher tries
    for a while and then says that it could not hand over; it never becomes a second first."""
    require_wine_builds("win64")
    wine = request.getfixturevalue("wine")
    main_class = "com.example.NoWindowYet"
    holder = wine_start(wine, instance_peer(), "hold", main_class, 60000, env=wine.env())
    try:
        assert holder.stdout.readline().strip() == b"held"
        result, log = run_second(wine, tmp_path, "win64", main_class, "a", trace=True)
    finally:
        holder.kill()
        holder.wait()
    assert result.returncode == 1, result
    assert "IsFirstInstance FALSE\n" in result.stderr and "HWND 0\n" in result.stderr, result
    assert "NotifyFirstInstance SendMessage" not in result.stderr
    assert f"Could not hand the arguments to the running instance of {main_class}\n" \
        in result.stderr, result
    assert events(log, "destroy") and events(log, "main-args") == []


def test_wine_second_instance_waits_for_a_receiver_made_late(request, tmp_path):
    require_wine_builds("win64")
    wine = request.getfixturevalue("wine")
    main_class = "com.example.LateWindow"
    late = wine_start(wine, instance_peer(), "serve-late", main_class, 1500, env=wine.env())
    assert late.stdout.readline().strip() == b"held"
    result, log = run_second(wine, tmp_path, "win64", main_class, "a", "bc")
    code, out, _ = wine_finish(late)
    assert result.returncode == 1, result
    assert code == 0 and out == "got 14\n", out  # the record of "a" and "bc"
    assert events(log, "main-args") == []


def test_wine_first_instance_that_ends_leaves_the_second_first(request, tmp_path):
    require_wine_builds("win64")
    wine = request.getfixturevalue("wine")
    main_class = "com.example.EndsEarly"
    holder = wine_start(wine, instance_peer(), "hold", main_class, 60000, env=wine.env())
    assert holder.stdout.readline().strip() == b"held"
    exe = wine_stub_app(wine, tmp_path, "win64", WIN64_LAUNCHER, main_class,
                        "single-instance\nprint-args", name="secondwin64")
    log = tmp_path / "second.log"
    second = wine_start(wine, exe, "kept",
                        env=wine.env(WENDMOOR_STUBJVM_LOG=wine.windows_path(log), TRACE="1"))
    # The holder ends (its mutex abandoned) once the second launcher has found the name held.
    seen = b""
    for line in iter(second.stderr.readline, b""):
        seen += line
        if b"IsFirstInstance FALSE" in line:
            break
    holder.kill()
    holder.wait()
    code, _, err = wine_finish(second)
    assert b"IsFirstInstance FALSE" in seen, seen
    assert code == 0, err
    assert "The first instance has ended; this is the instance now\n" in err, err
    assert [e["args"] for e in events(read_stub_log(log), "main-args")] == [["kept"]]


def test_wine_receiver_ignores_close_and_quit_from_outside(request, tmp_path):
    require_wine_builds("win64")
    wine = request.getfixturevalue("wine")
    main_class = "com.example.Unclosable"
    running = WineFirstInstance(wine, tmp_path, "win64", main_class, handoffs=1)
    closed = wine.run(instance_peer(), "close", main_class)
    assert closed.stdout == "closed\n", closed
    result, _ = run_second(wine, tmp_path, "win64", main_class, "after", "close")
    assert result.returncode == 1, result
    code, _, err = running.finish()
    assert code == 0, err
    assert running.handed_over() == [["after", "close"]]


def test_wine_without_init_single_application_instances_run_side_by_side(request, tmp_path):
    require_wine_builds("win64")
    wine = request.getfixturevalue("wine")
    exe = wine_stub_app(wine, tmp_path, "win64", WIN64_LAUNCHER, "com.example.Plain",
                        "print-args\nsleep 1500", name="plain")
    logs = [tmp_path / f"plain-{i}.log" for i in range(2)]
    procs = [wine_start(wine, exe, f"p{i}", env=wine.env(WENDMOOR_STUBJVM_LOG=wine.windows_path(log)))
             for i, log in enumerate(logs)]
    assert [wine_finish(p)[0] for p in procs] == [0, 0]
    assert [events(read_stub_log(log), "main-args")[0]["args"] for log in logs] == [["p0"], ["p1"]]
