"""The class-data archive in both Windows builds under Wine: the same options as on Linux reach the
stand-in VM, which writes the archive it is asked for; the launcher moves it into place in the
user's local application data folder and hands it to the VM on the next launch."""
import pytest

from class_data_archive_cases import WINDOWS, no_archive_cases
from conftest import WIN32_LAUNCHER, WIN64_LAUNCHER, pack
from stubjvm_support import events, install_private_jre, make_stub_jar, read_stub_log, stub_jvm_dll

BUILDS = [("win64", WIN64_LAUNCHER, False), ("win32", WIN32_LAUNCHER, True)]
SILENCE = "-Xlog:cds=off,cds+dynamic=off"
STUB_ARCHIVE_SIZE = len(b"stand-in VM dynamic archive\n")


@pytest.fixture(params=BUILDS, ids=[b[0] for b in BUILDS])
def build(request):
    target, launcher, windowed = request.param
    if not stub_jvm_dll(target).exists():
        pytest.skip(f"the stand-in Java VM is not built for {target}")
    return target, launcher, windowed


class WineArchiveApp:
    """A Windows launcher copy with a private stand-in JRE whose release file names a version."""

    def __init__(self, wine, tmp_path, build, name, release, setting=True, base_archive=True):
        self.wine = wine
        self.tmp_path = tmp_path
        self.launches = 0
        target, launcher, self.windowed = build
        app = tmp_path / "app"
        (app / "bin").mkdir(parents=True)
        jre = install_private_jre(app, target)
        if release is not None:
            (jre / "release").write_text(f'JAVA_VERSION="{release}"\n')
        if base_archive:  # the runtime's own archive beside jvm.dll, which a dynamic one extends
            (jre / "bin" / "server" / "classes.jsa").write_bytes(b"")
        self.launcher = launcher
        self.exe = app / "bin" / f"{name}.exe"
        self.setting = setting
        self.name = name
        self.repack("print-args\nexit 3")

    def repack(self, script):
        jar = make_stub_jar(self.exe.parent / "app.jar", {"com/example/Main": script})
        if self.exe.exists():
            self.exe.unlink()
        pack(self.launcher, self.exe, "--main-class", "com.example.Main", "--jar", jar,
             *(["--class-data-archive"] if self.setting else []))

    def launch(self):
        """Runs the launcher; returns (exit code, the options in order, the stub VM's record)."""
        self.launches += 1
        log = self.tmp_path / f"stub-{self.launches}.log"
        env = self.wine.env(WENDMOOR_STUBJVM_LOG=self.wine.windows_path(log))
        if self.windowed:
            result, boxes = self.wine.run_windowed(self.exe, "in.txt", env=env)
            assert boxes == [], result
        else:
            result = self.wine.run(self.exe, "in.txt", env=env)
        recorded = read_stub_log(log)
        options = [e["text"] for e in sorted(events(recorded, "option"), key=lambda e: e["index"])]
        return result.returncode, options, recorded

    def archive_files(self):
        folders = list(self.wine.drive_c.glob("users/*/AppData/Local/.corvane/class-data"))
        return sorted(p.name for f in folders for p in f.iterdir() if p.name.startswith(self.name))


def test_first_launch_has_the_vm_write_the_archive_and_the_next_maps_it(wine, tmp_path, build):
    name = f"cda-{build[0]}"
    app = WineArchiveApp(wine, tmp_path, build, name, "17.0.15")
    code, options, recorded = app.launch()
    assert code == 3, options
    writes = [o for o in options if o.startswith("-XX:ArchiveClassesAtExit=")]
    assert len(writes) == 1, options
    temporary = writes[0].split("=", 1)[1]
    assert "\\AppData\\Local\\.corvane\\class-data\\" + name + "." in temporary
    assert temporary.endswith(".tmp")
    # The archive's options come before the class path option and the hooks.
    # (A launcher that carries launch settings names its application to the VM just before.)
    assert options[-6:-4] == [SILENCE, writes[0]], options
    assert options[-4].startswith("-Dsun.java.command=")
    assert options[-3].startswith("-Djava.class.path=") and options[-2:] == ["abort", "exit"]
    assert [e["ok"] for e in events(recorded, "archive-written")] == [True]

    (archive,) = [f for f in app.archive_files() if f.endswith(".jsa")]
    stem = temporary.rsplit("\\", 1)[1].split(".~")[0]
    assert archive == f"{stem}.{STUB_ARCHIVE_SIZE}.jsa"
    assert app.archive_files() == sorted([archive, stem + ".lock"])

    code, options, recorded = app.launch()
    assert code == 3
    maps = [o for o in options if o.startswith("-XX:SharedArchiveFile=")]
    assert len(maps) == 1 and maps[0].endswith("\\" + archive), options
    assert not any(o.startswith("-XX:ArchiveClassesAtExit=") for o in options)
    assert events(recorded, "archive-written") == []

    # A new version: a new archive, and the old one (read-only, as the VM made it) is removed.
    app.repack("print-args\nexit 4")
    code, options, recorded = app.launch()
    assert code == 4
    assert [e["ok"] for e in events(recorded, "archive-written")] == [True]
    files = app.archive_files()
    assert archive not in files and len([f for f in files if f.endswith(".jsa")]) == 1, files


WINDOWS_NO_ARCHIVE_CASES = no_archive_cases(WINDOWS)


@pytest.mark.parametrize("case", WINDOWS_NO_ARCHIVE_CASES, ids=list(WINDOWS_NO_ARCHIVE_CASES))
def test_runtimes_without_the_means_get_no_archive_options(wine, tmp_path, build, case):
    case = WINDOWS_NO_ARCHIVE_CASES[case]
    app = WineArchiveApp(wine, tmp_path, build, f"cda-old-{build[0]}", case.release,
                         base_archive=case.base_archive)
    code, options, _ = app.launch()
    assert code == 3
    assert not any(o.startswith("-XX:") or o.startswith("-Xlog:") for o in options), options
    assert app.archive_files() == []


def test_without_the_setting_the_option_list_is_unchanged(wine, tmp_path, build):
    app = WineArchiveApp(wine, tmp_path, build, f"cda-off-{build[0]}", "17.0.15", setting=False)
    code, options, _ = app.launch()
    assert code == 3
    assert [o for o in options if not o.startswith("-Djava.class.path=")] == ["abort", "exit"]
    assert app.archive_files() == []


def test_a_name_outside_the_code_page_runs_without_an_archive(wine, tmp_path, build):
    """The VM reads the archive's path in the ANSI code page (1252 in the prefix), which has no
    form of this name: the application runs as it would without the setting."""
    app = WineArchiveApp(wine, tmp_path, build, f"表計算-{build[0]}", "17.0.15")
    code, options, recorded = app.launch()
    assert code == 3, options
    assert [e["args"] for e in events(recorded, "main-args")] == [["in.txt"]]
    assert not any(o.startswith("-XX:") or o.startswith("-Xlog:") for o in options), options
    assert app.archive_files() == []
