"""The class cache through the real Linux launcher and JDK: the cache file per archive version,
its clean-up, and the checks that keep a planted, damaged or half-written file from running."""
import os
import stat
import subprocess
from pathlib import Path

import pytest

from cache_support import DIGEST_ALPHABET, HELLO_SOURCES, LinuxApp, cache_files, md5_text, returned_path
from conftest import PACKER, build_jar, clean_env, run

HELLO = "hello from the cache\n"


@pytest.fixture(scope="module")
def jars(tmp_path_factory):
    """Two versions of the same application."""
    folder = tmp_path_factory.mktemp("jars")
    first = build_jar(folder, HELLO_SOURCES, "v1.jar")
    second_sources = {k: v.replace("hello from the cache", "hello from the cache\\nversion 2")
                      for k, v in HELLO_SOURCES.items()}
    second = build_jar(folder, second_sources, "v2.jar")
    return first, second


@pytest.fixture
def app(tmp_path, jars):
    return LinuxApp(tmp_path, jars[0])


def test_first_launch_writes_the_payload_and_the_second_writes_nothing(app):
    payload = app.jar.read_bytes()
    digest = md5_text(payload)
    first = app.launch()
    assert first.returncode == 0, first
    assert first.stdout.endswith(HELLO)
    cache_file = app.path_for(digest)
    assert returned_path(first) == str(cache_file)
    # The VM is given the checked file by its own path.
    assert f"-Djava.class.path={cache_file}\n" in first.stderr
    assert cache_file.read_bytes() == payload
    assert len(digest) == 32 and set(digest) <= DIGEST_ALPHABET
    assert f"Hashing = '{digest}' !!!" in first.stderr
    assert "Delete file" not in first.stderr
    before = cache_file.stat()

    second = app.launch()
    assert second.returncode == 0, second
    # The packer gave the launcher the jar's digest as MD5-SUM: nothing is hashed or read.
    assert f"MD5 Resource File: {cache_file}" in second.stderr
    assert "SaveCache writing" not in second.stderr and "Hashing" not in second.stderr
    assert f"SaveCache: {cache_file} is trusted, not read" in second.stderr
    after = cache_file.stat()
    assert (after.st_mtime_ns, after.st_ino) == (before.st_mtime_ns, before.st_ino)
    assert cache_files(app.app_data) == [cache_file.name]


def test_shared_folders_let_every_user_create_files_but_not_replace_others(app):
    assert app.launch().returncode == 0
    for folder in (app.folder.parent, app.folder):
        mode = folder.stat().st_mode
        assert stat.S_IMODE(mode) == 0o1777, oct(mode)
    (cache_file,) = app.folder.iterdir()
    assert stat.S_IMODE(cache_file.stat().st_mode) == 0o644


def test_new_version_deletes_only_this_launchers_old_files(app, jars):
    assert app.launch().returncode == 0
    old = app.path_for(md5_text(jars[0].read_bytes()))
    neighbours = ["AppTool.1234.dat", "App.log", "app.0123456789abcdef0123456789abcdef.DAT",
                  "App.notes.txt"]
    for name in neighbours:
        (app.folder / name).write_bytes(b"x")

    app.repack(jar=jars[1])
    result = app.launch()
    assert result.returncode == 0, result
    assert "version 2" in result.stdout
    new = app.path_for(md5_text(jars[1].read_bytes()))
    assert new.read_bytes() == jars[1].read_bytes()
    assert not old.exists()
    assert f"Delete file     is '{old}'" in result.stderr
    assert f"Exclude pattern is '{new}'" in result.stderr
    # App's own file in another case goes too; AppTool's file and unrelated files stay.
    assert cache_files(app.app_data) == sorted(["AppTool.1234.dat", "App.log", "App.notes.txt",
                                                new.name])


@pytest.mark.parametrize("md5_sum", ["00112233445566778899AABBCCDDEEFF",
                                     "00112233445566778899aabbccddeeff"])
def test_md5_sum_names_the_file_and_the_digest_is_computed_all_the_same(app, md5_sum):
    app.repack(["--md5-sum", md5_sum])
    result = app.launch()
    assert result.returncode == 0, result
    assert f"MD5 Resource = {md5_sum}" in result.stderr
    assert f"Hashing = '{md5_text(app.jar.read_bytes())}' !!!" in result.stderr
    assert cache_files(app.app_data) == [f"App.{md5_sum}.dat"]
    assert app.path_for(md5_sum).read_bytes() == app.jar.read_bytes()


@pytest.mark.parametrize("text, why", [("2.1/stable", "it holds a path separator"),
                                       ("ver..sion", "it holds \"..\""),
                                       ("xyz:stream", "it holds a drive or stream mark (:)"),
                                       ("tab\tbetween", "it holds a control character")])
def test_md5_sum_that_leaves_the_folder_ends_the_launch(app, tmp_path, text, why):
    """The packer refuses such a text; a launcher that carries one all the same (edited by hand)
    writes nothing where the text leads, and ends as without a digest."""
    placeholder = "Q" * len(text)
    app.repack(["--md5-sum", placeholder])
    image = app.launcher.read_bytes()
    assert image.count(placeholder.encode()) == 1
    app.launcher.write_bytes(image.replace(placeholder.encode(), text.encode()))
    # Where a link at the first part of the name would have sent the payload.
    app.folder.mkdir(parents=True, exist_ok=True)
    victim = tmp_path / "docs"
    victim.mkdir()
    (app.folder / f"App.{text.split('/')[0]}").symlink_to(victim)
    result = app.launch()
    assert result.returncode == 1, result
    assert f"The MD5-SUM text cannot name the cache file: {why}\n" in result.stderr, result
    assert "Could not save cache.\n" in result.stderr, result
    assert list(victim.iterdir()) == []
    assert [p.name for p in app.folder.iterdir()] == [f"App.{text.split('/')[0]}"]


def test_a_killed_writers_temporary_goes_even_where_the_folder_looks_unchanged(app):
    """The temporary file of a write that was killed may be older than the cache file that
    another launch placed later: the folder then looks unchanged since the file was placed."""
    assert app.launch().returncode == 0
    ended = subprocess.Popen(["true"])
    ended.wait()
    temporary = app.folder / f"~{ended.pid}-1-0.tmp"
    temporary.write_bytes(b"half a jar" * 1000)
    cache_file = app.path_for(md5_text(app.jar.read_bytes()))
    os.chmod(cache_file, stat.S_IMODE(cache_file.stat().st_mode))  # placed after the write died
    result = app.launch()
    assert result.returncode == 0, result
    assert not temporary.exists(), result
    assert f"Removed the temporary file '{temporary}' of ended process {ended.pid}\n" \
        in result.stderr, result


def test_md5_sum_only_uses_the_file_an_installer_put_there(app):
    app.repack(["--md5-sum", "INSTALLED"], with_jar=False)
    missing = app.launch()
    assert missing.returncode == 1
    assert "Unable to load CLASSES Resource #1000 (Resource not found)\n" in missing.stderr
    assert "Could not save cache.\n" in missing.stderr

    app.path_for("INSTALLED").write_bytes(app.jar.read_bytes())
    result = app.launch()
    assert result.returncode == 0, result
    assert result.stdout.endswith(HELLO)
    assert f"MD5 Resource File: {app.path_for('INSTALLED')}" in result.stderr
    assert "Unable to load CLASSES Resource" not in result.stderr


@pytest.mark.parametrize("planted", ["wrong content", "truncated", "payload plus a byte"])
@pytest.mark.parametrize("md5_sum", [None, "FEEDFACE"])
def test_a_planted_or_damaged_file_never_runs(app, tmp_path, planted, md5_sum):
    if md5_sum:
        app.repack(["--md5-sum", md5_sum])
    payload = app.jar.read_bytes()
    evil_sources = {k: v.replace("hello from the cache", "planted code ran")
                    for k, v in HELLO_SOURCES.items()}
    content = {"wrong content": build_jar(tmp_path, evil_sources, "evil.jar").read_bytes(),
               "truncated": payload[:len(payload) // 2],
               "payload plus a byte": payload + b"\0"}[planted]
    target = app.path_for(md5_sum or md5_text(payload))
    app.folder.mkdir(parents=True)
    target.write_bytes(content)
    result = app.launch()
    assert result.returncode == 0, result
    assert "planted code ran" not in result.stdout
    assert result.stdout.endswith(HELLO)
    assert target.read_bytes() == payload


def test_what_cannot_be_replaced_sends_the_launch_to_the_per_user_folder(app, tmp_path):
    target = app.path_for(md5_text(app.jar.read_bytes()))
    target.mkdir(parents=True)  # something under the name that no one can replace with a file
    result = app.launch()
    assert result.returncode == 0, result
    assert result.stdout.endswith(HELLO)
    assert f"Cache file {target} cannot be read to check it and cannot be replaced\n" in result.stderr
    personal = tmp_path / "user-cache" / ".corvane" / "cache"
    assert f"using the per-user cache folder {personal}" in result.stderr
    assert returned_path(result) == str(personal / target.name)
    assert (personal / target.name).read_bytes() == app.jar.read_bytes()
    assert stat.S_IMODE(personal.stat().st_mode) == 0o700
    assert cache_files(app.app_data) == [target.name]

    # The next launch finds its copy there without hashing the payload again.
    app.repack(["--md5-sum", md5_text(app.jar.read_bytes())])
    again = app.launch()
    assert again.returncode == 0, again
    assert "Hashing class buffer" not in again.stderr
    assert returned_path(again) == str(personal / target.name)


def test_simultaneous_first_launches_all_run_the_whole_file(app):
    launches = [app.start() for _ in range(16)]
    results = [(p.wait(timeout=120), p.stdout.read().decode(), p.stderr.read().decode())
               for p in launches]
    for code, out, err in results:
        assert code == 0, err
        assert out.endswith(HELLO)
    assert cache_files(app.app_data) == [app.path_for(md5_text(app.jar.read_bytes())).name]
    assert app.path_for(md5_text(app.jar.read_bytes())).read_bytes() == app.jar.read_bytes()


def test_simultaneous_first_launches_under_load(app, jars, busy_cpu):
    """Rounds of sixteen first launches of a new version at once on a busy machine: every one
    runs the whole archive."""
    for round_number in range(3):
        jar = jars[(round_number + 1) % 2]
        app.repack(jar=jar)
        launches = [app.start() for _ in range(16)]
        results = [(p.wait(timeout=300), p.stdout.read().decode(), p.stderr.read().decode())
                   for p in launches]
        for code, out, err in results:
            assert code == 0 and "NoClassDefFoundError" not in err, (round_number, err)
        assert app.path_for(md5_text(jar.read_bytes())).read_bytes() == jar.read_bytes()


def test_safe_delete_leaves_the_file_when_the_vm_ends(app):
    result = app.launch("3")
    assert result.returncode == 3, result
    assert "SafeDelete ignored!!!!" in result.stderr
    assert "SafeDelete returned 0" in result.stderr
    assert app.path_for(md5_text(app.jar.read_bytes())).read_bytes() == app.jar.read_bytes()


def deep_root(tmp_path, app_data_length):
    """A machine root whose <root>/var/tmp is app_data_length bytes long (Linux allows it)."""
    base = tmp_path / "r"
    filler = app_data_length - len(str(base)) - len("/var/tmp") - 1
    root = base / ("d" * 100) / ("e" * (filler - 101))
    root.mkdir(parents=True)
    assert len(str(root / "var" / "tmp")) == app_data_length
    return root


@pytest.mark.parametrize("app_data_length, message", [
    # the folder fits, the file name does not
    (259 - len("/.corvane/cache/App.") - 32 - len(".dat") + 1, "Cache file path too long"),
    # the folder with its cache level does not fit
    (259 - len("/.corvane/cache") + 1, "Cache folder path too long"),
])
def test_paths_that_do_not_fit_end_the_cache_step_cleanly(tmp_path, jars, app_data_length, message):
    app = LinuxApp(tmp_path, jars[0])
    app.root = deep_root(tmp_path, app_data_length)
    result = app.launch()
    assert result.returncode == 1, result
    assert message in result.stderr
    assert "Could not save cache.\n" in result.stderr


def test_a_path_that_just_fits_is_used(tmp_path, jars):
    app = LinuxApp(tmp_path, jars[0])
    app.root = deep_root(tmp_path, 259 - len("/.corvane/cache/App.") - 32 - len(".dat"))
    result = app.launch()
    assert result.returncode == 0, result
    assert len(returned_path(result)) == 259


def test_no_app_data_folder_ends_the_process(app):
    app.root.rmdir()
    app.root.write_text("not a folder")
    result = app.launch()
    assert result.returncode == 1, result
    assert "Warning: Could not find AppData folder" in result.stderr
    assert "Could not save cache." not in result.stderr


@pytest.mark.parametrize("options, listed", [
    ([], None),  # the jar's digest
    (["--md5-sum", "Release 2"], "9 Release\\x202"),
    (["--no-md5-sum"], ""),
], ids=["default", "own text", "none"])
def test_the_packer_names_the_cache_file_up_front(app, options, listed):
    app.repack(options)
    result = run([PACKER, app.launcher, "--list"])
    assert result.returncode == 0, result
    lines = [l for l in result.stdout.splitlines() if l.startswith("MD5-SUM ")]
    if listed is None:
        listed = f"32 {md5_text(app.jar.read_bytes())}"
    assert lines == ([f"MD5-SUM 6000 1033 {listed}"] if listed else [])
    assert app.launch().returncode == 0  # cold
    warm = app.launch()
    assert warm.returncode == 0 and warm.stdout.endswith(HELLO), warm
    # No warm start hashes the jar: without MD5-SUM the digest of the first start is remembered.
    assert "Hashing class buffer" not in warm.stderr
    assert ("Digest of this executable's payload remembered" in warm.stderr) == (listed == "")
