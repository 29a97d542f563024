"""The Windows builds of the packer write the same bytes as the Linux packer, for all three
launcher formats, and leave nothing behind on bad input."""
import pytest

from conftest import BUILD, LINUX_LAUNCHER, PACKER, WIN32_LAUNCHER, WIN64_LAUNCHER, run
from pack_support import make_jar
from locale_support import locales  # noqa: F401 (fixture)

WINDOWS_PACKERS = {"win64": BUILD / "win64" / "wendmoor-pack.exe",
                   "win32": BUILD / "win32" / "wendmoor-pack.exe"}
LAUNCHERS = {"pe32+": WIN64_LAUNCHER, "pe32": WIN32_LAUNCHER, "linux": LINUX_LAUNCHER}


@pytest.fixture(scope="module")
def payload(tmp_path_factory):
    folder = tmp_path_factory.mktemp("windows-packer")
    jar = make_jar(folder / "app.jar", bytes(range(256)) * 4096 + b"\0tail",
                   classes=["com/example/Main"])
    return folder, jar


@pytest.mark.parametrize("packer", WINDOWS_PACKERS, ids=list(WINDOWS_PACKERS))
@pytest.mark.parametrize("launcher", LAUNCHERS, ids=list(LAUNCHERS))
def test_windows_packer_writes_what_the_linux_packer_writes(wine, payload, packer, launcher):
    folder, jar = payload
    options = ["--main-class", "com.example.Main", "--vm-options", "-Xmx1g -Dtitle=My%20App",
               "--class-path", "#lib\\a.jar;@lib\\b.jar", "--md5-sum", "0123456789ABCDEF0123456789ABCDEF"]
    expected = folder / f"linux-{packer}-{launcher}.out"
    assert run([PACKER, LAUNCHERS[launcher], expected, "--jar", jar, *options]).returncode == 0
    written = folder / f"windows-{packer}-{launcher}.out"
    result = wine.run(WINDOWS_PACKERS[packer], wine.windows_path(LAUNCHERS[launcher]),
                      wine.windows_path(written), "--jar", wine.windows_path(jar), *options)
    assert result.returncode == 0, result
    assert written.read_bytes() == expected.read_bytes()
    assert not list(folder.glob("*.partial-*"))


@pytest.mark.parametrize("packer", WINDOWS_PACKERS, ids=list(WINDOWS_PACKERS))
def test_windows_packer_refuses_what_is_no_launcher(wine, payload, packer):
    folder, jar = payload
    output = folder / f"refused-{packer}.exe"
    result = wine.run(WINDOWS_PACKERS[packer], wine.windows_path(jar), wine.windows_path(output),
                      "--main-class", "a.B")
    assert result.returncode != 0, result
    assert result.stderr.startswith("wendmoor-pack: not a launcher"), result
    assert not output.exists()
    assert not list(folder.glob("*.partial-*"))


@pytest.mark.parametrize("packer", WINDOWS_PACKERS, ids=list(WINDOWS_PACKERS))
def test_windows_packer_writes_no_device(wine, payload, packer):
    folder, jar = payload
    result = wine.run(WINDOWS_PACKERS[packer], wine.windows_path(WIN64_LAUNCHER), "NUL",
                      "--jar", wine.windows_path(jar), "--main-class", "com.example.Main")
    assert result.returncode == 2, result
    assert result.stderr == ("wendmoor-pack: OUTPUT NUL is a device; the packer writes a regular "
                             "file or nothing\n"), result


@pytest.mark.parametrize("packer", WINDOWS_PACKERS, ids=list(WINDOWS_PACKERS))
@pytest.mark.parametrize("code_page", [1252, 932])
def test_windows_packer_writes_its_texts_as_utf8_in_every_code_page(wine, locales, payload, packer,
                                                                   code_page):
    # Texts and a folder outside either code page: they come from the UTF-16 command line.
    folder, jar = payload
    options = ["--main-class", "com.example.Main", "--vm-options", "-Dapp.title=Grüße Ωμέγα",
               "--class-path", "#lib\\Bücher.jar;#表\\用户.jar"]
    expected = folder / f"linux-utf8-{packer}-{code_page}.out"
    assert run([PACKER, WIN64_LAUNCHER, expected, "--jar", jar, *options]).returncode == 0
    written = folder / f"输出-{packer}-{code_page}.exe"
    result = run(["wine", WINDOWS_PACKERS[packer], wine.windows_path(WIN64_LAUNCHER),
                  wine.windows_path(written), "--jar", wine.windows_path(jar), *options],
                 env=locales.env(code_page))
    assert result.returncode == 0, result
    assert written.read_bytes() == expected.read_bytes()
    listing = run([PACKER, written, "--list"]).stdout
    assert "TEXT-ENCODING 9100 1033 5 UTF-8\n" in listing
