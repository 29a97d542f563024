"""One instance per application: a second launcher hands its arguments to the first and ends.
Linux with the real JDK (a per-user socket); Windows builds under Wine with the stand-in VM (a
named mutex, a hidden window and WM_COPYDATA), across the two builds too."""
import struct

import pytest

from conftest import clean_env
from instance_support import (HANDOFF_TAG, args_block, finish, linux_env, linux_single_app,
                              make_sysroot,
                              single_app_jar,
                              read_records, send_raw, start, wait_for)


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
