"""The class-data archive through the real Linux launcher and the machine's JDKs: the VM writes it
on the first launch and maps it on later ones, in a folder of the user's own; missing, stale,
damaged or foreign archives never fail a launch nor show on its output."""
import os
import stat
import subprocess
from pathlib import Path

import pytest

from conftest import (LINUX_LAUNCHER, PACKER, build_jar, clean_env, java_tool, jdk_homes,
                      launcher_for, pack, private_runtime, run, trusted_runtime_view)
from class_data_archive_cases import LINUX, SHARES_NO_CLASSES, TOO_OLD, no_archive_cases
from launch_support import TEST_PROGRAMS

HELLO = {
    "t/Hello.java": """package t;
public class Hello {
    public static void main(String[] a) {
        System.out.println("hello " + String.join(" ", a));
        if (a.length > 0 && a[0].matches("[0-9]+")) System.exit(Integer.parseInt(a[0]));
    }
}
""",
}
# The VM names the source of every class it loads; "(top)" is the dynamic archive.
FROM_ARCHIVE = "t.Hello source: shared objects file (top)"


def release_version(home):
    for line in (home / "release").read_text().splitlines():
        if line.startswith("JAVA_VERSION="):
            return line.split("=", 1)[1].strip('"')
    return ""


def feature_of(home):
    version = release_version(home) if (home / "release").exists() else ""
    head = version.split(".")[0].split("-")[0]
    return int(head) if head.isdigit() else 0


def archive_jdks():
    """The machine's JDKs that get a dynamic archive: 13 to 24 (later ones get the AOT cache,
    test_aot_cache.py)."""
    return [home for home in jdk_homes() if 13 <= feature_of(home) < 25]


JDKS = archive_jdks()
by_jdk = pytest.mark.parametrize("jdk", JDKS, ids=[h.name for h in JDKS])


@pytest.fixture(scope="module")
def hello_jar(tmp_path_factory):
    return build_jar(tmp_path_factory.mktemp("jar"), HELLO, "hello.jar")


def runtime_home(jdk):
    """A machine JDK as a private runtime that passes the launcher's trust check; a runtime this
    module made itself as it is."""
    return private_runtime(jdk) if Path(jdk).resolve().parent == Path("/usr/lib/jvm") else jdk


class ArchiveApp:
    """A launcher copy <dir>/bin/<name> packed with --class-data-archive, its private runtime
    <dir>/jre, a machine root and a user cache folder (XDG_CACHE_HOME) of its own."""

    def __init__(self, tmp_path, jar, jdk, name="Hello", main_class="t.Hello", options=()):
        self.dir = tmp_path / name
        (self.dir / "bin").mkdir(parents=True)
        self.jre = self.dir / "jre"
        os.symlink(runtime_home(jdk), self.jre)
        self.feature = feature_of(jdk)
        self.launcher = self.dir / "bin" / name
        self.root = tmp_path / "sysroot"
        self.root.mkdir(exist_ok=True)
        self.user_cache = tmp_path / "user-cache"
        self.main_class = main_class
        self.repack(jar, options)

    def repack(self, jar, options=(), setting=True):
        """jar None: a class-path-only launcher (--no-jar), whose options name its class path."""
        if self.launcher.exists():
            self.launcher.unlink()
        pack(launcher_for(self.jre), self.launcher, "--main-class", self.main_class,
             *(["--jar", jar] if jar else ["--no-jar"]),
             *(["--class-data-archive"] if setting else []), *options)

    def use_runtime(self, jdk):
        self.jre.unlink()
        os.symlink(runtime_home(jdk), self.jre)
        self.feature = feature_of(jdk)

    @property
    def folder(self):
        return self.user_cache / ".corvane" / "class-data"

    def files(self, suffix=""):
        if not self.folder.is_dir():
            return []
        return sorted(p.name for p in self.folder.iterdir() if p.name.endswith(suffix))

    def archives(self):
        return [self.folder / name for name in self.files(".jsa")]

    def env(self, trace=False, **extra):
        env = clean_env(WENDMOOR_SYSROOT=self.root, XDG_CACHE_HOME=self.user_cache, **extra)
        if "ASAN_OPTIONS" in env and self.feature >= 25:
            # HotSpot 25 copies symbols into a new archive with reads past their allocation; the
            # sanitizer's memcpy checks in the launcher's process would take that for ours.
            env["ASAN_OPTIONS"] += ":replace_intrin=0"
        if trace:
            env["TRACE"] = "1"
        return env

    def launch(self, *args, trace=False, env=None):
        return run([self.launcher, *args], env=env or self.env(trace))

    def start(self, *args):
        return subprocess.Popen([str(self.launcher), *args], env=self.env(trace=True),
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def loads_from_archive(self, *args):
        """Launches with the VM's class loading log; True when the main class came from the
        dynamic archive."""
        result = run([self.launcher, *args],
                     env=self.env(JAVA_TOOL_OPTIONS="-Xlog:class+load=info"))
        assert result.returncode in (0, *[int(a) for a in args if a.isdigit()]), result
        return FROM_ARCHIVE in result.stdout


def assert_quiet(app, result, expected_stdout_tail):
    """The application's own output and nothing of the archive."""
    assert result.stdout.endswith(expected_stdout_tail), result
    shown = result.stdout.replace(str(app.launcher), "") + result.stderr
    for word in ("cds", "archive", "Archive", "CDS", "warning"):
        assert word not in shown, result


def assert_whole_archive(app):
    (archive,) = app.archives()
    size = int(archive.name.split(".")[-2])
    assert archive.stat().st_size == size
    assert archive.stat().st_uid == os.geteuid()
    assert app.files(".tmp") == []
    return archive


@by_jdk
def test_first_launch_writes_the_archive_and_later_launches_map_it(tmp_path, hello_jar, jdk):
    app = ArchiveApp(tmp_path, hello_jar, jdk)
    plain = tmp_path / "plain"
    (plain / "bin").mkdir(parents=True)
    os.symlink(runtime_home(jdk), plain / "jre")
    pack(LINUX_LAUNCHER, plain / "bin" / "Hello", "--main-class", "t.Hello", "--jar", hello_jar)
    without = run([plain / "bin" / "Hello", "x"], env=app.env())
    without.stdout = without.stdout.replace(str(plain), str(app.dir))

    first = app.launch("x")
    assert (first.returncode, first.stdout, first.stderr) == (0, without.stdout, without.stderr)
    archive = assert_whole_archive(app)
    for folder in (app.folder.parent, app.folder):
        assert stat.S_IMODE(folder.stat().st_mode) == 0o700, folder

    warm = app.launch("x")
    assert (warm.returncode, warm.stdout, warm.stderr) == (0, without.stdout, without.stderr)
    assert assert_whole_archive(app) == archive
    assert app.loads_from_archive()

    traced = app.launch(trace=True)
    assert f"Class-data archive: using {archive}" in traced.stderr
    assert f"Add Option  -XX:SharedArchiveFile={archive}" in traced.stderr


def test_a_class_path_only_launcher_gets_its_archive_too(tmp_path, hello_jar):
    app = ArchiveApp(tmp_path, None, jdk_homes()[0], options=["--class-path", "#../lib/*"])
    (app.dir / "lib").mkdir()
    (app.dir / "lib" / "hello.jar").write_bytes(hello_jar.read_bytes())
    first = app.launch("x", trace=True)
    assert first.returncode == 0 and first.stdout.endswith("hello x\n"), first
    assert "Class-data archive: the VM writes " in first.stderr, first
    archive = assert_whole_archive(app)
    assert archive.name.startswith("Hello.classpath."), archive
    assert app.loads_from_archive()


def test_a_launcher_packed_without_the_setting_makes_no_archive(tmp_path, hello_jar):
    app = ArchiveApp(tmp_path, hello_jar, jdk_homes()[0])
    app.repack(hello_jar, setting=False)
    result = app.launch(trace=True)
    assert result.returncode == 0, result
    assert "Class-data" not in result.stderr and "-XX:" not in result.stderr
    assert not app.user_cache.exists()


def fake_runtime(tmp_path, jdk, release_text):
    """A runtime that is the given JDK in all but its release file (None: no release file)."""
    home = trusted_runtime_view(jdk, tmp_path / "fake-jre")
    (home / "release").unlink()
    if release_text is not None:
        (home / "release").write_text(release_text)
    return home


TOO_OLD_CASES = no_archive_cases(LINUX, TOO_OLD)


@pytest.mark.parametrize("case", TOO_OLD_CASES, ids=list(TOO_OLD_CASES))
def test_runtimes_before_13_get_no_archive(tmp_path, hello_jar, case):
    release = TOO_OLD_CASES[case].release
    release_text = None if release is None else f'JAVA_VERSION="{release}"\n'
    shown = f"'{release or ''}'"
    runtime = fake_runtime(tmp_path, jdk_homes()[0], release_text)
    app = ArchiveApp(tmp_path, hello_jar, runtime)
    result = app.launch(trace=True)
    assert result.returncode == 0, result
    assert f"Class-data archive: none for runtime version {shown}" in result.stderr
    assert "-XX:" not in result.stderr
    assert app.files() == []


def test_a_runtime_of_13_gets_an_archive(tmp_path, hello_jar):
    """Dynamic archives came with Java 13: a runtime whose release file says 13 is asked for one
    (the VM that runs is the JDK's own, which can write it)."""
    runtime = fake_runtime(tmp_path, jdk_homes()[0], 'JAVA_VERSION="13.0.2"\n')
    app = ArchiveApp(tmp_path, hello_jar, runtime)
    result = app.launch("x", trace=True)
    assert result.returncode == 0, result
    assert "-XX:ArchiveClassesAtExit=" in result.stderr, result
    assert_whole_archive(app)


def test_a_class_path_jar_touched_since_gets_a_new_archive(tmp_path, hello_jar):
    """The VM maps an archive only with every class path jar of the same size and time: a jar
    touched since (same bytes, same size) needs a new archive, and the old one goes."""
    app = ArchiveApp(tmp_path, hello_jar, jdk_homes()[0],
                     options=["--class-path", "#../lib/extra.jar"])
    extra = app.dir / "lib" / "extra.jar"
    extra.parent.mkdir()
    extra.write_bytes(hello_jar.read_bytes())
    assert app.launch().returncode == 0
    old = assert_whole_archive(app)

    later = extra.stat().st_mtime + 120
    os.utime(extra, (later, later))
    result = app.launch("x")
    assert result.returncode == 0, result
    assert_quiet(app, result, "hello x\n")
    new = assert_whole_archive(app)
    assert new.name != old.name and not old.exists()
    assert app.loads_from_archive()


def runtime_without_base_archive(tmp_path, jdk):
    """The JDK as a jlink image without --generate-cds-archive has it: no lib/server/classes.jsa."""
    home = trusted_runtime_view(jdk, tmp_path / "no-base-jre")
    for archive in (home / "lib" / "server").glob("*.jsa"):
        archive.unlink()
    return home


SHARES_NO_CLASSES_CASES = no_archive_cases(LINUX, SHARES_NO_CLASSES)


@pytest.mark.parametrize("case", SHARES_NO_CLASSES_CASES, ids=list(SHARES_NO_CLASSES_CASES))
def test_a_runtime_that_shares_no_classes_gets_no_archive(tmp_path, hello_jar, case):
    """HotSpot 17 refuses to start when asked to write a dynamic archive without its base
    archive: a launch there runs as without the setting."""
    case = SHARES_NO_CLASSES_CASES[case]
    jdk = jdk_homes()[0]  # its own release file names a version that gets an archive
    runtime = jdk if case.base_archive else runtime_without_base_archive(tmp_path, jdk)
    app = ArchiveApp(tmp_path, hello_jar, runtime, options=case.vm_options)
    env = app.env(trace=True)
    if case.java_tool_options is not None:
        env["JAVA_TOOL_OPTIONS"] = case.java_tool_options
    for _ in range(2):
        result = app.launch("x", env=env)
        assert result.returncode == 0, result
        assert result.stdout.endswith("hello x\n")
        assert "Class-data archive: none, the runtime shares no classes of its own" in result.stderr
        assert "-XX:ArchiveClassesAtExit" not in result.stderr
    assert app.files() == []


@by_jdk
@pytest.mark.parametrize("main_class, args, code, stdout_tail", [
    ("t.Hello", ["3"], 3, "hello 3\n"),
    ("t.Returns", [], 0, "main returned normally\n"),
    ("t.Throws", [], 1, ""),
], ids=["system-exit", "returns", "throws"])
def test_exit_codes_are_the_same_with_the_archive(tmp_path, jdk, main_class, args, code,
                                                   stdout_tail):
    jar = build_jar(tmp_path, {**HELLO, **TEST_PROGRAMS}, "programs.jar")
    app = ArchiveApp(tmp_path, jar, jdk, main_class=main_class)
    for launch in ("first", "warm"):
        result = app.launch(*args)
        assert result.returncode == code, (launch, result)
        assert result.stdout.endswith(stdout_tail), (launch, result)
        if code == 1:
            assert "IllegalStateException: boom" in result.stderr
        # The archive is written while the VM ends, through System.exit's hook too.
        assert_whole_archive(app)


@pytest.fixture
def small_user_cache(tmp_path):
    """The user cache folder on a file system of 64 KiB, too small for an archive (root only: it is mounted)."""
    if os.geteuid() != 0:
        pytest.skip("mounting a small file system needs root")
    folder = tmp_path / "user-cache"
    folder.mkdir()
    mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k,mode=0700", "tmpfs",
                              str(folder)], capture_output=True, text=True)
    if mounted.returncode != 0:
        pytest.skip(f"this machine lets no file system be mounted: {mounted.stderr.strip()}")
    yield folder
    subprocess.run(["umount", str(folder)], check=True)


@by_jdk
def test_a_user_cache_without_room_for_the_archive_keeps_the_programs_status(
        tmp_path, hello_jar, jdk, small_user_cache):
    # A VM that runs out of room writing the archive at exit would end with 1 and its own error.
    app = ArchiveApp(tmp_path, hello_jar, jdk)
    for launch in ("first", "again"):
        result = app.launch("7", trace=True)
        assert result.returncode == 7, (launch, result)
        assert result.stdout.endswith("hello 7\n"), (launch, result)
        assert "Class-data archive: not written, " in result.stderr, result
        assert "Unable" not in result.stderr and "Error occurred" not in result.stderr, result
        assert app.archives() == [] and app.files(".tmp") == [], (launch, app.files())
        assert_quiet(app, app.launch("8"), "hello 8\n")


@by_jdk
@pytest.mark.parametrize("damage", ["truncated", "garbage", "empty"])
def test_a_damaged_archive_is_never_fatal_and_is_replaced(tmp_path, hello_jar, jdk, damage):
    app = ArchiveApp(tmp_path, hello_jar, jdk)
    assert app.launch().returncode == 0
    archive = assert_whole_archive(app)
    data = archive.read_bytes()
    archive.chmod(0o600)
    if damage == "truncated":  # HotSpot 17 crashes mapping a truncated archive
        archive.write_bytes(data[: len(data) // 2])
    elif damage == "garbage":  # same size, nothing the VM recognises
        archive.write_bytes(os.urandom(len(data)))
    else:
        archive.write_bytes(b"")

    damaged = app.launch("x")
    assert damaged.returncode == 0, damaged
    assert_quiet(app, damaged, "hello x\n")
    if damage != "garbage":
        # Its size is not the one its name states: removed, and a new one written at once.
        assert assert_whole_archive(app).stat().st_size == len(data)
        assert app.loads_from_archive()
    # An archive of the right size that the VM does not recognise is left to the VM's checks.
    again = app.launch("y")
    assert again.returncode == 0, again
    assert_quiet(app, again, "hello y\n")


def crash_on_damaged(app, archive, tmp_path):
    """Damages the archive (or cache) inside, at its own size, and has one launch crash on it
    (skips where the runtime does not); returns the folder it ran in, for the crash files."""
    data = bytearray(archive.read_bytes())
    for fraction in (0.18, 0.7, 0.9):
        offset = int(len(data) * fraction)
        data[offset:offset + 64] = b"\xa5" * 64
    archive.chmod(0o600)
    archive.write_bytes(bytes(data))
    work = tmp_path / "work"
    work.mkdir()
    crashed = run([app.launcher, "x"], env=app.env(), cwd=work)
    if crashed.returncode == 0:
        pytest.skip("this runtime does not crash on the damaged archive")
    return work


@by_jdk
def test_an_archive_that_crashes_the_vm_crashes_one_launch_only(tmp_path, hello_jar, jdk):
    """An archive of the right size damaged inside: HotSpot maps it and crashes. The launch that
    mapped it leaves its mark, so the next one makes a new archive instead of crashing too."""
    app = ArchiveApp(tmp_path, hello_jar, jdk)
    assert app.launch().returncode == 0
    archive = assert_whole_archive(app)
    work = crash_on_damaged(app, archive, tmp_path)
    after = run([app.launcher, "y"], env=app.env(trace=True), cwd=work)
    assert after.returncode == 0, after
    assert after.stdout.endswith("hello y\n"), after
    assert f"Class-data archive: removing {archive}, a launch that mapped it did not come back" \
        in after.stderr, after
    assert_whole_archive(app)
    for args in ("z",), ("w",):
        again = run([app.launcher, *args], env=app.env(), cwd=work)
        assert again.returncode == 0 and again.stdout.endswith(f"hello {args[0]}\n"), again
    assert app.files(".mapped") == []
    assert app.loads_from_archive()


@by_jdk
def test_a_new_version_and_another_runtime_get_new_archives(tmp_path, hello_jar, jdk):
    app = ArchiveApp(tmp_path, hello_jar, jdk)
    assert app.launch().returncode == 0
    (old,) = app.archives()

    new_sources = {k: v.replace('"hello "', '"version 2 "') for k, v in HELLO.items()}
    app.repack(build_jar(tmp_path, new_sources, "v2.jar"))
    result = app.launch("x")
    assert result.returncode == 0, result
    assert result.stdout.endswith("version 2 x\n")
    (new,) = app.archives()
    assert new.name != old.name and not old.exists()
    assert app.files(".lock") == [new.name.rsplit(".", 2)[0] + ".lock"]
    assert app.loads_from_archive()

    # Another runtime behind the same private runtime folder: a runtime whose release file
    # names another version (the VM that runs is the same JDK's).
    app.use_runtime(trusted_runtime_view(jdk, tmp_path / "another-jre",
                                         release_version(jdk) + ".1"))
    assert app.launch().returncode == 0
    (other,) = app.archives()
    assert other.name != new.name
    assert app.loads_from_archive()


@by_jdk
def test_two_first_launches_at_once_make_one_whole_archive(tmp_path, hello_jar, jdk):
    app = ArchiveApp(tmp_path, hello_jar, jdk)
    # The class cache file first, with no archive: launches that each write the cache file at a
    # cold start hold files of different times, and the VM matches an archive to the file's time,
    # so each would rightly make its own. Here they share one file and so one archive.
    warm = app.launch(env=app.env(JAVA_TOOL_OPTIONS="-Xshare:off"))
    assert warm.returncode == 0 and app.archives() == [], warm
    codes = [0, 5, 7]
    launches = [app.start(str(code)) for code in codes]
    results = [(p.wait(timeout=180), p.stdout.read().decode(), p.stderr.read().decode())
               for p in launches]
    for expected, (code, out, err) in zip(codes, results):
        assert code == expected, err
        assert out.endswith(f"hello {expected}\n"), out
    writers = [err for _, _, err in results if "Class-data archive: the VM writes" in err]
    assert len(writers) == 1, [err for _, _, err in results]
    assert_whole_archive(app)
    assert app.loads_from_archive()


def test_the_user_cache_folder_is_home_cache_without_xdg(tmp_path, hello_jar):
    app = ArchiveApp(tmp_path, hello_jar, jdk_homes()[0])
    home = tmp_path / "home"
    home.mkdir()
    env = clean_env(WENDMOOR_SYSROOT=app.root, HOME=home)
    env.pop("XDG_CACHE_HOME", None)
    assert run([app.launcher], env=env).returncode == 0
    folder = home / ".cache" / ".corvane" / "class-data"
    assert len([p for p in folder.iterdir() if p.name.endswith(".jsa")]) == 1


# ---------------------------------------------------------------------------------------------
# Folder rules: only a folder of the user's own that nobody else may write holds archives.

@pytest.mark.parametrize("setup, reason", [
    ("writable-by-others", "others may write"),
    ("link", "not a folder"),
], ids=["writable-by-others", "link"])
def test_a_folder_others_could_change_is_not_used(tmp_path, hello_jar, setup, reason):
    app = ArchiveApp(tmp_path, hello_jar, jdk_homes()[0])
    elsewhere = tmp_path / "elsewhere"
    elsewhere.mkdir(mode=0o700)
    vendor = app.user_cache / ".corvane"
    vendor.mkdir(parents=True, mode=0o700)
    if setup == "link":
        os.symlink(elsewhere, vendor / "class-data")
    else:
        (vendor / "class-data").mkdir()
        (vendor / "class-data").chmod(0o777)
    result = app.launch("x", trace=True)
    assert result.returncode == 0, result
    assert f"Class-data archive: not used, {reason}" in result.stderr
    assert "-XX:" not in result.stderr
    assert list(elsewhere.iterdir()) == []
    assert not app.archives()


def test_a_folder_of_another_user_is_not_used(tmp_path, hello_jar, other_user):
    app = ArchiveApp(tmp_path, hello_jar, jdk_homes()[0])
    app.folder.mkdir(parents=True, mode=0o700)
    os.chown(app.folder, other_user.uid, other_user.gid)
    result = app.launch("x", trace=True)
    assert result.returncode == 0, result
    assert "Class-data archive: not used, owned by another user" in result.stderr
    assert app.files() == []


def test_another_users_archive_is_never_mapped(tmp_path, hello_jar, other_user):
    app = ArchiveApp(tmp_path, hello_jar, jdk_homes()[0])
    assert app.launch().returncode == 0
    archive = assert_whole_archive(app)
    os.chown(archive, other_user.uid, other_user.gid)

    result = app.launch("x", trace=True)
    assert result.returncode == 0, result
    assert f"Class-data archive: ignoring {archive}" in result.stderr
    assert f"-XX:SharedArchiveFile={archive}" not in result.stderr
    assert result.stdout.endswith("hello x\n")


USES_LIB = {
    "t/UsesLib.java": """package t;
public class UsesLib {
    public static void main(String[] a) { System.out.println(Lib.greeting()); }
}
""",
    "t/Lib.java": """package t;
public class Lib {
    public static String greeting() { return "hello from the library"; }
}
""",
}


@pytest.mark.parametrize("form", ["path", "file URL"])
def test_jars_the_manifest_names_by_absolute_path_are_archived_too(tmp_path, form):
    # The library's classes in a jar of their own, which the application's manifest names.
    build_jar(tmp_path / "build", USES_LIB, "all.jar")
    classes = tmp_path / "build" / "classes-all.jar"
    # (No blank in its path: the VM archives no class of a jar whose URL needs %20.)
    lib = tmp_path / "libs" / "lib.jar"
    lib.parent.mkdir()
    assert run([java_tool("jar"), "cf", lib, "-C", classes, "t/Lib.class"]).returncode == 0
    manifest = tmp_path / "manifest.txt"
    manifest.write_text(f"Class-Path: {'file:' if form == 'file URL' else ''}{lib}\n")
    app_jar = tmp_path / "app.jar"
    made = run([java_tool("jar"), "cfm", app_jar, manifest, "-C", classes, "t/UsesLib.class"])
    assert made.returncode == 0, made

    app = ArchiveApp(tmp_path, app_jar, JDKS[0], name="UsesLib", main_class="t.UsesLib")
    # The placeholder " " of the delivered launcher gives way to the library's path.
    listed = run([PACKER, app.launcher, "--list"])
    assert any(line.startswith(f"CLASS-PATH 4000 1033 {len(str(lib).encode())} ")
               for line in listed.stdout.splitlines()), listed
    first = app.launch()
    assert first.returncode == 0 and first.stdout.endswith("hello from the library\n"), first
    assert app.archives()
    later = run([app.launcher], env=app.env(JAVA_TOOL_OPTIONS="-Xlog:class+load=info"))
    assert later.returncode == 0, later
    assert "t.Lib source: shared objects file (top)" in later.stdout

    # Without the setting the packer leaves the class path as the launcher had it.
    app.repack(app_jar, setting=False)

    def class_path_line(launcher):
        listing = run([PACKER, launcher, "--list"]).stdout.splitlines()
        return [line for line in listing if line.startswith("CLASS-PATH")]

    assert class_path_line(app.launcher) == class_path_line(LINUX_LAUNCHER)
