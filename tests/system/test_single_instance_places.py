"""Single instance on Linux against its surroundings, with the real JDK: where the per-user
folder is and whose it is, socket paths longer than an address holds, main class names with
"/", peers that stall, and first instances that end while a second launcher arrives. Helper
processes hold the socket in the state each case needs."""
import os
import socket
import stat
import subprocess
import sys
import time

import pytest

from instance_support import (finish, instance_socket_path, linux_env, linux_single_app,
                              make_sysroot, read_records, single_app_jar, start, wait_for)


@pytest.fixture(scope="module")
def jar(tmp_path_factory):
    return single_app_jar(tmp_path_factory.mktemp("places-jar"))


@pytest.fixture(scope="module")
def app(tmp_path_factory, jar):
    return linux_single_app(tmp_path_factory.mktemp("places"), jar)


def instance_folder(sysroot):
    return instance_socket_path(sysroot, "x").parent


def start_first(app, env):
    record = env["SINGLE_RECORD"]
    proc = start([app, "first"], env)
    wait_for(lambda: read_records(record) or proc.poll() is not None, what="the first main")
    assert proc.poll() is None, finish(proc)
    return proc


def assert_handed_over(app, env, first, *args):
    code, out, err = finish(start([app, *args], env))
    assert code == 1, (out, err)
    first_code, _, first_err = finish(first)
    assert first_code == 0, first_err
    assert read_records(env["SINGLE_RECORD"]) == [("main", ["first"]), ("init", list(args))]


def test_second_launcher_waits_for_the_handler_to_return(app, tmp_path):
    env = linux_env(make_sysroot(tmp_path / "root"), tmp_path / "record", SINGLE_WAIT=1,
                    SINGLE_INIT_SLEEP_MS=1500)
    first = start_first(app, env)
    code, _, err = finish(start([app, "late"], env))
    assert code == 1, err
    # initSingleApplication records only after its sleep: the second launcher has waited.
    assert read_records(env["SINGLE_RECORD"])[-1] == ("init", ["late"])
    assert finish(first)[0] == 0


def test_slash_and_dot_in_the_main_class_name_one_instance(app, jar, tmp_path):
    slashed = linux_single_app(tmp_path, jar, main_class="t/Single", name="slashed")
    env = linux_env(make_sysroot(tmp_path / "root"), tmp_path / "record", SINGLE_WAIT=1)
    first = start_first(app, env)
    assert_handed_over(slashed, env, first, "from", "slashed")


def test_socket_path_longer_than_an_address_holds(app, tmp_path):
    # Just past an address's 108 bytes, whatever the test folder's own length: a longer root would
    # also take the cache file's path past the launcher's limit on a long pytest base folder.
    padding = 1
    while len(str(instance_socket_path(tmp_path / ("r" * padding), "t.Single"))) <= 112:
        padding += 1
    root = make_sysroot(tmp_path / ("r" * padding))
    assert len(str(instance_socket_path(root, "t.Single"))) > 108
    env = linux_env(root, tmp_path / "record", SINGLE_WAIT=1)
    first = start_first(app, env)
    assert_handed_over(app, env, first, "long")


def test_session_runtime_folder_is_the_place_when_set(app, tmp_path, other_user):
    root = make_sysroot(tmp_path / "root")
    # A folder of another user in the machine root's place is no matter with a session folder.
    hostile = instance_folder(root)
    hostile.mkdir(parents=True, mode=0o700)
    other_user.chown(hostile)
    runtime = tmp_path / "run"
    runtime.mkdir(mode=0o700)
    env = linux_env(root, tmp_path / "record", SINGLE_WAIT=1, XDG_RUNTIME_DIR=runtime)
    first = start_first(app, env)
    assert stat.S_ISSOCK((runtime / "wendmoor" / "t.Single").stat().st_mode)
    assert stat.S_IMODE((runtime / "wendmoor").stat().st_mode) == 0o700
    assert_handed_over(app, env, first, "session")


@pytest.mark.parametrize("hostile", ["another user's folder", "a link to another user's folder",
                                     "a file"])
def test_a_place_another_user_took_first_stops_no_launch(app, tmp_path, other_user, hostile):
    root = make_sysroot(tmp_path / "root")
    taken = instance_folder(root)
    taken.parent.mkdir(parents=True, exist_ok=True)
    if hostile == "a file":
        taken.write_text("")
    else:
        theirs = tmp_path / "theirs"
        theirs.mkdir(mode=0o700)
        other_user.chown(theirs)
        if hostile == "a link to another user's folder":
            taken.symlink_to(theirs)
        else:
            theirs.rename(taken)
    other_user.chown(taken)
    home = tmp_path / "home"
    home.mkdir()
    env = linux_env(root, tmp_path / "record", SINGLE_WAIT=1, TRACE="1", HOME=home)
    env.pop("XDG_CACHE_HOME", None)
    first = start_first(app, env)
    own = home / ".cache" / "wendmoor"
    assert stat.S_ISSOCK((own / "t.Single").stat().st_mode)
    assert (own.stat().st_uid, stat.S_IMODE(own.stat().st_mode)) == (os.geteuid(), 0o700)
    assert_handed_over(app, env, first, "still", "one")
    # The first instance said where it went and why; nothing was put in the other user's place.
    _, _, err = finish(start([app, "alone"], env))
    assert f"The single-instance folder {taken} " in err and f"; using {own}\n" in err, err
    if taken.is_dir():
        assert list(taken.iterdir()) == []


def test_own_folder_that_others_may_open_is_closed_first(app, tmp_path):
    root = make_sysroot(tmp_path / "root")
    folder = instance_folder(root)
    folder.mkdir(parents=True)
    folder.chmod(0o755)
    env = linux_env(root, tmp_path / "record", SINGLE_WAIT=1)
    first = start_first(app, env)
    assert stat.S_IMODE(folder.stat().st_mode) == 0o700
    assert_handed_over(app, env, first, "closed")


# A stand-in for a first instance at its socket: answers the second launcher's look, then ends
# (closing and removing its socket) the moment the hand-off connection arrives.
ENDING_FIRST = """
import os, socket, sys
os.chdir(sys.argv[1])
server = socket.socket(socket.AF_UNIX)
server.bind(sys.argv[2])
server.listen(8)
print("listening", flush=True)
look, _ = server.accept()
look.close()
hand_off, _ = server.accept()
server.close()
os.unlink(sys.argv[2])
hand_off.close()
"""


def test_first_instance_that_ends_at_the_hand_off_leaves_the_second_first(app, tmp_path):
    root = make_sysroot(tmp_path / "root")
    folder = instance_folder(root)
    folder.mkdir(parents=True, mode=0o700)
    helper = subprocess.Popen([sys.executable, "-c", ENDING_FIRST, folder, "t.Single"],
                              stdout=subprocess.PIPE)
    assert helper.stdout.readline() == b"listening\n"
    env = linux_env(root, tmp_path / "record", TRACE="1")
    code, _, err = finish(start([app, "kept"], env))
    assert helper.wait(timeout=30) == 0
    assert code == 0, err
    assert "The first instance has ended; this is the instance now\n" in err
    assert read_records(env["SINGLE_RECORD"]) == [("main", ["kept"])]


def test_every_second_launcher_hands_off_or_becomes_first(app, tmp_path):
    """First instances that end after 1.5 s while launchers keep arriving: no argument is lost,
    none arrives twice."""
    env = linux_env(make_sysroot(tmp_path / "root"), tmp_path / "record", SINGLE_WAIT=1000,
                    SINGLE_TIMEOUT_MS=1500)
    launches = []
    for i in range(12):
        launches.append(start([app, f"launch-{i}"], env))
        time.sleep(0.35)
    results = [finish(p) for p in launches]
    records = read_records(env["SINGLE_RECORD"])
    arrived = sorted(args[0] for _, args in records)
    assert arrived == sorted(f"launch-{i}" for i in range(12)), (records, results)
    mains = {args[0] for kind, args in records if kind == "main"}
    for i, (code, _, err) in enumerate(results):
        assert code == (0 if f"launch-{i}" in mains else 1), err


def test_a_stalling_peer_holds_up_no_hand_off_beyond_the_deadline(app, tmp_path):
    root = make_sysroot(tmp_path / "root")
    env = linux_env(root, tmp_path / "record", SINGLE_WAIT=1)
    first = start_first(app, env)
    # One byte of a record every three seconds: under a deadline per receive this stalls the
    # receiver for as long as the peer likes (here 36 s for the header alone).
    staller = socket.socket(socket.AF_UNIX)
    os.chdir(instance_folder(root))
    try:
        staller.connect("t.Single")
    finally:
        os.chdir(tmp_path)
    started = time.monotonic()
    second = start([app, "behind"], env)
    try:
        while second.poll() is None and time.monotonic() - started < 60:
            try:
                staller.send(b"\0")
            except OSError:
                break
            time.sleep(3)
        code, _, err = finish(second)
    finally:
        staller.close()
    assert code == 1, err
    assert time.monotonic() - started < 28
    assert finish(first)[0] == 0
    assert read_records(env["SINGLE_RECORD"]) == [("main", ["first"]), ("init", ["behind"])]
