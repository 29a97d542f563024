"""The runtime's AOT cache on Java 25 and later through the real Linux launcher packed with
--class-data-archive: the first launch records the training, a detached background process of the
runtime's own java makes the cache after the application has ended, later launches map it; the
application's output and status never change, and a cache the runtime rejects is remade."""
import os
import time

import pytest

from conftest import build_jar, java_runtimes, run, trusted_runtime_view
from test_class_data_archive import HELLO, ArchiveApp, crash_on_damaged

# The VM names the source of every class it loads; an AOT cache is its "shared objects file".
FROM_CACHE = "t.Hello source: shared objects file"


# Java 25 and later: a JDK under /usr/lib/jvm or the runtime the set-up unpacks beside Debian 12.
AOT_JDKS = java_runtimes(25)
pytestmark = pytest.mark.skipif(not AOT_JDKS, reason="no Java 25 or later runtime (run "
                                "scripts/setup-machine.sh)")
by_aot_jdk = pytest.mark.parametrize("jdk", AOT_JDKS, ids=[h.name for h in AOT_JDKS])


@pytest.fixture(scope="module")
def hello_jar(tmp_path_factory):
    return build_jar(tmp_path_factory.mktemp("jar"), HELLO, "hello.jar")


def caches(app):
    return [app.folder / name for name in app.files(".aot")]


def wait_for_cache(app, timeout=180):
    """The background process makes the cache after the launch has ended: polls for it, and for
    the writer's lock to be let go (the process ends after it has moved the cache into place)."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = caches(app)
        if found and not app.files(".tmp"):
            return found
        time.sleep(0.25)
    pytest.fail(f"no AOT cache after {timeout} s: {app.files()}")


def assert_whole_cache(app):
    (cache,) = wait_for_cache(app)
    assert cache.stat().st_size == int(cache.name.split(".")[-2])
    assert cache.stat().st_uid == os.geteuid()
    assert not cache.is_symlink()
    assert app.files(".jsa") == [] and app.files(".tmp") == [], app.files()
    return cache


def assert_falls_back_to_the_dynamic_archive(app):
    fallback = app.launch("x", trace=True)
    assert fallback.returncode == 0 and fallback.stdout.endswith("hello x\n"), fallback
    assert "the dynamic archive instead" in fallback.stderr, fallback
    assert "-XX:ArchiveClassesAtExit=" in fallback.stderr and "AOTMode" not in fallback.stderr
    assert len(app.files(".jsa")) == 1 and caches(app) == []
    warm = app.launch("y", trace=True)
    assert warm.returncode == 0 and "-XX:SharedArchiveFile=" in warm.stderr, warm


def loads_from_cache(app):
    result = run([app.launcher], env=app.env(JAVA_TOOL_OPTIONS="-Xlog:class+load=info"))
    assert result.returncode == 0, result
    return FROM_CACHE in result.stdout


@by_aot_jdk
@pytest.mark.parametrize("args, code", [(["x"], 0), (["5"], 5)], ids=["returns", "system-exit"])
def test_the_first_launch_records_and_the_cache_made_afterwards_serves_later_ones(
        tmp_path, hello_jar, jdk, args, code):
    app = ArchiveApp(tmp_path, hello_jar, jdk)
    plain = ArchiveApp(tmp_path / "plain", hello_jar, jdk)
    plain.repack(hello_jar, setting=False)
    without = plain.launch(*args)
    expected = (code, without.stdout.replace(str(plain.dir), str(app.dir)), without.stderr)

    first = app.launch(*args)
    assert (first.returncode, first.stdout, first.stderr) == expected
    cache = assert_whole_cache(app)
    warm = app.launch(*args, trace=True)
    assert warm.returncode == code, warm
    assert warm.stdout == expected[1]
    assert f"Class-data archive: using {cache}" in warm.stderr
    assert f"Add Option  -XX:AOTCache={cache}" in warm.stderr
    assert "AOTMode=record" not in warm.stderr
    assert loads_from_cache(app)
    assert caches(app) == [cache]


@by_aot_jdk
def test_the_recording_launch_waits_for_nothing_and_names_its_steps(tmp_path, hello_jar, jdk):
    app = ArchiveApp(tmp_path, hello_jar, jdk)
    first = app.launch("x", trace=True)
    assert first.returncode == 0 and first.stdout.endswith("hello x\n"), first
    assert "-XX:AOTMode=record" in first.stderr and "-XX:AOTConfiguration=" in first.stderr
    assert "Class-data archive: the VM records its training in " in first.stderr
    assert "Class-data archive: making the AOT cache " in first.stderr
    assert "AOTConfiguration recorded" not in first.stdout + first.stderr
    # The launch has ended before the cache exists: the background process makes it afterwards
    # (run() returned, so it also holds none of the launch's output pipes).
    assert_whole_cache(app)


@by_aot_jdk
@pytest.mark.parametrize("damage", ["garbage", "truncated"])
def test_a_cache_the_runtime_rejects_costs_one_launch_and_is_made_again(tmp_path, hello_jar, jdk,
                                                                        damage):
    app = ArchiveApp(tmp_path, hello_jar, jdk)
    assert app.launch().returncode == 0
    cache = assert_whole_cache(app)
    data = cache.read_bytes()
    cache.chmod(0o600)
    # Same size, nothing the VM recognises: it maps nothing; or half of it: not the size its name
    # states, removed before any VM sees it.
    cache.write_bytes(os.urandom(len(data)) if damage == "garbage" else data[: len(data) // 2])

    damaged = app.launch("x", trace=True)
    assert damaged.returncode == 0, damaged
    assert damaged.stdout.endswith("hello x\n"), damaged
    shown = damaged.stdout.replace(str(app.launcher), "")
    assert "aot" not in shown.lower() and "warning" not in shown, damaged
    if damage == "garbage":
        # The VM ran sharing nothing at all: the launcher takes the cache away.
        assert f"Class-data archive: removing {cache}, the runtime did not map it" in damaged.stderr
        assert caches(app) == []
        damaged = app.launch("y", trace=True)
        assert damaged.returncode == 0 and damaged.stdout.endswith("hello y\n"), damaged
    # A new training recorded, the cache made again in the background.
    assert "-XX:AOTMode=record" in damaged.stderr, damaged
    assert_whole_cache(app)
    again = app.launch("z")
    assert (again.returncode, again.stdout.endswith("hello z\n"), again.stderr) == (0, True, "")
    assert loads_from_cache(app)
    if damage == "garbage":
        # Rejected a second time: no more training runs for this version, the dynamic archive.
        (cache,) = caches(app)
        size = cache.stat().st_size
        cache.chmod(0o600)
        cache.write_bytes(os.urandom(size))
        assert app.launch().returncode == 0
        assert caches(app) == [] and app.files(".dynamic"), app.files()
        assert_falls_back_to_the_dynamic_archive(app)


@by_aot_jdk
def test_a_new_version_gets_a_new_cache_and_the_old_one_goes(tmp_path, hello_jar, jdk):
    app = ArchiveApp(tmp_path, hello_jar, jdk)
    assert app.launch().returncode == 0
    old = assert_whole_cache(app)
    new_sources = {k: v.replace('"hello "', '"version 2 "') for k, v in HELLO.items()}
    app.repack(build_jar(tmp_path, new_sources, "v2.jar"))
    result = app.launch("x")
    assert result.returncode == 0 and result.stdout.endswith("version 2 x\n"), result
    new = assert_whole_cache(app)
    assert new.name != old.name and not old.exists()
    assert loads_from_cache(app)


@by_aot_jdk
def test_a_dynamic_archive_of_the_same_stem_is_not_kept_beside_the_cache(tmp_path, hello_jar, jdk):
    """A launcher that made a dynamic archive for this runtime before: its archive goes, since the
    runtime now gets the cache."""
    app = ArchiveApp(tmp_path, hello_jar, jdk)
    assert app.launch().returncode == 0
    cache = assert_whole_cache(app)
    stale = app.folder / (cache.name.rsplit(".", 2)[0] + ".4096.jsa")
    stale.write_bytes(b"\0" * 4096)
    stale.chmod(0o400)
    result = app.launch("x", trace=True)
    assert result.returncode == 0, result
    assert f"Class-data archive: using {cache}" in result.stderr
    assert not stale.exists()


@by_aot_jdk
def test_a_cache_that_crashes_the_vm_crashes_one_launch_only(tmp_path, hello_jar, jdk):
    """A cache of the right size damaged inside: HotSpot 25 maps it and crashes. The launch that
    mapped it leaves its mark, so the next one records a new training instead of crashing too."""
    app = ArchiveApp(tmp_path, hello_jar, jdk)
    assert app.launch().returncode == 0
    cache = assert_whole_cache(app)
    work = crash_on_damaged(app, cache, tmp_path)
    after = run([app.launcher, "y"], env=app.env(trace=True), cwd=work)
    assert after.returncode == 0 and after.stdout.endswith("hello y\n"), after
    assert f"Class-data archive: removing {cache}, a launch that mapped it did not come back" \
        in after.stderr, after
    assert "-XX:AOTMode=record" in after.stderr
    assert_whole_cache(app)
    assert app.files(".mapped") == []
    assert loads_from_cache(app)


@by_aot_jdk
def test_a_cache_that_cannot_be_made_leaves_the_version_on_the_dynamic_archive(tmp_path,
                                                                              hello_jar, jdk):
    """A runtime whose java cannot make the cache: one training launch, then the dynamic archive
    rather than a training run at every launch."""
    home = trusted_runtime_view(jdk, tmp_path / "failing-java-jre")
    (home / "bin").unlink()
    (home / "bin").mkdir()
    failing = home / "bin" / "java"
    failing.write_text("#!/bin/sh\nexit 1\n")
    failing.chmod(0o755)
    app = ArchiveApp(tmp_path, hello_jar, home)
    first = app.launch("x", trace=True)
    assert first.returncode == 0 and "-XX:AOTMode=record" in first.stderr, first
    deadline = time.monotonic() + 60
    while not app.files(".dynamic") and time.monotonic() < deadline:
        time.sleep(0.1)
    assert app.files(".tmp") == [] or app.files(".dynamic"), app.files()
    assert caches(app) == []
    assert_falls_back_to_the_dynamic_archive(app)
