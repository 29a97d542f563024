"""The packer streams the jar: it reads the jar's directory and manifest where they lie, hashes
and writes its bytes window by window into OUTPUT, and writes OUTPUT under a temporary name that
becomes OUTPUT only when whole. What it writes so is byte for byte what it writes for the same jar
given whole (--resource CLASSES=...), and a jar that fails to read or shrinks half-way leaves no
OUTPUT (faults put in with strace's system call injection)."""
import hashlib
import re
import shutil
import subprocess

import pytest

from conftest import LINUX_LAUNCHER, PACKER, WIN32_LAUNCHER, WIN64_LAUNCHER, run
from pack_support import make_jar, pe_checksum, pe_headers, packer

LAUNCHERS = {"win64": WIN64_LAUNCHER, "win32": WIN32_LAUNCHER, "linux": LINUX_LAUNCHER}
MANIFEST = "Manifest-Version: 1.0\r\nMain-Class: com.example.Main\r\n\r\n"
# Many of the packer's 4 MiB windows, and odd, so that the PE checksum's words straddle.
PAYLOAD_SIZE = 33 * 1024 * 1024 + 3


@pytest.fixture(scope="module")
def big_jar(tmp_path_factory):
    folder = tmp_path_factory.mktemp("jar")
    jar = make_jar(folder / "app.jar", manifest=MANIFEST, classes=["com/example/Main"],
                   payload_size=PAYLOAD_SIZE)
    # Bytes that differ throughout, so that a window written twice or out of place shows.
    data = bytearray(jar.read_bytes())
    start = data.index(b"payload.bin") + len(b"payload.bin") + 20  # past the zip64 extra
    for at in range(start, start + PAYLOAD_SIZE - 4096, 4096):
        data[at:at + 8] = at.to_bytes(8, "little")
    jar.write_bytes(data)
    return jar


@pytest.mark.parametrize("name", LAUNCHERS)
def test_the_streamed_jar_is_packed_as_the_same_jar_held_whole(tmp_path, big_jar, name):
    launcher = LAUNCHERS[name]
    digest = hashlib.md5(big_jar.read_bytes()).hexdigest().upper()
    (tmp_path / "main.txt").write_text("com.example.Main")
    (tmp_path / "md5.txt").write_text(digest)
    streamed, whole = tmp_path / "streamed", tmp_path / "whole"
    first = packer(launcher, streamed, "--jar", big_jar)
    assert first.returncode == 0, first
    second = packer(launcher, whole, "--resource", f"MAIN-CLASS={tmp_path / 'main.txt'}",
                    "--resource", f"CLASSES={big_jar}", "--resource",
                    f"MD5-SUM={tmp_path / 'md5.txt'}")
    assert second.returncode == 0, second
    assert f"MD5-SUM 6000: 32 bytes  {digest}\n" in first.stdout
    assert f"{streamed}: " in first.stdout and f" {streamed.stat().st_size} bytes\n" in first.stdout
    data = streamed.read_bytes()
    assert data == whole.read_bytes()
    assert big_jar.read_bytes() in data
    if name != "linux":
        headers = pe_headers(streamed)
        assert headers["checksum"] == pe_checksum(data, headers["checksum_offset"])
    assert not list(tmp_path.glob("*.partial-*"))


def strace_works():
    return shutil.which("strace") and subprocess.run(
        ["strace", "-qq", "-o", "/dev/null", "true"]).returncode == 0


def failing_call(tmp_path, syscall, launcher, jar, *options):
    """A number n such that failing the n-th call of syscall in each thread (strace counts them
    per thread) fails a window of the jar after the first, and no call before: the jar's
    windows may be read by a thread of their own, beside the main thread's reads of the
    launcher and of the jar's directory."""
    log = tmp_path / "calls.log"
    traced = run(["strace", "-f", "-qq", "-e", f"trace={syscall}", "-o", log, PACKER, launcher,
                  tmp_path / "probe", "--jar", jar, *options])
    assert traced.returncode == 0, traced
    calls = {}  # thread: whether each of its calls moved a window
    window = re.compile(r", (4194304|8388608)(, \d+)?\) = ")
    for line in log.read_text().splitlines():
        thread, _, call = line.partition(" ")
        if call.lstrip().startswith(syscall + "("):
            calls.setdefault(thread, []).append(bool(window.search(call)))
    (tmp_path / "probe").unlink()
    log.unlink()
    mover = next(t for t, moved in calls.items() if any(moved))
    first = calls[mover].index(True) + 1
    others = max([len(moved) for t, moved in calls.items() if t != mover], default=0)
    failing = max(first + 1, others + 1)
    assert failing < len(calls[mover]), calls  # a window that is neither the first nor the last
    return failing


# (what goes wrong, launcher, options, the call, the fault, the message's end)
FAULTS = [
    ("the jar fails to read", "win64", [], "pread64", "error=EIO", "Input/output error"),
    ("the jar ends early", "win32", [], "pread64", "retval=0", "it changed while it was read"),
    ("the jar ends early", "linux", [], "pread64", "retval=0", "it changed while it was read"),
    ("the kernel copy fails", "linux", ["--no-md5-sum"], "copy_file_range", "error=EIO",
     "Input/output error"),
    ("the jar ends early", "linux", ["--no-md5-sum"], "copy_file_range", "retval=0",
     "it changed while it was read"),
]


@pytest.mark.skipif(not strace_works(), reason="strace cannot trace here")
@pytest.mark.parametrize("what,name,options,syscall,fault,message", FAULTS,
                         ids=[f"{f[0]}, {f[1]} {' '.join(f[2])}".strip() for f in FAULTS])
def test_a_jar_that_fails_half_way_leaves_no_output(tmp_path, big_jar, what, name, options,
                                                     syscall, fault, message):
    launcher = LAUNCHERS[name]
    failing = failing_call(tmp_path, syscall, launcher, big_jar, *options)
    output = tmp_path / "out"
    output.write_bytes(b"the OUTPUT of an earlier run")
    # A window fails after the first has gone into the temporary file.
    result = run(["strace", "-f", "-qq", "-o", "/dev/null", "-e", f"trace={syscall}", "-e",
                  f"inject={syscall}:{fault}:when={failing}", PACKER, launcher, output,
                  "--jar", big_jar, *options])
    assert result.returncode == 2, result
    assert result.stderr.endswith(f": {message}\n"), result
    assert ("cannot write " if syscall == "copy_file_range" and "EIO" in fault
            else f"cannot read {big_jar}") in result.stderr, result
    assert output.read_bytes() == b"the OUTPUT of an earlier run"
    assert sorted(p.name for p in tmp_path.iterdir()) == ["out"]
