"""The class cache of both Windows builds under Wine: MD5 through the system's cryptdll.Dll, the
cache folder under C:\\ProgramData that both builds share, share modes, and the mends."""
import subprocess
import time
import uuid
from concurrent.futures import ThreadPoolExecutor

import pytest

from cache_support import DIGEST_ALPHABET, md5_text
from conftest import (BUILD, WIN32_CONSOLE_LAUNCHER, WIN32_LAUNCHER, WIN64_LAUNCHER,
                      WIN64_WINDOWED_LAUNCHER, pack)
from stubjvm_support import install_private_jre, make_stub_jar, stub_jvm_dll

BUILDS = [("win64", WIN64_LAUNCHER, False), ("win32", WIN32_LAUNCHER, True)]
IDS = [b[0] for b in BUILDS]
PLANTED = "PLANTED cryptdll.Dll LOADED"

# RFC 1321, appendix A.5.
RFC1321 = [
    (b"", "D41D8CD98F00B204E9800998ECF8427E"),
    (b"a", "0CC175B9C0F1B6A831C399E269772661"),
    (b"abc", "900150983CD24FB0D6963F7D28E17F72"),
    (b"message digest", "F96B697D7CB7938D525A2F31AAF161D0"),
    (b"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"),
    (b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "D174AB98D277D9F5A5611C2C9F419D9F"),
    (b"1234567890" * 8, "57EDF4A22BE3C955AC49DA2E2107B67A"),
]


def fixture_file(target, name):
    return BUILD / target / "tests" / "fixtures" / "cachecheck" / name


@pytest.mark.parametrize("target", ["win64", "win32"])
def test_md5_through_the_system_cryptdll_ignores_a_planted_one(tmp_path, request, target):
    checker = fixture_file(target, "cachecheck.exe")
    if not checker.exists():
        pytest.skip(f"cachecheck is not built for {target}")
    wine = request.getfixturevalue("wine")
    # The checker sits beside a cryptdll.Dll of its own, as a planted library would.
    for name in ("cachecheck.exe", "cryptdll.Dll"):
        (tmp_path / name).write_bytes(fixture_file(target, name).read_bytes())
    files = []
    for i, (message, _) in enumerate(RFC1321):
        (tmp_path / f"v{i}").write_bytes(message)
        files.append(wine.windows_path(tmp_path / f"v{i}"))
    result = wine.run(tmp_path / "cachecheck.exe", "md5", *files)
    assert result.returncode == 0, result
    assert result.stdout.split() == [digest for _, digest in RFC1321]
    assert PLANTED not in result.stderr
    # The stand-in does announce itself when it is loaded.
    control = wine.run(tmp_path / "cachecheck.exe", "load", wine.windows_path(tmp_path / "cryptdll.Dll"))
    assert PLANTED in control.stderr, control


class WineApp:
    """A launcher copy <dir>\\bin\\<name>.exe of one build with the stub JRE in <dir>\\jre."""

    def __init__(self, wine, tmp_path, target, launcher, windowed, name):
        if not stub_jvm_dll(target).exists():
            pytest.skip(f"the stand-in Java VM is not built for {target}")
        self.wine, self.windowed, self.launcher_build = wine, windowed, launcher
        self.dir = tmp_path / f"{name}-{target}"
        (self.dir / "bin").mkdir(parents=True)
        install_private_jre(self.dir, target)
        self.exe = self.dir / "bin" / f"{name}.exe"
        self.name = name
        self.folder = wine.drive_c / "ProgramData" / ".corvane" / "cache"

    def pack(self, text, *options):
        self.jar = make_stub_jar(self.dir / f"app-{uuid.uuid4().hex}.jar",
                                 {"com/example/Main": f"print {text}"})
        if self.exe.exists():
            self.exe.unlink()
        pack(self.launcher_build, self.exe, "--main-class", "com.example.Main", "--jar", self.jar,
             *options)
        return self.jar.read_bytes()

    def launch(self, timeout=60):
        env = self.wine.env(TRACE=1, _JAVA_LAUNCHER_DEBUG=1)
        if self.windowed:
            result, boxes = self.wine.run_windowed(self.exe, env=env, timeout=timeout)
            result.boxes = boxes
            return result
        result = self.wine.run(self.exe, env=env, timeout=timeout)
        result.boxes = []
        return result

    def path_for(self, digest):
        return self.folder / f"{self.name}.{digest}.dat"

    def own_files(self):
        return sorted(p.name for p in self.folder.glob(f"{self.name}*"))


def unique_name():
    return "C" + uuid.uuid4().hex[:8]


@pytest.mark.parametrize("target, launcher, windowed", BUILDS, ids=IDS)
def test_cache_file_per_version_under_wine(tmp_path, request, target, launcher, windowed):
    wine = request.getfixturevalue("wine")
    app = WineApp(wine, tmp_path, target, launcher, windowed, unique_name())
    payload = app.pack("version 1")
    # A planted library of the system library's name beside the launcher is never loaded.
    (app.exe.parent / "cryptdll.Dll").write_bytes(fixture_file(target, "cryptdll.Dll").read_bytes())
    digest = md5_text(payload)
    assert len(digest) == 32 and set(digest) <= DIGEST_ALPHABET
    first = app.launch()
    assert first.returncode == 0 and first.boxes == [], first
    assert "version 1" in first.stdout
    assert PLANTED not in first.stderr
    cache_file = app.path_for(digest)
    assert cache_file.read_bytes() == payload
    if not windowed:
        assert f"Hashing = '{digest}' !!!" in first.stderr
    written = cache_file.stat().st_mtime_ns

    second = app.launch()
    assert second.returncode == 0, second
    assert cache_file.stat().st_mtime_ns == written

    # A new version: the old file goes, the new one is written; another launcher's file whose
    # base name begins with this one and unrelated files stay.
    (app.folder / f"{app.name}Tool.1234.dat").write_bytes(b"other launcher")
    (app.folder / f"{app.name}.log").write_bytes(b"log")
    payload2 = app.pack("version 2")
    third = app.launch()
    assert third.returncode == 0, third
    assert "version 2" in third.stdout
    assert app.own_files() == sorted([f"{app.name}.{md5_text(payload2)}.dat",
                                      f"{app.name}Tool.1234.dat", f"{app.name}.log"])


@pytest.mark.parametrize("target, launcher, windowed", BUILDS, ids=IDS)
def test_planted_truncated_and_lower_case_md5_sum_under_wine(tmp_path, request, target, launcher,
                                                              windowed):
    wine = request.getfixturevalue("wine")
    app = WineApp(wine, tmp_path, target, launcher, windowed, unique_name())
    md5_sum = "00112233445566778899aabbccddeeff"
    payload = app.pack("the real code", "--md5-sum", md5_sum)
    app.folder.mkdir(parents=True, exist_ok=True)
    for planted in (b"PK planted code", payload[:len(payload) // 2]):
        app.path_for(md5_sum).write_bytes(planted)
        result = app.launch()
        assert result.returncode == 0, result
        assert "the real code" in result.stdout
        assert app.own_files() == [f"{app.name}.{md5_sum}.dat"]
        assert app.path_for(md5_sum).read_bytes() == payload
        if not windowed:
            assert f"Hashing = '{md5_text(payload)}' !!!" in result.stderr


def test_both_builds_share_the_cache_folder_and_a_held_file_is_kept(tmp_path, request):
    wine = request.getfixturevalue("wine")
    name = unique_name()
    app64 = WineApp(wine, tmp_path, "win64", WIN64_LAUNCHER, False, name)
    app32 = WineApp(wine, tmp_path, "win32", WIN32_LAUNCHER, True, name)
    payload = app64.pack("shared")
    pack(WIN32_LAUNCHER, app32.exe, "--main-class", "com.example.Main", "--jar", app64.jar)
    assert app64.launch().returncode == 0
    cache_file = app64.path_for(md5_text(payload))
    written = cache_file.stat().st_mtime_ns

    # Another process holds the file open, as a running VM holds its class path.
    holder = subprocess.Popen(["wine", str(fixture_file("win64", "cachecheck.exe")), "hold",
                               wine.windows_path(cache_file)], env=wine.env(),
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        assert holder.stdout.readline().strip() == b"held"
        result = app32.launch()
        assert result.returncode == 0 and result.boxes == [], result
        assert "shared" in result.stdout
        result = app64.launch()
        assert result.returncode == 0, result
        # The held file shares reading, so it opens, and it is used as it is.
        assert "SaveCache: File exist" in result.stderr and "SaveCache writing" not in result.stderr
        assert cache_file.stat().st_mtime_ns == written
        # A launcher that carries only the digest has nothing to write: the held file is its
        # class archive, found although it cannot be opened.
        app64.exe.unlink()
        pack(WIN64_LAUNCHER, app64.exe, "--main-class", "com.example.Main", "--md5-sum",
             md5_text(payload))
        result = app64.launch()
        assert result.returncode == 0, result
        assert "shared" in result.stdout
        # A new version cannot delete the held file of the old one; it stays.
        payload2 = app64.pack("shared 2")
        assert app64.launch().returncode == 0
        assert cache_file.exists()
        assert app64.path_for(md5_text(payload2)).read_bytes() == payload2
    finally:
        holder.stdin.close()
        holder.wait(timeout=60)


# One application shipped as a windowed and a console launcher of the same bitness.
SUBSYSTEM_PAIRS = [
    ("win64", (WIN64_WINDOWED_LAUNCHER, True), (WIN64_LAUNCHER, False)),
    ("win32", (WIN32_LAUNCHER, True), (WIN32_CONSOLE_LAUNCHER, False)),
]


@pytest.mark.parametrize("target, windowed_build, console_build", SUBSYSTEM_PAIRS,
                         ids=[p[0] for p in SUBSYSTEM_PAIRS])
def test_windowed_and_console_launcher_of_one_application_share_its_cache_file(
        tmp_path, request, target, windowed_build, console_build):
    wine = request.getfixturevalue("wine")
    name = unique_name()
    windowed_app = WineApp(wine, tmp_path / "windowed", target, *windowed_build, name)
    console_app = WineApp(wine, tmp_path / "console", target, *console_build, name)
    payload = windowed_app.pack("one application")
    pack(console_build[0], console_app.exe, "--main-class", "com.example.Main", "--jar",
         windowed_app.jar)
    first = windowed_app.launch()
    assert first.returncode == 0 and first.boxes == [], first
    cache_file = windowed_app.path_for(md5_text(payload))
    assert cache_file == console_app.path_for(md5_text(payload))
    written = cache_file.stat().st_mtime_ns

    second = console_app.launch()
    assert second.returncode == 0 and "one application" in second.stdout, second
    assert "SaveCache: File exist" in second.stderr and "SaveCache writing" not in second.stderr
    assert cache_file.stat().st_mtime_ns == written
    assert console_app.own_files() == [cache_file.name]


def test_a_file_held_for_a_moment_without_sharing_is_waited_for(tmp_path, request):
    """A scanner or a backup may hold the cache file without sharing for a moment: a launcher
    that carries only the digest waits for it instead of taking it for a file that is not there."""
    wine = request.getfixturevalue("wine")
    app = WineApp(wine, tmp_path, "win64", WIN64_LAUNCHER, False, unique_name())
    payload = app.pack("waited for")
    assert app.launch().returncode == 0
    app.exe.unlink()
    pack(WIN64_LAUNCHER, app.exe, "--main-class", "com.example.Main", "--md5-sum",
         md5_text(payload))
    holder = subprocess.Popen(["wine", str(fixture_file("win64", "cachecheck.exe")), "lock",
                               wine.windows_path(app.path_for(md5_text(payload)))],
                              env=wine.env(), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE)
    try:
        assert holder.stdout.readline().strip() == b"held"
        launch = subprocess.Popen(["wine", str(app.exe)], env=wine.env(TRACE=1),
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        # The holder lets go shortly after the launcher has begun to look for its file.
        seen = b""
        for line in iter(launch.stderr.readline, b""):
            seen += line
            if b"MD5 Resource = " in line:
                break
        time.sleep(0.3)
    finally:
        holder.stdin.close()
        holder.wait(timeout=60)
    out, err = launch.communicate(timeout=120)
    assert launch.returncode == 0, (seen + err).decode(errors="replace")
    assert b"waited for" in out


@pytest.mark.parametrize("target, launcher, windowed", BUILDS, ids=IDS)
def test_rounds_of_simultaneous_first_launches_on_a_busy_machine_under_wine(
        tmp_path, request, busy_cpu, target, launcher, windowed):
    """Each round a new version meets sixteen launches at once with every core busy: each one
    runs the whole archive, and one file of the version is left."""
    wine = request.getfixturevalue("wine")
    app = WineApp(wine, tmp_path, target, launcher, windowed, unique_name())
    for round_number in range(3):
        text = f"round {round_number}"
        payload = app.pack(text)
        with ThreadPoolExecutor(max_workers=16) as pool:
            results = list(pool.map(lambda _: app.launch(timeout=240), range(16)))
        for result in results:
            assert result.returncode == 0 and result.boxes == [], (round_number, result)
            assert text in result.stdout, (round_number, result)
        assert app.own_files() == [f"{app.name}.{md5_text(payload)}.dat"], round_number
        assert app.path_for(md5_text(payload)).read_bytes() == payload


# What Wine's security model lets us show: every file belongs to the one Windows user Wine runs
# as, and the DACL that Wine reports follows the Unix mode, so a file others may write is one that
# Windows would show with a write right for Everyone.
TRUST_UNDER_WINE = [
    # mode, content, what the launch does with the file
    (0o644, "payload", "trusted"),
    (0o666, "payload", "compared"),
    (0o666, "same size, other bytes", "replaced"),
    (0o644, "shorter", "replaced"),
]


@pytest.mark.parametrize("mode, content, outcome", TRUST_UNDER_WINE,
                         ids=[f"{m:o}-{c}" for m, c, _ in TRUST_UNDER_WINE])
def test_trust_rules_under_wine(tmp_path, request, mode, content, outcome):
    wine = request.getfixturevalue("wine")
    app = WineApp(wine, tmp_path, "win64", WIN64_LAUNCHER, False, unique_name())
    payload = app.pack("the real code")
    planted = {"payload": payload,
               "same size, other bytes": payload[:-1] + bytes([payload[-1] ^ 1]),
               "shorter": payload[:-1]}[content]
    target = app.path_for(md5_text(payload))
    app.folder.mkdir(parents=True, exist_ok=True)
    target.write_bytes(planted)
    target.chmod(mode)
    result = app.launch()
    assert result.returncode == 0, result
    assert "the real code" in result.stdout
    assert target.read_bytes() == payload
    # A file written anew is the launcher's own, and trusted from then on.
    before_write = result.stderr.split("SaveCache writing")[0]
    assert ("is trusted, not read" in before_write) == (outcome == "trusted")
    assert ("SaveCache writing" in result.stderr) == (outcome == "replaced")


def test_md5_sum_only_takes_no_file_others_may_write_under_wine(tmp_path, request):
    wine = request.getfixturevalue("wine")
    app = WineApp(wine, tmp_path, "win64", WIN64_LAUNCHER, False, unique_name())
    payload = app.pack("installed code")
    pack(WIN64_LAUNCHER, app.exe.with_name("only.exe"), "--main-class", "com.example.Main",
         "--md5-sum", "INSTALLED")
    app.exe.unlink()
    app.exe = app.exe.with_name("only.exe")
    app.name = "only"
    app.folder.mkdir(parents=True, exist_ok=True)
    installed = app.path_for("INSTALLED")
    installed.write_bytes(payload)
    installed.chmod(0o644)
    assert "installed code" in app.launch().stdout
    installed.chmod(0o666)
    result = app.launch()
    assert result.returncode == 1, result
    assert f"Cache file {wine.windows_path(installed)} is not trusted" in result.stderr
    assert "Could not save cache." in result.stderr


def test_a_folder_at_the_name_sends_the_launch_to_the_local_app_data_folder(tmp_path, request):
    wine = request.getfixturevalue("wine")
    app = WineApp(wine, tmp_path, "win64", WIN64_LAUNCHER, False, unique_name())
    payload = app.pack("the real code")
    target = app.path_for(md5_text(payload))
    target.mkdir(parents=True)
    result = app.launch()
    assert result.returncode == 0, result
    assert "the real code" in result.stdout
    marker = "using the per-user cache folder "
    line = next(l for l in result.stderr.splitlines() if marker in l)
    folder = line.split(marker, 1)[1].strip()
    assert folder.lower().startswith("c:\\users\\") and folder.endswith("\\.corvane\\cache")
    assert "\\AppData\\Local\\" in folder
    personal = wine.drive_c.joinpath(*folder[3:].split("\\"))
    assert (personal / target.name).read_bytes() == payload




def test_a_running_launchs_file_is_not_replaced_by_another_payload_of_its_name_under_wine(
        tmp_path, request):
    """Two applications of one base name and one MD5-SUM text: while the first one runs, the
    handle its check opened shares reading only, so the second one's move cannot replace the
    file that the first one's VM opens by its path; the second runs its own copy in the per-user
    folder."""
    wine = request.getfixturevalue("wine")
    name = unique_name()
    apps = []
    for i, script in enumerate(["sleep 4000\nprint first application",
                                "print second application"]):
        (tmp_path / f"vendor{i}").mkdir()
        app = WineApp(wine, tmp_path / f"vendor{i}", "win64", WIN64_LAUNCHER, False, name)
        app.jar = make_stub_jar(app.dir / "app.jar", {"com/example/Main": script})
        pack(WIN64_LAUNCHER, app.exe, "--main-class", "com.example.Main", "--jar", app.jar,
             "--md5-sum", "1.0")
        apps.append(app)
    shared = apps[0].path_for("1.0")
    first = subprocess.Popen(["wine", str(apps[0].exe)], env=wine.env(),
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        deadline = time.monotonic() + 60
        while not shared.exists():
            assert time.monotonic() < deadline, "the first launch never placed its file"
            time.sleep(0.1)
        time.sleep(1)  # its check holds the file by now; its VM sleeps
        second = apps[1].launch()
        assert second.returncode == 0, second
        assert "second application" in second.stdout
        assert "using the per-user cache folder" in second.stderr
        assert shared.read_bytes() == apps[0].jar.read_bytes()
    finally:
        out, err = first.communicate(timeout=120)
    assert first.returncode == 0, err.decode(errors="replace")
    assert out.decode(errors="replace").rstrip().endswith("first application")
