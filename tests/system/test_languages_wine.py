"""Both Windows builds in folders, with names, arguments and texts outside the ANSI code page,
each case under the code page its user would have (docs: README "Every language")."""
import hashlib
import shutil
from dataclasses import dataclass, field
from pathlib import PureWindowsPath

import pytest

from conftest import pack, run
from instance_support import (install_wine_update_client, read_client_record,
                              remove_wine_update_client, update_client_build)
from launch_wine_support import (BUILDS, BUILD_IDS, EVERY_BUILD, EVERY_BUILD_IDS, MAIN_CLASS,
                                 launch, linux_path, require_stub_vm)
from locale_support import locales  # noqa: F401 (fixture)
from stubjvm_support import install_private_jre, make_stub_jar

APP_JAR_CLASSES = {"com.example.Unused": "print unused"}


@dataclass(frozen=True)
class Case:
    id: str
    code_page: int
    install: str                       # the application's folder; the runtime lies in <install>\jre
    exe: str = "bin\\app.exe"           # the launcher, below install
    class_path: str = "#lib\\extra.jar"  # the CLASS-PATH text
    jar: str = "bin\\lib\\extra.jar"     # where the class path entry's jar lies, below install
    vm_options: str = None
    args: tuple = ()
    props: dict = field(default_factory=dict)  # -D values the VM must receive


CASES = [
    Case("western-names-on-1252", 1252, "C:\\Programme\\Jürgen Müller\\App"),
    Case("japanese-folders-on-932", 932, "C:\\ソフト\\表計算"),
    Case("chinese-folders-on-1252", 1252, "C:\\用户\\应用"),
    Case("russian-folders-on-1252", 1252, "C:\\Пользователи\\Приложение"),
    Case("greek-folders-on-1252", 1252, "C:\\Χρήστης\\Εφαρμογή"),
    # The second byte of 表 in code page 932 is 0x5C, the byte of "\".
    Case("trail-byte-5c-in-the-name-on-932", 932, "C:\\アプリ", exe="bin\\表計算.exe"),
    Case("trail-byte-5c-folder-on-932", 932, "C:\\アプリ", exe="表\\app.exe",
         jar="表\\lib\\extra.jar"),
    Case("chinese-name-on-1252", 1252, "C:\\App", exe="bin\\应用.exe"),
    Case("utf8-texts-on-1252", 1252, "C:\\App", class_path="#lib\\Bücher.jar",
         jar="bin\\lib\\Bücher.jar", vm_options="-Dapp.title=Grüße",
         props={"app.title": "Grüße"}),
    Case("utf8-class-path-by-short-name-on-932", 932, "C:\\App", class_path="#lib\\Bücher.jar",
         jar="bin\\lib\\Bücher.jar"),
    *[Case(f"arguments-on-{page}", page, "C:\\App", args=("用户", "Ωμέγα", "Jürgen"))
      for page in (1252, 1251, 932, 1253)],
    # Trail bytes of 0x5C in each double-byte code page (949 has none: its name must work too).
    *[Case(f"double-byte-{page}", page, f"C:\\{name}", exe=f"bin\\{name}.exe",
           jar=f"bin\\lib\\{name}\\extra.jar", class_path=f"#lib\\{name}\\extra.jar")
      for page, name in ((932, "表"), (936, "乗"), (949, "한글"), (950, "功"))],
]


class UnicodeApp:
    """One case's application under the Wine machine's C: drive, removed again afterwards."""

    def __init__(self, wine, tmp_path, target, launcher, case):
        self.wine = wine
        self.case = case
        self.root = linux_path(wine, case.install)
        self.top = wine.drive_c / self.root.relative_to(wine.drive_c).parts[0]
        self.jar = self.root.joinpath(*PureWindowsPath(case.jar).parts)
        self.exe = self.root.joinpath(*PureWindowsPath(case.exe).parts)
        self.payload = tmp_path / "payload.jar"
        self.log = tmp_path / "vm.log"
        self.launcher = launcher
        self.target = target

    def create(self):
        assert not self.top.exists(), f"{self.top} is left from another test"
        install_private_jre(self.root, self.target)
        make_stub_jar(self.jar, {MAIN_CLASS: "print-args"})
        make_stub_jar(self.payload, APP_JAR_CLASSES)
        self.exe.parent.mkdir(parents=True, exist_ok=True)

    def pack(self, *options):
        options = ["--main-class", MAIN_CLASS, "--jar", self.payload, *options]
        if self.case.class_path is not None and "--class-path" not in options:
            options += ["--class-path", self.case.class_path]
        if self.case.vm_options:
            options += ["--vm-options", self.case.vm_options]
        pack(self.launcher, self.exe, *options)

    def windows_exe(self):
        return self.case.install + "\\" + self.case.exe

    def cache_name(self):
        digest = hashlib.md5(self.payload.read_bytes()).hexdigest().upper()
        return f"{PureWindowsPath(self.case.exe).stem}.{digest}.dat"

    def remove(self):
        shutil.rmtree(self.top, ignore_errors=True)


@pytest.fixture
def make_unicode_app(wine, tmp_path):
    made = []

    def make(target, launcher, case):
        require_stub_vm(target)
        app = UnicodeApp(wine, tmp_path, target, launcher, case)
        made.append(app)
        app.create()
        return app

    yield make
    for app in made:
        app.remove()


def fits_code_page(text, code_page):
    try:
        text.encode(f"cp{code_page}")
        return True
    except UnicodeEncodeError:
        return False


def check_vm_received(app, run):
    """The class path as the VM got it (the exact path where the code page holds it, else its
    short name), the files it names, the -D values and main's arguments."""
    created = run.events("created")
    assert len(created) == 1, run.result
    expected_jar = app.case.install + "\\" + app.case.jar
    long_names = created[0]["classPathLong"]
    assert [PureWindowsPath(p).name for p in long_names] == [app.cache_name(), app.jar.name]
    assert long_names[1] == expected_jar
    for received, named in zip(created[0]["classPath"], long_names):
        if fits_code_page(named, app.case.code_page):
            assert received == named
        else:
            assert received != named and "~" in received and fits_code_page(received, 1252)
    options = [e["text"] for e in run.events("option")]
    for name, value in app.case.props.items():
        assert f"-D{name}={value}" in options
    assert run.events("main-args")[0]["args"] == list(app.case.args)
    printed = [line for line in run.result.stdout.splitlines() if line.startswith("arg[")]
    assert printed == [f"arg[{i}]={a}" for i, a in enumerate(app.case.args)]


@pytest.mark.parametrize("target,launcher,windowed", BUILDS, ids=BUILD_IDS)
@pytest.mark.parametrize("case", CASES, ids=[c.id for c in CASES])
def test_every_language(wine, locales, make_unicode_app, target, launcher, windowed, case):
    app = make_unicode_app(target, launcher, case)
    app.pack()
    env = locales.env(case.code_page)
    run = launch(wine, app.windows_exe(), windowed, *case.args, env=env, log_path=app.log)
    assert run.result.returncode == 0, (run.result, run.boxes)
    assert run.reports(windowed) == []
    check_vm_received(app, run)
    cache = wine.drive_c / "ProgramData" / ".corvane" / "cache" / app.cache_name()
    assert cache.is_file()


def long_install_folder(letter, exe_path_length):
    r"""C:\L\<letters>\<letters>... such that <folder>\bin\app.exe has the given length (the
    folder names stay short enough for Linux, which takes 255 bytes a name)."""
    rest = exe_path_length - len("C:\\L") - len("\\bin\\app.exe")
    folder = "C:\\L"
    while rest > 0:
        name = letter * min(rest - 1, 40)
        folder += "\\" + name
        rest -= len(name) + 1
    assert rest == 0
    return folder


@pytest.mark.parametrize("target,launcher,windowed", BUILDS, ids=BUILD_IDS)
@pytest.mark.parametrize("code_page,letter", [(1252, "Ü"), (932, "表")], ids=["1252", "932"])
@pytest.mark.parametrize("length", [250, 259])
def test_executable_paths_up_to_259_characters(wine, locales, make_unicode_app, target, launcher,
                                               windowed, code_page, letter, length):
    # <install>\bin\app.exe of exactly length characters; the runtime's files below it are longer.
    case = Case(f"long-{length}", code_page, long_install_folder(letter, length))
    app = make_unicode_app(target, launcher, case)
    assert len(app.windows_exe()) == length
    app.pack()
    run = launch(wine, app.windows_exe(), windowed, env=locales.env(code_page), log_path=app.log)
    assert run.result.returncode == 0, (run.result, run.boxes)
    check_vm_received(app, run)


@pytest.mark.parametrize("target, launcher, windowed", EVERY_BUILD, ids=EVERY_BUILD_IDS)
def test_an_option_outside_the_code_page_is_refused_by_name(wine, locales, make_unicode_app,
                                                           target, launcher, windowed):
    case = Case("option-on-932", 932, "C:\\App", vm_options="-Dapp.title=Grüße")
    app = make_unicode_app(target, launcher, case)
    app.pack()
    run = launch(wine, app.windows_exe(), windowed, env=locales.env(932), log_path=app.log)
    assert run.result.returncode == 1, run.result
    assert run.reports(windowed) == [
        "Error: the VM option -Dapp.title=Grüße cannot be handed to the Java VM: it has "
        "characters outside the ANSI code page 932.\n"]
    assert run.events("create") == []  # the VM never saw a changed text


@pytest.mark.parametrize("target,launcher,windowed", BUILDS, ids=BUILD_IDS)
@pytest.mark.parametrize("code_page,name", [(932, "表"), (936, "乗"), (949, "한글"), (950, "功")])
def test_an_unmarked_launcher_reads_its_texts_in_the_code_page(wine, locales, make_unicode_app,
                                                              tmp_path, target, launcher,
                                                              windowed, code_page, name):
    # Texts written by a packer of old, in the code page of the vendor's machine.
    case = Case(f"unmarked-{code_page}", code_page, "C:\\App", class_path=None,
                jar=f"bin\\{name}\\extra.jar", props={"app.title": name})
    app = make_unicode_app(target, launcher, case)
    class_path = tmp_path / "class-path.txt"
    class_path.write_bytes(f"#{name}\\extra.jar".encode(f"cp{code_page}"))
    vm_options = tmp_path / "vm-options.txt"
    vm_options.write_bytes(f"-Dapp.title={name}".encode(f"cp{code_page}"))
    app.pack("--resource", f"CLASS-PATH={class_path}", "--resource", f"VM-OPTIONS={vm_options}",
             "--remove", "TEXT-ENCODING")
    run = launch(wine, app.windows_exe(), windowed, env=locales.env(code_page), log_path=app.log)
    assert run.result.returncode == 0, (run.result, run.boxes)
    check_vm_received(app, run)


@pytest.fixture
def common_app_data(wine):
    """Moves the machine-wide application data folder for one test, and back."""
    key = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Explorer"
    moved = []

    def move(windows_folder):
        linux_path(wine, windows_folder).mkdir(parents=True)
        moved.append(windows_folder)
        for sub, kind in (("User Shell Folders", "REG_EXPAND_SZ"), ("Shell Folders", "REG_SZ")):
            result = run_wine_reg(wine, "add", f"{key}\\{sub}", "/v", "Common AppData", "/t", kind,
                                  "/d", windows_folder, "/f")
            assert result.returncode == 0, result

    yield move
    if moved:
        run_wine_reg(wine, "add", f"{key}\\User Shell Folders", "/v", "Common AppData", "/t",
                     "REG_EXPAND_SZ", "/d", "%ProgramData%", "/f")
        run_wine_reg(wine, "add", f"{key}\\Shell Folders", "/v", "Common AppData", "/t", "REG_SZ",
                     "/d", "C:\\ProgramData", "/f")
        for folder in moved:
            shutil.rmtree(linux_path(wine, folder), ignore_errors=True)


def run_wine_reg(wine, *args):
    """One reg command in both registry views (a 32-bit process reads the 32-bit one)."""
    for view in ("/reg:64", "/reg:32"):
        result = run(["wine", "reg", *args, view], env=wine.env(LC_ALL="C.UTF-8"))
        if result.returncode != 0:
            return result
    return result


@pytest.mark.parametrize("target,launcher,windowed", BUILDS, ids=BUILD_IDS)
def test_the_cache_folder_below_a_folder_outside_the_code_page(wine, locales, make_unicode_app,
                                                              common_app_data, target, launcher,
                                                              windowed):
    common_app_data("C:\\共享数据")
    app = make_unicode_app(target, launcher, Case("common-app-data-on-1252", 1252, "C:\\App",
                                                  exe="bin\\应用.exe"))
    app.pack()
    run = launch(wine, app.windows_exe(), windowed, env=locales.env(1252), log_path=app.log)
    assert run.result.returncode == 0, (run.result, run.boxes)
    created = run.events("created")[0]
    cache = f"C:\\共享数据\\.corvane\\cache\\{app.cache_name()}"
    assert created["classPathLong"][0] == cache
    assert "~" in created["classPath"][0] and fits_code_page(created["classPath"][0], 1252)
    assert linux_path(wine, cache).is_file()


@pytest.fixture
def update_client(wine):
    if not update_client_build("win64").exists():
        pytest.skip("the stand-in update client is not built for win64")
    install_wine_update_client(wine)
    yield
    wine.wait_idle()
    remove_wine_update_client(wine)


@pytest.mark.parametrize("target,launcher,windowed", BUILDS, ids=BUILD_IDS)
def test_the_update_client_gets_the_names_and_arguments(wine, locales, make_unicode_app,
                                                       update_client, tmp_path, target, launcher,
                                                       windowed):
    case = Case("update-on-1252", 1252, "C:\\用户\\应用", exe="bin\\应用.exe",
                args=("Ωμέγα", "用户"))
    app = make_unicode_app(target, launcher, case)
    app.pack("--update-path", "D:\\更新\\应用")
    record = tmp_path / "client.txt"
    env = locales.env(1252, WENDMOOR_TEST_CLIENT_RECORD=wine.windows_path(record),
                      WENDMOOR_TEST_CLIENT_EXIT=3)
    run = launch(wine, app.windows_exe(), windowed, *case.args, env=env, log_path=app.log)
    assert run.result.returncode == 0, (run.result, run.boxes)
    client = r"c:\Program Files (x86)\Larkspire\Larkrun_d.exe"
    folder = "C:\\用户\\应用\\bin\\"
    assert read_client_record(record) == [
        f"{client} 应用 D:\\更新\\应用 {folder} -check",
        f"{client} 应用 D:\\更新\\应用 {folder} {folder}\\应用 Ωμέγα 用户",
    ]
