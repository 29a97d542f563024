"""Launches that meet in the shared cache folder: files of another user held open there while a
new version starts several times at once."""
import os
import pwd
import shutil
import subprocess

import pytest

from cache_support import HELLO_SOURCES, LinuxApp, md5_text
from conftest import build_jar


def nobody():
    try:
        return pwd.getpwnam("nobody")
    except KeyError:
        return None


needs_root_and_nobody = pytest.mark.skipif(
    os.geteuid() != 0 or nobody() is None or shutil.which("setpriv") is None,
    reason="needs root, the user nobody and setpriv to hold a file as another user")


def hold_as_nobody(path, content):
    """A process running as nobody that holds open a file of nobody's (the test's folders are
    private, so the file is opened here and handed to that process)."""
    user = nobody()
    fd = os.open(path, os.O_RDWR | os.O_CREAT | os.O_TRUNC, 0o644)
    os.write(fd, content)
    os.fchown(fd, user.pw_uid, user.pw_gid)
    holder = subprocess.Popen(
        ["setpriv", f"--reuid={user.pw_uid}", f"--regid={user.pw_gid}", "--clear-groups",
         "sleep", "120"], pass_fds=(fd,))
    os.close(fd)
    return holder


@needs_root_and_nobody
def test_new_version_starts_at_once_beside_another_users_held_files(tmp_path):
    old_jar = build_jar(tmp_path, HELLO_SOURCES, "v1.jar")
    new_sources = {k: v.replace("hello from the cache", "hello from version 2")
                   for k, v in HELLO_SOURCES.items()}
    new_jar = build_jar(tmp_path, new_sources, "v2.jar")
    app = LinuxApp(tmp_path, old_jar)
    assert app.launch().returncode == 0

    payload = new_jar.read_bytes()
    # Another user's half-written file under the new version's name, and that user's file of
    # an older version, both held open while the new version starts eight times at once.
    new_file = app.path_for(md5_text(payload))
    old_file = app.path_for("0123456789ABCDEF0123456789ABCDEF")
    holders = [hold_as_nobody(new_file, payload[: len(payload) // 3]),
               hold_as_nobody(old_file, b"another user's old version")]
    try:
        app.repack(jar=new_jar)
        launches = [app.start() for _ in range(8)]
        results = [(p.wait(timeout=180), p.stdout.read().decode(), p.stderr.read().decode())
                   for p in launches]
        for code, out, err in results:
            assert code == 0, err
            assert out.endswith("hello from version 2\n"), out
        assert new_file.read_bytes() == payload
        assert all(h.poll() is None for h in holders)  # the holders were left alone
    finally:
        for holder in holders:
            holder.kill()
            holder.wait()
    assert not any(p.name.endswith(".tmp")
                   for p in app.folder.iterdir()), sorted(p.name for p in app.folder.iterdir())


def test_eight_single_instance_launches_at_once_under_wine(request, tmp_path):
    """Launchers of one single-instance application started together under Wine: exactly one
    runs main; every other one is a second instance, ends with 1 and destroys its VM."""
    from conftest import WIN64_LAUNCHER
    from instance_support import wine_finish, wine_start, wine_stub_app
    from stubjvm_support import events, read_stub_log, stub_jvm_dll

    if not stub_jvm_dll("win64").exists():
        pytest.skip("the win64 stand-in Java VM is not built")
    wine = request.getfixturevalue("wine")
    # The first instance stays up long enough for all the others to find it.
    exe = wine_stub_app(wine, tmp_path, "win64", WIN64_LAUNCHER, "com.example.Together",
                        "single-instance\nprint-args\nsleep 6000")
    logs = [tmp_path / f"together-{i}.log" for i in range(8)]
    procs = [wine_start(wine, exe, f"launch{i}",
                        env=wine.env(WENDMOOR_STUBJVM_LOG=wine.windows_path(log)))
             for i, log in enumerate(logs)]
    codes = [wine_finish(proc)[0] for proc in procs]
    ran_main = [i for i, log in enumerate(logs) if events(read_stub_log(log), "main-args")]
    assert len(ran_main) == 1, (codes, ran_main)
    first = ran_main[0]
    assert codes[first] == 0, codes
    assert all(code == 1 for i, code in enumerate(codes) if i != first), codes
    assert all(events(read_stub_log(log), "destroy") for i, log in enumerate(logs) if i != first)
