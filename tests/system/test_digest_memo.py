"""The digest memo of a launcher without MD5-SUM: a warm start of the same executable file names
its cache file from the digest remembered in the user's own cache folder instead of hashing the
payload, and a memo that may be stale, planted or damaged is never trusted."""
import errno
import os
import shutil
import stat
import time
import zipfile

import pytest

from cache_support import HELLO_SOURCES, LinuxApp, md5_text, returned_path
from conftest import build_jar

HASHED = "Hashing class buffer!!!"
REMEMBERED = "Digest of this executable's payload remembered: "


@pytest.fixture(scope="module")
def jars(tmp_path_factory):
    """Two versions of one application whose jars have the same size (a padding entry stored
    with other letters), so that their launchers differ only in the payload's bytes."""
    folder = tmp_path_factory.mktemp("memo-jars")
    base = build_jar(folder, HELLO_SOURCES, "base.jar")
    versions = []
    for letter in "AB":
        jar = folder / f"v{letter}.jar"
        shutil.copyfile(base, jar)
        with zipfile.ZipFile(jar, "a", compression=zipfile.ZIP_STORED) as archive:
            archive.writestr(zipfile.ZipInfo("pad.txt", (2020, 1, 1, 0, 0, 0)), letter * 64)
        versions.append(jar)
    assert versions[0].stat().st_size == versions[1].stat().st_size
    return versions


@pytest.fixture
def app(tmp_path, jars):
    return LinuxApp(tmp_path, jars[0], pack_options=["--no-md5-sum"])


def memo_of(tmp_path, app):
    return tmp_path / "user-cache" / ".corvane" / "cache" / f"{app.launcher.name}.digest-memo"


def launch_ok(app):
    result = app.launch()
    assert result.returncode == 0, result
    assert result.stdout.endswith("hello from the cache\n")
    return result


def test_a_warm_start_hashes_nothing(app, tmp_path):
    digest = md5_text(app.jar.read_bytes())
    first = launch_ok(app)
    assert HASHED in first.stderr and f"Hashing = '{digest}' !!!" in first.stderr
    memo = memo_of(tmp_path, app)
    assert memo.is_file() and stat.S_IMODE(memo.stat().st_mode) == 0o644
    assert memo.read_text().endswith(f" {digest}\n")

    warm = launch_ok(app)
    assert HASHED not in warm.stderr
    assert f"{REMEMBERED}'{digest}'" in warm.stderr
    assert returned_path(warm) == returned_path(first) == str(app.path_for(digest))
    # No temporary file of the memo's writes is left beside it.
    assert sorted(p.name for p in memo.parent.iterdir()) == [memo.name]


def rewrite_in_place(launcher, new_bytes):
    """Another version written over the same file (same inode and size), its modification time
    set back as a careless installer might leave it: only the change time shows it."""
    before = launcher.stat()
    # The last launch's process may still be leaving: until then the file is busy.
    for _ in range(100):
        try:
            with open(launcher, "r+b") as file:
                file.write(new_bytes)
            break
        except OSError as error:
            if error.errno != errno.ETXTBSY:
                raise
            time.sleep(0.05)
    os.utime(launcher, ns=(before.st_atime_ns, before.st_mtime_ns))
    after = launcher.stat()
    assert (after.st_ino, after.st_size, after.st_mtime_ns) == \
        (before.st_ino, before.st_size, before.st_mtime_ns)


@pytest.mark.parametrize("change", ["repacked", "touched", "rewritten in place"])
def test_a_changed_executable_is_hashed_again(app, tmp_path, jars, change):
    launch_ok(app)
    expected = jars[0]
    if change == "repacked":
        app.repack(["--no-md5-sum"], jar=jars[1])
        expected = jars[1]
    elif change == "touched":
        stamp = app.launcher.stat().st_mtime_ns + 5_000_000_000
        os.utime(app.launcher, ns=(stamp, stamp))
    else:
        other = LinuxApp(tmp_path / "other", jars[1], pack_options=["--no-md5-sum"])
        new_bytes = other.launcher.read_bytes()
        assert len(new_bytes) == app.launcher.stat().st_size
        rewrite_in_place(app.launcher, new_bytes)
        expected = jars[1]
    digest = md5_text(expected.read_bytes())
    result = launch_ok(app)
    assert REMEMBERED not in result.stderr
    assert f"Hashing = '{digest}' !!!" in result.stderr
    assert returned_path(result) == str(app.path_for(digest))
    assert app.path_for(digest).read_bytes() == expected.read_bytes()
    # The new memo counts for the new file.
    again = launch_ok(app)
    assert f"{REMEMBERED}'{digest}'" in again.stderr


def foreign_owner(path):
    os.chown(path, 54321, 54321, follow_symlinks=False)


@pytest.mark.parametrize("plant", ["group may write", "others may write", "another user's",
                                   "a link", "damaged", "too long"])
def test_a_planted_or_damaged_memo_is_not_trusted(app, tmp_path, jars, plant):
    if plant == "another user's" and os.geteuid() != 0:
        pytest.skip("giving a file to another user needs root")
    right = md5_text(jars[0].read_bytes())
    launch_ok(app)
    memo = memo_of(tmp_path, app)
    # A memo that would be taken as it stands, only with the other version's digest: were it
    # trusted, the launch would name (and run) the other version's cache file.
    wrong = md5_text(jars[1].read_bytes())
    text = memo.read_text().replace(right, wrong)
    memo.unlink()
    if plant == "a link":
        target = tmp_path / "elsewhere.memo"
        target.write_text(text)
        memo.symlink_to(target)
    elif plant == "damaged":
        memo.write_text(text[:-7])
    elif plant == "too long":
        memo.write_text(text + "x" * 600)
    else:
        memo.write_text(text)
        if plant == "group may write":
            memo.chmod(0o664)
        elif plant == "others may write":
            memo.chmod(0o646)
        else:
            foreign_owner(memo)
    result = launch_ok(app)
    assert REMEMBERED not in result.stderr
    assert f"Hashing = '{right}' !!!" in result.stderr
    assert returned_path(result) == str(app.path_for(right))
    # A memo of its own replaced what was there (our folder: we may), so the next start is warm.
    assert not memo.is_symlink() and memo.read_text().endswith(f" {right}\n")
    assert f"{REMEMBERED}'{right}'" in launch_ok(app).stderr


def test_a_launcher_with_md5_sum_keeps_no_memo(tmp_path, jars):
    app = LinuxApp(tmp_path, jars[0])
    launch_ok(app)
    launch_ok(app)
    assert not memo_of(tmp_path, app).exists()


def test_without_trace_the_cold_start_writes_the_whole_payload(app, tmp_path, jars):
    # MD5-SUM names the file, nothing shows the payload's digest: the payload is copied, unhashed.
    named = LinuxApp(tmp_path / "named", jars[1])
    digest = md5_text(jars[1].read_bytes())
    env = named.env()
    del env["TRACE"], env["_JAVA_LAUNCHER_DEBUG"]
    result = named.launch(env=env)
    assert result.returncode == 0, result
    assert named.path_for(digest).read_bytes() == jars[1].read_bytes()
    assert stat.S_IMODE(named.path_for(digest).stat().st_mode) == 0o644
