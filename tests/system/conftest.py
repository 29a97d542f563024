"""Shared fixtures of the system tests: the built executables, a machine root per test on Linux,
a Wine prefix and an X display per worker for the Windows builds, the packer and Java tools."""
import os
import re
import shutil
import subprocess
import time
from pathlib import Path, PureWindowsPath

import pytest

from accounts_support import add_account, remove_account, unique_account_name

REPO = Path(__file__).resolve().parents[2]
# WENDMOOR_BUILD_DIR lets a developer test a build tree of their own (with linux/, win64/, win32/).
BUILD = Path(os.environ.get("WENDMOOR_BUILD_DIR", REPO / "build")).resolve()
# WENDMOOR_LINUX_BUILD names another tree for the Linux launcher and packer alone (the sanitizer
# build, build/asan); fixtures and the Windows builds still come from BUILD.
LINUX_BUILD = Path(os.environ.get("WENDMOOR_LINUX_BUILD", BUILD / "linux")).resolve()
LINUX_LAUNCHER = LINUX_BUILD / "Wendmoor_d"
PACKER = LINUX_BUILD / "wendmoor-pack"
WIN64_LAUNCHER = BUILD / "win64" / "Wendmoor_d.exe"
WIN32_LAUNCHER = BUILD / "win32" / "Wendmoor.exe"
# The same two subsystems in the other bitness.
WIN64_WINDOWED_LAUNCHER = BUILD / "win64" / "Wendmoor.exe"
WIN32_CONSOLE_LAUNCHER = BUILD / "win32" / "Wendmoor_d.exe"


class Result:
    """What a user sees of one run: exit code, standard output and standard error as text."""

    def __init__(self, completed, text_mode_line_ends=False):
        self.returncode = completed.returncode
        self.stdout_bytes = completed.stdout
        self.stderr_bytes = completed.stderr
        self.stdout = completed.stdout.decode("utf-8", "replace")
        self.stderr = completed.stderr.decode("utf-8", "replace")
        if text_mode_line_ends:  # Windows programs write "\r\n" for "\n" on their text streams
            self.stdout = self.stdout.replace("\r\n", "\n")
            self.stderr = self.stderr.replace("\r\n", "\n")

    def __repr__(self):
        return f"<rc={self.returncode}\n--- stdout\n{self.stdout}\n--- stderr\n{self.stderr}>"


def run(args, env=None, timeout=120, cwd=None, input=None, text_mode_line_ends=False):
    completed = subprocess.run([str(a) for a in args], env=env, cwd=cwd, input=input,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
    return Result(completed, text_mode_line_ends)


def run_under_wine(args, env, timeout=120, input=None, attempts=3):
    """Runs a Windows program under Wine. On a busy machine Wine now and then cannot create the
    process at all: its start program says so on standard output, and not a line of the program
    appears. Such a start is made again; whatever the program itself did counts."""
    for _ in range(attempts):
        result = run(["wine", *args], env=env, timeout=timeout, input=input,
                     text_mode_line_ends=True)
        if not (result.stdout.startswith("Application could not be started")
                and "ShellExecuteEx failed: Internal error." in result.stdout):
            break
    return result


def clean_env(**extra):
    """The test process's environment without the launcher's switches, plus the given values."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("TRACE", "_JAVA_LAUNCHER_DEBUG", "WENDMOOR_SYSROOT", "JAVA_TOOL_OPTIONS",
                        "XDG_RUNTIME_DIR")}
    env.update({k: str(v) for k, v in extra.items()})
    return env


def pack(launcher, output, *options):
    """Runs wendmoor-pack and fails the test when it fails."""
    result = run([PACKER, launcher, output, *options])
    assert result.returncode == 0, result
    return Path(output)


@pytest.fixture(autouse=True)
def own_user_cache_folder(tmp_path, monkeypatch):
    """Each test's launches get a per-user cache folder of their own ($XDG_CACHE_HOME), so that
    no launch writes into the cache folder of the account that runs the tests."""
    monkeypatch.setenv("XDG_CACHE_HOME", str(tmp_path / "user-cache"))


# ---------------------------------------------------------------------------------------------
# Linux: a fresh machine root per test (WENDMOOR_SYSROOT).

@pytest.fixture
def sysroot(tmp_path):
    root = tmp_path / "sysroot"
    root.mkdir()
    return root


# ---------------------------------------------------------------------------------------------
# Java tools of the machine.

# Where scripts/setup-java-25.sh unpacks a runtime that the machine's release does not package,
# beside the newer C library it needs: <folder>/<name>/usr/lib/jvm/<home> and
# <folder>/<name>/usr/lib/x86_64-linux-gnu.
RUNTIMES_BESIDE_THE_SYSTEM = Path("/opt/wendmoor-tests")
SYSTEM_LIBRARY_FOLDER = Path("usr/lib/x86_64-linux-gnu")
LOADER_NAME = "ld-linux-x86-64.so.2"


def ignored_jdk(home):
    """WENDMOOR_TESTS_IGNORE_JDKS (comma-separated beginnings of folder names, "temurin-25")
    hides runtimes of /usr/lib/jvm from the tests, to see them pass on a machine without."""
    names = [n for n in os.environ.get("WENDMOOR_TESTS_IGNORE_JDKS", "").split(",") if n]
    return any(Path(home).name.startswith(name) for name in names)


def jdk_homes():
    """Every JDK of the machine: Debian's 17 first, then any other JDK found under /usr/lib/jvm."""
    homes = []
    for candidate in sorted(Path("/usr/lib/jvm").glob("*")):
        real = candidate.resolve()
        if (real / "bin" / "javac").exists() and (real / "lib" / "server").is_dir() \
                and real not in homes and not ignored_jdk(real):
            homes.append(real)
    homes.sort(key=lambda h: (0 if "17" in h.name else 1, h.name))
    return homes


def release_feature(home):
    """The feature version ("25") the runtime's release file names, 0 without one."""
    release = Path(home) / "release"
    text = release.read_text() if release.is_file() else ""
    found = re.search(r'(?m)^JAVA_VERSION="?(\d+)', text)
    return int(found.group(1)) if found else 0


def java_runtimes(min_feature=0):
    """The machine's Java runtimes (JDK or JRE) of min_feature and later: those under
    /usr/lib/jvm, then those unpacked beside the system by the set-up."""
    homes = []
    candidates = [*sorted(Path("/usr/lib/jvm").glob("*")),
                  *sorted(RUNTIMES_BESIDE_THE_SYSTEM.glob("*/usr/lib/jvm/*"))]
    for candidate in candidates:
        real = candidate.resolve()
        if (real / "bin" / "java").exists() and (real / "lib" / "server" / "libjvm.so").exists() \
                and real not in homes and not ignored_jdk(real) \
                and release_feature(real) >= min_feature:
            homes.append(real)
    return homes


def system_beside(runtime):
    """For a runtime unpacked beside the system (or a view of one, whose modules file links
    there): the folder it was unpacked into, which holds the C library it needs; else None."""
    modules = (Path(runtime) / "lib" / "modules").resolve()
    try:
        name = modules.relative_to(RUNTIMES_BESIDE_THE_SYSTEM).parts[0]
    except ValueError:
        return None
    return RUNTIMES_BESIDE_THE_SYSTEM / name


def launcher_for(runtime, launcher=None):
    """The Linux launcher to pack for an application that runs runtime: the built one, or, for a
    runtime beside the system, a copy that starts with that runtime's loader and C library (the
    VM runs in the launcher's process, so the process needs the C library the VM was built for).
    The copy is made once per session (and worker)."""
    launcher = Path(launcher or LINUX_LAUNCHER)
    folder = system_beside(runtime)
    if folder is None:
        return launcher
    patched = _session_folder[0] / "launchers-beside" / folder.name / launcher.name
    if not patched.exists():
        libraries = folder / SYSTEM_LIBRARY_FOLDER
        partial = patched.with_name(patched.name + ".partial")
        partial.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy(launcher, partial)
        # A run path, unlike a RUNPATH, also serves the libraries that the VM library needs.
        result = run(["patchelf", "--set-interpreter", libraries / LOADER_NAME, "--force-rpath",
                      "--set-rpath", libraries, partial])
        assert result.returncode == 0, result
        partial.rename(patched)
    return patched


def java_tool(name):
    return str(jdk_homes()[0] / "bin" / name)


def build_jar(tmp_path, sources, jar_name="app.jar", release="17"):
    """Compiles {relative path: java source} with javac and returns the jar's path."""
    src = tmp_path / ("src-" + jar_name)
    classes = tmp_path / ("classes-" + jar_name)
    for rel, text in sources.items():
        path = src / rel
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
    classes.mkdir(parents=True, exist_ok=True)
    files = [str(p) for p in src.rglob("*.java")]
    result = run([java_tool("javac"), "--release", release, "-d", classes, *files])
    assert result.returncode == 0, result
    jar = tmp_path / jar_name
    result = run([java_tool("jar"), "cf", jar, "-C", classes, "."])
    assert result.returncode == 0, result
    return jar


# A private runtime is taken only when the user or root owns its files (and nobody else may
# change them); a packaged JDK may belong to an account of the image it came in. Launchers with a
# private runtime therefore link to a view of the JDK whose checked files are this process's own.

_session_folder = []


@pytest.fixture(scope="session", autouse=True)
def _remember_session_folder(tmp_path_factory):
    _session_folder.append(tmp_path_factory.getbasetemp())


def private_runtime(jdk):
    """A runtime home that runs jdk and passes the private runtime's trust check, made once per
    session (and worker)."""
    jdk = Path(jdk).resolve()
    return trusted_runtime_view(jdk, _session_folder[0] / "private-runtimes" / jdk.name)

def trusted_runtime_view(jdk, home, java_version=None):
    """A runtime home at home that runs the JDK but whose files the private runtime's trust
    check looks at are this process's own: the folders are real, the java library, the VM
    library and jvm.cfg are copies, everything else links to the JDK. With java_version, its
    release file is a copy of the JDK's that names that version instead."""
    jdk, home = Path(jdk), Path(home)
    if home.exists():
        return home
    partial = home.with_name(home.name + ".partial")
    shutil.rmtree(partial, ignore_errors=True)
    copies = {Path("lib/libjava.so"), Path("lib/jvm.cfg"), Path("lib/server/libjvm.so")}
    for folder in (Path("."), Path("lib"), Path("lib/server")):
        (partial / folder).mkdir(parents=True, exist_ok=True)
        for entry in (jdk / folder).iterdir():
            relative = folder / entry.name
            if relative in copies:
                shutil.copy(entry, partial / relative)
            elif relative == Path("release") and java_version is not None:
                (partial / relative).write_text(re.sub(
                    r'(?m)^JAVA_VERSION=.*$', f'JAVA_VERSION="{java_version}"', entry.read_text()))
            elif relative not in (Path("lib"), Path("lib/server")):
                (partial / relative).symlink_to(entry)
    partial.rename(home)
    return home


def made_runtime(java_version, name=None):
    """A runtime that runs the machine's first JDK but whose release file names java_version
    ("25.0.1"): the search chooses between runtimes by their release files, so the cases of
    several versions need no second JDK installed. The VM says java.home is this folder. Made
    once per session (and worker) for each name (by default the version)."""
    return trusted_runtime_view(jdk_homes()[0], _session_folder[0] / "made-runtimes" /
                                (name or f"java-{java_version}"), java_version)


# ---------------------------------------------------------------------------------------------
# Wine: one X display and one prefix per pytest worker, made on first use.

def _worker_index():
    worker = os.environ.get("PYTEST_XDIST_WORKER", "gw0")
    return int(worker[2:]) if worker.startswith("gw") else 0


# The drive of the Wine machines whose root is the worker's pytest folder. The Windows launchers
# take a private runtime only when nobody else may rename or replace a folder from the drive root
# down to it, and Wine shows the sticky shared /tmp (mode 1777) as a folder in which everybody
# may delete and rename entries, as a Windows access list that allowed it would mean. Seen
# through this drive, a test's folders begin at a root that is this user's alone.
TEST_DRIVE = "T:"


class WineMachine:
    """A Wine prefix with its X display. run() starts a Windows program in it. Its drives: C: (the
    prefix's drive_c), T: (test_root) and Z: (the root folder); Wine names a file by the drive
    whose root lies deepest above it."""

    def __init__(self, prefix, display, test_root):
        self.prefix = Path(prefix)
        self.display = display
        self.drive_c = self.prefix / "drive_c"
        self.drives = {"C:": self.drive_c, TEST_DRIVE: Path(test_root), "Z:": Path("/")}

    def map_test_drive(self):
        link = self.prefix / "dosdevices" / TEST_DRIVE.lower()
        if not link.is_symlink():
            link.symlink_to(self.drives[TEST_DRIVE].resolve())

    def env(self, **extra):
        env = clean_env(WINEPREFIX=self.prefix, DISPLAY=self.display, WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=")
        env.update({k: str(v) for k, v in extra.items()})
        return env

    def run(self, exe, *args, env=None, timeout=120, input=None):
        return run_under_wine([exe, *args], env=env or self.env(), timeout=timeout, input=input)

    def run_windowed(self, exe, *args, env=None, close_after_ms=0, timeout=60, std_handles=True,
                     screenshot=None):
        """Runs exe beside the message box reader, which logs each box it shows and presses OK
        after close_after_ms; returns (Result, [MessageBox(title, text), ...] in order). With
        screenshot, a picture of the screen showing the first box is written there."""
        from msgbox_support import run_windowed
        return run_windowed(self, exe, *args, env=env, close_after_ms=close_after_ms,
                            timeout=timeout, std_handles=std_handles, screenshot=screenshot)

    def windows_path(self, path):
        """The Windows path of a Linux path, as Wine names it; a Windows path stays."""
        if PureWindowsPath(path).drive:
            return str(path)
        path = Path(path).resolve()
        for drive, root in self.drives.items():  # the deepest root first
            if path.is_relative_to(root.resolve()):
                below = path.relative_to(root.resolve())
                return drive + "\\" + ("" if below == Path(".") else str(below).replace("/", "\\"))
        raise AssertionError(f"{path} is on no drive")

    def linux_path(self, windows_path):
        """The file behind a path on one of the machine's drives."""
        path = PureWindowsPath(windows_path)
        root = self.drives.get(path.drive.upper())
        assert root is not None, windows_path
        return root.joinpath(*path.parts[1:])

    def regedit(self, reg_text, view64=True):
        """Imports a .reg text (REGEDIT4 or version 5 format) into the 64-bit or the 32-bit view."""
        reg_file = self.prefix / f"import-{time.monotonic_ns()}.reg"
        reg_file.write_text(reg_text, encoding="utf-16" if reg_text.startswith("Windows Registry") else "ascii")
        # "reg import" with an explicit view: a bare "regedit" under this Wine writes the 32-bit
        # view whichever registry editor is started.
        view = "/reg:64" if view64 else "/reg:32"
        result = run(["wine", "reg", "import", self.windows_path(reg_file), view], env=self.env())
        reg_file.unlink()
        assert result.returncode == 0, result

    def reg_delete(self, keys, view64=True):
        """Deletes keys below HKEY_LOCAL_MACHINE with their subkeys from one registry view, in one
        Wine start. (A "[-key]" line of an imported .reg file is no substitute: this Wine applies
        it to the other view.)"""
        view = "/reg:64" if view64 else "/reg:32"
        args = ["wine", "cmd", "/c"]
        for key in keys:
            args += ["reg", "delete", "HKLM\\" + key, "/f", view, "&"]
        run([*args, "exit", "0"], env=self.env())

    def wait_idle(self):
        run(["wineserver", "-w"], env=self.env(), timeout=120)


def _start_xvfb():
    """Starts Xvfb on a free display number, which it chooses and reports itself."""
    read_end, write_end = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
                             "-nolisten", "tcp"], pass_fds=(write_end,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    with os.fdopen(read_end, "rb") as reader:
        while not number.endswith(b"\n"):
            chunk = reader.read(1)
            if not chunk:
                break
            number += chunk
    assert number.strip(), "Xvfb did not start"
    return proc, ":" + number.decode().strip()


@pytest.fixture(scope="session")
def wine(tmp_path_factory):
    if shutil.which("wine") is None:
        pytest.fail("wine is not installed (run scripts/setup-machine.sh)")
    index = _worker_index()
    xvfb, display = _start_xvfb()
    prefix = tmp_path_factory.getbasetemp() / f"wineprefix-{index}"
    machine = WineMachine(prefix, display, tmp_path_factory.getbasetemp())
    result = run(["wineboot", "-i"], env=machine.env(), timeout=300)
    assert result.returncode == 0, result
    machine.map_test_drive()
    # Without a window manager on the display, Wine waits two seconds for each managed window
    # to be withdrawn; unmanaged windows close at once (a message box costs 2 s less).
    result = run(["wine", "reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v", "Managed",
                  "/d", "N", "/f"], env=machine.env(), timeout=120)
    assert result.returncode == 0, result
    machine.wait_idle()
    yield machine
    run(["wineserver", "-k"], env=machine.env(), timeout=60)
    xvfb.terminate()


# ---------------------------------------------------------------------------------------------
# Linux: a second local account, the "other user" of the shared folders (needs root).

class OtherUser:
    """A local account made for the test run; run() starts a program as that user."""

    def __init__(self, entry):
        self.name = entry.pw_name
        self.uid = entry.pw_uid
        self.gid = entry.pw_gid

    def command(self, *args):
        return ["setpriv", f"--reuid={self.uid}", f"--regid={self.gid}", "--clear-groups",
                *[str(a) for a in args]]

    def run(self, *args, env=None, timeout=120):
        return run(self.command(*args), env=env, timeout=timeout)

    def chown(self, *paths):
        """Gives files and folders (and what lies below the folders) to this user."""
        for path in map(Path, paths):
            below = path.rglob("*") if path.is_dir() and not path.is_symlink() else []
            for each in [path, *below]:
                os.lchown(each, self.uid, self.gid)


@pytest.fixture(scope="session")
def other_user():
    if os.geteuid() != 0 or not (shutil.which("useradd") and shutil.which("setpriv")):
        pytest.skip("needs root, useradd and setpriv to make and use a second local account")
    name = unique_account_name("other")
    entry = add_account(name, "--system")
    yield OtherUser(entry)
    remove_account(name)


@pytest.fixture
def busy_cpu():
    """Every core kept busy for the test's length, so that launches that meet in a shared folder
    meet with their steps drawn out, as on a loaded machine."""
    burners = [subprocess.Popen(["python3", "-c", "while True: pass"])
               for _ in range(os.cpu_count() or 2)]
    yield
    for burner in burners:
        burner.kill()
        burner.wait()
