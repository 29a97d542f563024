"""What other local users can do to a launch through the shared cache folder, tried as an attacker
would with a second local account: planted files of every kind, a swap loop while the launches
run, a redirected or foreign cache folder. And the launcher's own leftovers: killed cold starts,
long paths, two applications of one base name."""
import os
import signal
import stat
import subprocess
import time
import zipfile
from pathlib import Path

import pytest

from accounts_support import local_accounts, open_to_all_users  # noqa: F401 (fixture)
from cache_support import HELLO_SOURCES, LinuxApp, cache_files, md5_text, returned_path
from conftest import LINUX_BUILD, build_jar, clean_env, run

HELLO = "hello from the cache\n"
PLANTED = "planted code ran"


@pytest.fixture(scope="module")
def jars(tmp_path_factory):
    folder = tmp_path_factory.mktemp("jars")
    folder.chmod(0o755)
    real = build_jar(folder, HELLO_SOURCES, "real.jar")
    evil = build_jar(folder, {k: v.replace("hello from the cache", PLANTED)
                              for k, v in HELLO_SOURCES.items()}, "evil.jar")
    return real, evil


class Machine:
    """One machine root with its shared folders made as an installer makes them (root, 1777), an
    application whose launcher a victim account runs, and an attacker account."""

    def __init__(self, tmp_path, jar, accounts, pack_options=(), with_jar=True):
        open_to_all_users(tmp_path)
        self.victim, self.attacker = accounts
        self.app = LinuxApp(tmp_path, jar, pack_options=pack_options, with_jar=with_jar)
        for folder in (self.app.root, self.app.root / "var", self.app.app_data):
            folder.mkdir(exist_ok=True)
        self.app.app_data.chmod(0o1777)
        self.home = self.victim.home(tmp_path)
        self.personal = self.home / ".cache" / ".corvane" / "cache"

    def make_shared_folders(self, owner=None, mode=0o1777):
        for folder in (self.app.folder.parent, self.app.folder):
            folder.mkdir(exist_ok=True)
            folder.chmod(mode)
            if owner:
                owner.own(folder)

    def env(self):
        env = clean_env(WENDMOOR_SYSROOT=self.app.root, TRACE=1, _JAVA_LAUNCHER_DEBUG=1,
                        HOME=self.home)
        env.pop("XDG_CACHE_HOME", None)
        return env

    def launch_as_victim(self):
        return run(self.victim.command([self.app.launcher]), env=self.env())

    def start_as_victim(self):
        return subprocess.Popen(self.victim.command([self.app.launcher]), env=self.env(),
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    @property
    def target(self):
        return self.app.path_for(md5_text(self.app.jar.read_bytes()))


@pytest.fixture
def machine(tmp_path, jars, local_accounts):
    return Machine(tmp_path, jars[0], local_accounts)


def snapshot(path):
    info = os.lstat(path)
    content = path.read_bytes() if stat.S_ISREG(info.st_mode) else None
    return info.st_ino, info.st_uid, stat.S_IMODE(info.st_mode), content


def plant(machine, kind, planter, mode, evil_jar):
    """Puts something at the cache file's name, owned by planter."""
    payload = machine.app.jar.read_bytes()
    target = machine.target
    if kind == "FIFO":
        os.mkfifo(target)
    elif kind == "device":
        os.mknod(target, stat.S_IFCHR | 0o666, os.makedev(1, 3))  # what /dev/null is
    elif kind == "folder":
        target.mkdir()
    elif kind == "symlink":
        secret = machine.home / "victim-secret.jar"  # the victim's own copy of the payload
        secret.write_bytes(payload)
        machine.victim.own(secret)
        target.symlink_to(secret)
    else:
        target.write_bytes({"payload": payload,
                            "evil, same size": payload[:-1] + bytes([payload[-1] ^ 1]),
                            "evil jar": evil_jar.read_bytes(),
                            "shorter": payload[:-1]}[kind])
    if kind != "symlink":
        os.chmod(target, mode)
    if planter != "root":
        {"victim": machine.victim, "attacker": machine.attacker}[planter].own(target)


# planter, what, mode, outcome:
#   trusted   used without reading it
#   replaced  the victim writes the payload over it in the shared folder
#   fallback  left alone; the victim's launch uses the per-user folder
TRUST_TABLE = [
    ("victim", "payload", 0o644, "trusted"),
    ("victim", "shorter", 0o644, "replaced"),
    ("victim", "evil jar", 0o666, "replaced"),
    ("victim", "evil, same size", 0o664, "replaced"),
    ("root", "payload", 0o644, "trusted"),
    ("root", "evil jar", 0o666, "fallback"),
    # Even the payload byte for byte: its owner could swap it while the VM starts, and the VM's
    # class loader opens the class path entry again by the file's current path.
    ("attacker", "payload", 0o644, "fallback"),
    ("attacker", "evil, same size", 0o644, "fallback"),
    ("attacker", "evil jar", 0o666, "fallback"),
    ("attacker", "FIFO", 0o666, "fallback"),
    ("attacker", "device", 0o666, "fallback"),
    ("attacker", "folder", 0o777, "fallback"),
    ("attacker", "symlink", 0o777, "fallback"),
]


@pytest.mark.parametrize("planter, kind, mode, outcome", TRUST_TABLE,
                         ids=[f"{p}-{k}-{m:o}" for p, k, m, _ in TRUST_TABLE])
def test_trust_table(machine, jars, planter, kind, mode, outcome):
    machine.make_shared_folders()
    plant(machine, kind, planter, mode, jars[1])
    before = snapshot(machine.target)

    result = machine.launch_as_victim()  # a FIFO at the name must not block it
    assert result.returncode == 0, result
    assert result.stdout.endswith(HELLO) and PLANTED not in result.stdout
    checked = result.stderr.split("SaveCache writing")[0]
    assert ("is trusted, not read" in checked) == (outcome == "trusted")
    payload = machine.app.jar.read_bytes()
    if outcome == "trusted":
        assert snapshot(machine.target) == before
        assert returned_path(result) == str(machine.target)
    elif outcome == "replaced":
        assert machine.target.read_bytes() == payload
        assert snapshot(machine.target)[1:3] == (machine.victim.uid, 0o644)
        assert returned_path(result) == str(machine.target)
    else:
        assert snapshot(machine.target) == before, "another user's file is left alone"
        own_copy = machine.personal / machine.target.name
        assert "using the per-user cache folder" in result.stderr
        assert returned_path(result) == str(own_copy)
        assert own_copy.read_bytes() == payload
        for folder in (machine.home / ".cache", machine.personal.parent, machine.personal):
            assert (folder.stat().st_uid, stat.S_IMODE(folder.stat().st_mode)) == \
                (machine.victim.uid, 0o700)
        # The next launch goes there at once and takes its own file unread.
        again = machine.launch_as_victim()
        assert again.returncode == 0 and again.stdout.endswith(HELLO), again
        assert returned_path(again) == str(own_copy)
        assert "is trusted, not read" in again.stderr


SWAPPER = """
import os, sys, time
name, evil, aside, end = sys.argv[1:]
while not os.path.exists(end):
    for a, b in ((name, aside), (evil, name), (name, evil), (aside, name)):
        try:
            os.rename(a, b)
        except OSError:
            pass
"""


def test_a_swap_loop_in_a_folder_the_attacker_owns_never_runs_the_planted_file(machine, jars,
                                                                              tmp_path):
    # Whoever launched first made the folders: here the attacker, who may therefore rename
    # anybody's files in them despite the sticky bit.
    machine.make_shared_folders(owner=machine.attacker)
    first = machine.launch_as_victim()
    assert first.returncode == 0, first
    evil = machine.app.folder / "evil.jar"
    evil.write_bytes(jars[1].read_bytes())
    machine.attacker.own(evil)
    stop = tmp_path / "stop"
    swapper = subprocess.Popen(machine.attacker.command(
        ["/usr/bin/python3", "-c", SWAPPER, machine.target, evil, machine.app.folder / "aside",
         stop]), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        outputs = []
        for _ in range(6):
            launches = [machine.start_as_victim() for _ in range(4)]
            outputs += [launch.communicate(timeout=120) + (launch.returncode,)
                        for launch in launches]
        assert swapper.poll() is None, swapper.stderr.read()
    finally:
        stop.touch()
        swapper.wait(timeout=30)
    planted_runs = [err for out, err, code in outputs if PLANTED.encode() in out]
    assert planted_runs == [], planted_runs[0].decode() if planted_runs else ""
    for out, err, code in outputs:
        assert code == 0 and out.decode().endswith(HELLO), err.decode()


def test_a_swap_loop_of_a_folder_above_the_cache_never_runs_the_planted_file(machine, jars,
                                                                            tmp_path):
    """The attacker owns the folder that holds the application data folder and swaps the whole
    tree with one of their own, whose cache file holds their classes, while the victim starts."""
    machine.make_shared_folders()
    above = machine.app.app_data.parent
    machine.attacker.own(above)
    fake = above / "fake"
    (fake / ".corvane" / "cache").mkdir(parents=True)
    planted = fake / ".corvane" / "cache" / machine.target.name
    planted.write_bytes(jars[1].read_bytes())
    for path in (fake, fake / ".corvane", fake / ".corvane" / "cache", planted):
        machine.attacker.own(path)
    stop = tmp_path / "stop"
    swapper = subprocess.Popen(machine.attacker.command(
        ["/usr/bin/python3", "-c", SWAPPER, machine.app.app_data, fake, above / "aside", stop]),
        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        outputs = []
        for _ in range(4):
            launches = [machine.start_as_victim() for _ in range(4)]
            outputs += [launch.communicate(timeout=120) + (launch.returncode,)
                        for launch in launches]
        assert swapper.poll() is None, swapper.stderr.read()
    finally:
        stop.touch()
        swapper.wait(timeout=30)
    planted_runs = [err for out, err, code in outputs if PLANTED.encode() in out]
    assert planted_runs == [], planted_runs[0].decode() if planted_runs else ""
    # A launch that finds the application data folder gone for the moment ends with its error;
    # every other one runs the victim's own classes.
    ran = [out for out, err, code in outputs if code == 0 and out.decode().endswith(HELLO)]
    for out, err, code in outputs:
        assert code == 0 or b"Could not find AppData folder" in err, err.decode()
    assert ran, "no launch got through"


def test_files_another_user_plants_under_the_launchers_name_cost_a_bounded_search(machine):
    """Files named like stale cache files of the application, by the thousand: a launch looks at
    a bounded number of entries and tries to remove none of another user's."""
    machine.make_shared_folders()
    assert machine.launch_as_victim().returncode == 0
    planted = [machine.app.folder / f"{machine.app.launcher.name}.{n}.dat" for n in range(6000)]
    for path in planted:
        path.write_bytes(b"")
        machine.attacker.own(path)
    result = machine.launch_as_victim()
    assert result.returncode == 0 and result.stdout.endswith(HELLO), result
    looked_at = result.stderr.count("Delete file     is '")
    assert 0 < looked_at <= 1024, looked_at
    assert all(path.exists() for path in planted)


# Runs a child JVM with its own class path, as build tools and self-restarting programs do, and
# says where its classes came from. With a stop file as argument it waits for it first.
CHILD_SOURCES = {"t/Hello.java": """package t;
import java.io.File;
public class Hello {
    public static void main(String[] a) throws Exception {
        if (a.length > 0 && a[0].equals("child")) {
            System.out.println("child ran from " + where());
            return;
        }
        if (a.length > 0) {
            System.out.println("waiting");
            while (!new File(a[0]).exists()) Thread.sleep(20);
        }
        String classPath = System.getProperty("java.class.path");
        System.out.println("class.path=" + classPath);
        System.out.println("code.source=" + where() + " " + new File(where()).isFile());
        String java = System.getProperty("java.home") + "/bin/java";
        Process child = new ProcessBuilder(java, "-cp", classPath, "t.Hello", "child")
                .inheritIO().start();
        System.exit(child.waitFor());
    }
    static String where() throws Exception {
        return new File(Hello.class.getProtectionDomain().getCodeSource().getLocation().toURI())
                .getPath();
    }
}
"""}


def child_jvm_report(stdout):
    values = dict(l.split("=", 1) for l in stdout.splitlines() if l.split("=")[0] in
                  ("class.path", "code.source"))
    return values["class.path"], values["code.source"]


@pytest.mark.parametrize("layout", ["shared folders as an installer makes them",
                                    ".corvane made first by the attacker",
                                    "a folder above the application data is the attacker's"])
def test_the_class_path_names_the_checked_file_itself(tmp_path, local_accounts, layout):
    folder = tmp_path / "jar"
    folder.mkdir(mode=0o755)
    machine = Machine(tmp_path, build_jar(folder, CHILD_SOURCES), local_accounts)
    if layout == "a folder above the application data is the attacker's":
        # Its owner may rename the whole application data folder away for one of their own.
        machine.make_shared_folders()
        machine.attacker.own(machine.app.app_data.parent)
        expected = machine.personal / machine.target.name
    elif layout == ".corvane made first by the attacker":
        # Its owner may rename the cache folder the victim makes inside it: a path through it
        # is never handed to the VM.
        corvane = machine.app.folder.parent
        corvane.mkdir(mode=0o1777)
        corvane.chmod(0o1777)
        machine.attacker.own(corvane)
        expected = machine.personal / machine.target.name
    else:
        machine.make_shared_folders()
        expected = machine.target
    for _ in range(2):  # the first launch writes the file, the second finds it
        result = machine.launch_as_victim()
        assert result.returncode == 0, result
        assert returned_path(result) == str(expected)
        class_path, code_source = child_jvm_report(result.stdout)
        assert class_path == str(expected) and code_source == f"{expected} true", result
        assert f"child ran from {expected}\n" in result.stdout, result
    assert ("belongs to another user; using the per-user cache folder" in result.stderr) == (
        expected != machine.target)


def test_a_running_launchs_file_is_not_removed_as_stale(tmp_path, jars):
    folder = tmp_path / "jar"
    folder.mkdir()
    app = LinuxApp(tmp_path, build_jar(folder, CHILD_SOURCES))
    old = app.path_for(md5_text(app.jar.read_bytes()))
    stop = tmp_path / "stop"
    running = app.start(stop)
    try:
        for line in running.stdout:  # the banner and status lines come first
            if line == b"waiting\n":
                break
        app.repack(jar=jars[0])  # a new version while the old one runs
        for _ in range(2):
            newer = app.launch()
            assert newer.returncode == 0 and newer.stdout.endswith(HELLO), newer
            assert old.is_file(), "the running launch's file stays"
    finally:
        stop.touch()
        out, err = running.communicate(timeout=120)
    assert running.returncode == 0, err.decode()
    assert f"child ran from {old}\n" in out.decode(), err.decode()
    # Once that launch has ended, the next one removes the old file.
    assert app.launch().returncode == 0
    assert cache_files(app.app_data) == [app.path_for(md5_text(jars[0].read_bytes())).name]


@pytest.mark.parametrize("layout", ["cache is a symlink", ".corvane is a symlink",
                                    "cache is another user's 0755 folder"])
def test_a_redirected_or_foreign_cache_folder_is_never_used(machine, layout):
    documents = machine.home / "Documents"
    documents.mkdir()
    thesis = documents / "App.thesis.dat"
    thesis.write_bytes(b"years of work")
    stale_looking = documents / f"App.{'0' * 32}.dat"
    stale_looking.write_bytes(b"also mine")
    for path in (documents, thesis, stale_looking):
        machine.victim.own(path)
    corvane = machine.app.folder.parent
    if layout == ".corvane is a symlink":
        (documents / "cache").mkdir()
        machine.victim.own(documents / "cache")
        corvane.symlink_to(documents)
        machine.attacker.own(corvane)
    else:
        corvane.mkdir(mode=0o1777)
        corvane.chmod(0o1777)
        machine.attacker.own(corvane)
        if layout == "cache is a symlink":
            machine.app.folder.symlink_to(documents)
        else:
            machine.app.folder.mkdir(mode=0o755)
        machine.attacker.own(machine.app.folder)
    before = sorted(os.listdir(documents))

    result = machine.launch_as_victim()
    assert result.returncode == 0, result
    assert result.stdout.endswith(HELLO)
    assert sorted(os.listdir(documents)) == before, "nothing deleted or written through it"
    assert thesis.read_bytes() == b"years of work" and stale_looking.read_bytes() == b"also mine"
    assert "Shared cache folder" in result.stderr and "cannot be used" in result.stderr
    assert returned_path(result) == str(machine.personal / machine.target.name)


@pytest.mark.parametrize("planted", [".corvane", ".corvane/cache"])
def test_a_per_user_folder_that_another_user_planted_is_refused(machine, planted):
    """The launch turns to the user's own cache folder when the shared one cannot serve; there a
    folder of another user is refused even when anyone may write into it (1777), and nothing is
    written into it."""
    shared = machine.app.folder.parent
    shared.mkdir(mode=0o755)
    machine.attacker.own(shared)
    user_cache = machine.home / ".cache"
    user_cache.mkdir(mode=0o700)
    machine.victim.own(user_cache)
    if planted == ".corvane/cache":
        (user_cache / ".corvane").mkdir(mode=0o700)
        machine.victim.own(user_cache / ".corvane")
    folder = user_cache / planted
    folder.mkdir()
    folder.chmod(0o1777)
    machine.attacker.own(folder)

    result = machine.launch_as_victim()
    assert f"Cache folder {folder} cannot be used: owned by another user\n" in result.stderr, \
        result
    assert list(folder.rglob("*")) == [], "nothing written into the planted folder"
    assert PLANTED not in result.stdout


@pytest.mark.parametrize("planter, mode, runs", [
    ("root", 0o644, True),        # an installer's file
    ("victim", 0o600, True),
    ("attacker", 0o644, False),
    ("root", 0o666, False),       # anyone may have changed it
])
def test_md5_sum_only_launcher_runs_only_a_trusted_file(tmp_path, jars, local_accounts, planter,
                                                       mode, runs):
    machine = Machine(tmp_path, jars[0], local_accounts, pack_options=["--md5-sum", "INSTALLED"],
                      with_jar=False)
    machine.make_shared_folders()
    installed = machine.app.path_for("INSTALLED")
    installed.write_bytes(jars[0].read_bytes())
    installed.chmod(mode)
    if planter != "root":
        {"victim": machine.victim, "attacker": machine.attacker}[planter].own(installed)
    result = machine.launch_as_victim()
    if runs:
        assert result.returncode == 0, result
        assert result.stdout.endswith(HELLO)
        assert "is trusted, not read" in result.stderr
    else:
        assert result.returncode == 1, result
        assert f"Cache file {installed} is not trusted\n" in result.stderr
        assert "Could not save cache.\n" in result.stderr
        assert "-Djava.class.path" not in result.stderr
    assert installed.read_bytes() == jars[0].read_bytes()


def big_jar(tmp_path, mib):
    classes = tmp_path / "classes-big"
    with zipfile.ZipFile(build_jar(tmp_path, HELLO_SOURCES, "small.jar")) as small:
        small.extractall(classes)
    big = tmp_path / "big.jar"
    repo = Path(__file__).resolve().parents[2]
    result = run(["/usr/bin/python3", repo / "bench" / "make_payload.py", classes, big, mib])
    assert result.returncode == 0, result
    return big


def temporaries(app):
    return [n for n in cache_files(app.app_data) if n.startswith("~")]


def test_temporaries_of_killed_cold_starts_go_with_the_next_launch(tmp_path):
    app = LinuxApp(tmp_path, big_jar(tmp_path, 64), pack_options=["--no-md5-sum"])
    killed = 0
    for _ in range(5):
        launch = app.start()
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and launch.poll() is None:
            if app.folder.is_dir() and any(n.startswith("~") for n in os.listdir(app.folder)):
                launch.send_signal(signal.SIGKILL)
                break
        launch.communicate(timeout=60)
        if launch.returncode == -signal.SIGKILL:
            killed += 1
            # Each launch removed what the killed one before it left, then left its own.
            assert len(temporaries(app)) == 1
        for name in cache_files(app.app_data):  # start cold again
            if not name.startswith("~"):
                (app.folder / name).unlink()
    assert killed >= 3, "the writes were too quick to be caught"

    result = app.launch()
    assert result.returncode == 0, result
    assert result.stdout.endswith(HELLO)
    assert "Removed the temporary file" in result.stderr
    assert cache_files(app.app_data) == [app.path_for(md5_text(app.jar.read_bytes())).name]


def test_a_live_writers_temporary_file_stays(tmp_path, jars):
    app = LinuxApp(tmp_path, jars[0])
    app.folder.mkdir(parents=True)
    sleeper = subprocess.Popen(["sleep", "60"])
    try:
        live = app.folder / f"~{sleeper.pid}-1-0.tmp"
        live.write_bytes(b"being written")
        result = app.launch()
        assert result.returncode == 0, result
        assert live.exists()
    finally:
        sleeper.kill()
        sleeper.wait()


def test_a_long_executable_path_keeps_its_base_name(tmp_path, jars):
    deep = tmp_path.joinpath(*(["d" * 60] * 6))  # the executable's path is over 400 characters
    deep.mkdir(parents=True)
    app = LinuxApp(deep, jars[0])
    assert len(str(app.launcher)) > 400
    app.root = tmp_path / "sysroot"
    app.root.mkdir()
    result = app.launch()
    assert result.returncode == 0, result
    assert cache_files(app.app_data) == [f"App.{md5_text(jars[0].read_bytes())}.dat"]


def test_a_cache_file_name_that_cannot_fit_is_a_clear_error(tmp_path, jars):
    app = LinuxApp(tmp_path, jars[0], name="A" * 240)
    result = app.launch()
    assert result.returncode == 1, result
    assert "Cache file path too long" in result.stderr
    assert "Could not save cache.\n" in result.stderr
    assert not [n for n in cache_files(app.app_data) if n.startswith(".")]


TWO_APPLICATIONS = ["first application", "second application, a longer one"]


def applications_of_one_base_name(tmp_path, md5_sum, texts=TWO_APPLICATIONS,
                                  sources=HELLO_SOURCES):
    """Vendors' launchers called App, one payload each (printing its text), under one machine
    root."""
    apps = []
    for i, text in enumerate(texts):
        folder = tmp_path / f"vendor{i}"
        folder.mkdir()
        jar = build_jar(folder, {k: v.replace("hello from the cache", text)
                                 for k, v in sources.items()}, "app.jar")
        app = LinuxApp(folder, jar, pack_options=["--md5-sum", md5_sum] if md5_sum else [])
        app.root = tmp_path / "sysroot"
        app.root.mkdir(exist_ok=True)
        apps.append(app)
    return apps


def assert_each_ran_its_own(launches):
    for launch, text in zip(launches, TWO_APPLICATIONS):
        out, err = launch.communicate(timeout=120)
        assert launch.returncode == 0, err.decode()
        assert out.decode().endswith(text + "\n"), (text, out.decode()[-200:])


@pytest.mark.parametrize("md5_sum", [None, "1.0"], ids=["packer defaults", "one MD5-SUM text"])
def test_two_applications_of_one_base_name_launched_together_each_run_their_own(tmp_path, md5_sum):
    apps = applications_of_one_base_name(tmp_path, md5_sum)
    for _ in range(8):
        assert_each_ran_its_own([app.start() for app in apps])


SLOW_CALLS = LINUX_BUILD / "tests" / "fixtures" / "slowcalls.so"


def test_a_placement_that_comes_late_never_replaces_the_file_a_launch_runs(tmp_path):
    """Both launches find the name free and write their payloads. The first moves its file there,
    checks it and starts the VM, which opens the file by its path only later; the second moves
    its own file a moment after the first one's check. It must not replace the checked file: the
    first would run the second's classes."""
    apps = applications_of_one_base_name(tmp_path, "1.0")
    slowness = [dict(WENDMOOR_SLOW_MOVE_MS=50, WENDMOOR_SLOW_OPEN_MS=400),
                dict(WENDMOOR_SLOW_MOVE_MS=200)]
    launches = [subprocess.Popen([str(app.launcher)], stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE,
                                 env=app.env(LD_PRELOAD=SLOW_CALLS, **slow))
                for app, slow in zip(apps, slowness)]
    assert_each_ran_its_own(launches)
    # The second launch, which found the name taken and in use, ran its copy in the per-user folder.
    assert (apps[0].folder / "App.1.0.dat").read_bytes() == apps[0].jar.read_bytes()
    personal = tmp_path / "user-cache" / ".corvane" / "cache" / "App.1.0.dat"
    assert personal.read_bytes() == apps[1].jar.read_bytes()


def test_payloads_of_one_size_under_one_md5_sum_text_each_run_their_own(tmp_path):
    """The running user's own file of the payload's size is trusted; under a name that an MD5-SUM
    text gives, that is not yet this payload: its archive directory must match too."""
    texts = ["first application", "other application"]
    apps = applications_of_one_base_name(tmp_path, "1.0", texts)
    assert apps[0].jar.stat().st_size == apps[1].jar.stat().st_size
    for app, text in [*zip(apps, texts), *zip(apps, texts)]:
        result = app.launch()
        assert result.returncode == 0, result
        assert result.stdout.endswith(text + "\n"), (text, result.stdout[-200:])
    assert (apps[1].folder / "App.1.0.dat").read_bytes() == apps[1].jar.read_bytes()


SLEEPER_SOURCES = {
    "t/Hello.java": """package t;
public class Hello {
    public static void main(String[] a) throws Exception {
        System.out.println("hello from the cache");
        System.out.flush();
        if (a.length > 0) Thread.sleep(Long.parseLong(a[0]));
    }
}
""",
}


def test_a_third_application_of_the_name_runs_under_its_own_digest_when_both_files_are_in_use(
        tmp_path):
    """The shared file of the name runs the first application, the per-user one the second; a
    third one of the same base name and MD5-SUM text can replace neither and takes its own
    digest as its name in the per-user folder."""
    texts = ["first application", "second application", "third application"]
    apps = applications_of_one_base_name(tmp_path, "1.0", texts, SLEEPER_SOURCES)
    running = []
    try:
        for app, text in zip(apps[:2], texts):
            launch = subprocess.Popen([str(app.launcher), "20000"], env=app.env(),
                                      stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            running.append(launch)
            # Its main runs: it holds its file until it ends.
            lines = iter(launch.stdout.readline, b"")
            assert any(line.decode().rstrip("\n") == text for line in lines), text
        third = apps[2].launch()
        assert third.returncode == 0, third
        assert third.stdout.endswith(texts[2] + "\n"), third
        digest = md5_text(apps[2].jar.read_bytes())
        personal = tmp_path / "user-cache" / ".corvane" / "cache"
        assert (personal / f"App.{digest}.dat").read_bytes() == apps[2].jar.read_bytes()
        assert (personal / "App.1.0.dat").read_bytes() == apps[1].jar.read_bytes()
    finally:
        for launch in running:
            launch.kill()
            launch.communicate()
