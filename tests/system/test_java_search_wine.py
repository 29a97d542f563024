"""Finding Java where users have it, both Windows builds under Wine with the stand-in VM: class
path wildcards and the places named when no runtime is found (a box in the windowed build)."""
import pytest

from launch_wine_support import (APP_NAME, BUILD_IDS, BUILDS, EVERY_BUILD, EVERY_BUILD_IDS,
                                 MAIN_CLASS, launch, linux_path, make_app, other_bitness_advice,
                                 require_stub_vm)
from options_file_cases import WINDOWS_OPTIONS_FILE_MODES
from runtime_support import (clean_registry, copy_windows_jre,  # noqa: F401
                             needs_search_settings, set_wine_registry)
from stubjvm_support import make_stub_jar, stub_jre


@pytest.mark.parametrize("target, launcher, windowed", BUILDS, ids=BUILD_IDS)
def test_class_path_wildcard_gives_the_folder_jars_in_name_order(tmp_path, request, target,
                                                                  launcher, windowed):
    require_stub_vm(target)
    wine = request.getfixturevalue("wine")
    # The main class lies only in a jar of the lib folder.
    exe = make_app(tmp_path, launcher, target, {"com/example/Other": "print other"},
                   ("--class-path", r"#lib\*;#missing\*"))
    lib = exe.parent / "lib"
    make_stub_jar(lib / "c.jar", {"com/example/C": "print c"})
    make_stub_jar(lib / "a.jar", {"com/example/A": "print a"})
    make_stub_jar(lib / "b.JAR", {MAIN_CLASS: "print found in b"})
    (lib / "sub.jar").mkdir()
    (lib / "readme.txt").write_text("no jar")
    run = launch(wine, exe, windowed, log_path=tmp_path / "stub.log")

    assert run.result.returncode == 0, run.result
    assert run.result.stdout.endswith("found in b\n"), run.result
    created = run.events("created")
    assert len(created) == 1, run.log
    assert [linux_path(wine, p) for p in created[0]["classPath"][1:]] == \
        [lib / "a.jar", lib / "b.JAR", lib / "c.jar"], created


@pytest.mark.parametrize("target, launcher, windowed", EVERY_BUILD, ids=EVERY_BUILD_IDS)
def test_no_runtime_report_names_the_places_searched(tmp_path, request, target, launcher,
                                                      windowed):
    wine = request.getfixturevalue("wine")
    exe = make_app(tmp_path, launcher, target, jre=None)
    run = launch(wine, exe, windowed, "-jre", "17")
    app = wine.windows_path(exe.parent.parent)
    report = ("Error: could not find Java 2 Runtime Environment (17).\n"
              f"Searched: {app}\\bin\\java.dll (missing); {app}\\jre\\bin\\java.dll (missing); "
              "HKLM\\SOFTWARE\\Corvane Ltd.\\Java Runtime Environment (no such key); "
              "HKLM\\SOFTWARE\\Tamberlin Ltd.\\Java Runtime Environment (no such key)\n")
    assert run.result.returncode == 2, run.result
    if windowed:
        assert [box.text for box in run.boxes] == ["Error: could not find java.dll\n", report]
    else:
        assert report + "Build " in run.result.stderr, run.result


# ---------------------------------------------------------------------------------------------
# What a vendor chooses at packing time, under Wine with the stand-in runtime.

BITS = {"win64": "64-bit", "win32": "32-bit"}
OTHER = {"win64": "win32", "win32": "win64"}


def runtime_copy(folder, target, java_version="17.0.99"):
    """A copy of the stand-in runtime of a build with a release file naming java_version and a
    java.exe in its bin folder (the search only looks for it)."""
    home = copy_windows_jre(stub_jre(target), folder)
    (home / "release").write_text(f'JAVA_VERSION="{java_version}"\n')
    (home / "bin" / "java.exe").write_bytes(b"")
    return home


class SearchCase:
    """One launcher packed with the installed search, launched with traces in a Wine machine whose
    registry views hold only what the case puts there."""

    def __init__(self, wine, tmp_path):
        self.wine = wine
        self.tmp_path = tmp_path
        self.exe = None

    def pack(self, target, launcher, *options):
        require_stub_vm(target)
        self.exe = make_app(self.tmp_path, launcher, target, {MAIN_CLASS: "print found it"},
                            ("--find-installed-java", *options), jre=None)
        return self.exe

    def launch(self, windowed, **env):
        return launch(self.wine, self.exe, windowed, env=self.wine.env(TRACE="1", **env),
                      log_path=self.tmp_path / "stub.log")

    def expect_found(self, windowed, traces=(), **env):
        """Launches and checks that the application ran, and in the console build that these
        trace texts were written."""
        run = self.launch(windowed, **env)
        assert run.result.returncode == 0, run.result
        assert run.result.stdout.endswith("found it\n"), run.result
        for text in traces if not windowed else ():
            assert text in run.result.stderr, run.result


@pytest.fixture
def search_case(request, tmp_path, clean_registry):
    return SearchCase(request.getfixturevalue("wine"), tmp_path)


# id: (key, value, the part below the version key)
SHAPES = {
    "javasoft-jdk": (r"SOFTWARE\JavaSoft\JDK", "JavaHome", ""),
    "javasoft-jre": (r"SOFTWARE\JavaSoft\JRE", "JavaHome", ""),
    "temurin-jdk": (r"SOFTWARE\Eclipse Adoptium\JDK", "Path", r"\hotspot\MSI"),
    "temurin-jre": (r"SOFTWARE\Eclipse Adoptium\JRE", "Path", r"\hotspot\MSI"),
    "microsoft": (r"SOFTWARE\Microsoft\JDK", "Path", r"\hotspot\MSI"),
    "zulu": (r"SOFTWARE\Azul Systems\Zulu", "InstallationPath", ""),
}


@needs_search_settings
@pytest.mark.parametrize("target, launcher, windowed", BUILDS, ids=BUILD_IDS)
@pytest.mark.parametrize("view", ["own", "other"])
@pytest.mark.parametrize("shape", SHAPES, ids=list(SHAPES))
def test_installer_keys_in_both_views(search_case, tmp_path, target, launcher, windowed, view,
                                      shape):
    wine = search_case.wine
    key, value, below = SHAPES[shape]
    version = "zulu-17" if shape == "zulu" else "17.0.99"
    home = runtime_copy(tmp_path / "installed", target)
    view_bits = BITS[target] if view == "own" else BITS[OTHER[target]]
    set_wine_registry(wine, {f"{key}\\{version}{below}": {value: wine.windows_path(home) + "\\"}},
                      view64=view_bits == "64-bit")
    search_case.pack(target, launcher)
    place = f"HKLM\\{key}\\{version}{below}\\{value} ({view_bits} view)"
    search_case.expect_found(windowed, [f"Using installed runtime {wine.windows_path(home)} from "
                                        f"{place}\n"])


@needs_search_settings
@pytest.mark.parametrize("target, launcher, windowed", EVERY_BUILD, ids=EVERY_BUILD_IDS)
def test_other_bitness_is_passed_over_and_the_own_one_taken(search_case, tmp_path, target,
                                                              launcher, windowed):
    require_stub_vm(OTHER[target])
    wine = search_case.wine
    other = runtime_copy(tmp_path / "other", OTHER[target], "21.0.1")
    own = runtime_copy(tmp_path / "own", target, "17.0.99")
    # The other bitness is newer and registered in the launcher's own view, found first.
    set_wine_registry(wine, {r"SOFTWARE\JavaSoft\JDK\21": {"JavaHome": wine.windows_path(other)},
                             r"SOFTWARE\JavaSoft\JDK\17": {"JavaHome": wine.windows_path(own)}},
                      view64=(target == "win64"))
    search_case.pack(target, launcher, "--java-version", "17")
    search_case.expect_found(windowed, [
        f"Passed over {wine.windows_path(other)} from ",
        f"a {BITS[OTHER[target]]} runtime; this launcher is {BITS[target]}: "
        f"{other_bitness_advice(target, windowed)}\n",
        f"Using installed runtime {wine.windows_path(own)} from "])


@needs_search_settings
@pytest.mark.parametrize("target, launcher, windowed", BUILDS, ids=BUILD_IDS)
@pytest.mark.parametrize("variable", ["JAVA_HOME", "PATH"])
def test_java_home_and_path(search_case, tmp_path, target, launcher, windowed, variable):
    wine = search_case.wine
    home = runtime_copy(tmp_path / "unzipped", target)
    # Wine puts WINEPATH in front of the Windows PATH.
    env = ({"JAVA_HOME": wine.windows_path(home)} if variable == "JAVA_HOME"
           else {"WINEPATH": wine.windows_path(home / "bin")})
    search_case.pack(target, launcher)
    search_case.expect_found(windowed, [f"Using installed runtime {wine.windows_path(home)} from "
                                        f"{variable}"], **env)


@needs_search_settings
@pytest.mark.parametrize("target, launcher, windowed", BUILDS, ids=BUILD_IDS)
@pytest.mark.parametrize("value, said", [(None, "not set"), ("", "empty")], ids=["unset", "empty"])
def test_the_report_says_whether_java_home_is_set(search_case, target, launcher, windowed, value,
                                                  said):
    env = {} if value is None else {"JAVA_HOME": value}
    search_case.pack(target, launcher)
    run = search_case.launch(windowed, **env)
    assert run.result.returncode == 2, run.result
    text = run.boxes[-1].text if windowed else run.result.stderr
    # The summary names it in the box; the console's list of every place has a line of it.
    assert (f"JAVA_HOME ({said})" if windowed else f"\n  JAVA_HOME ({said})\n") in text, \
        (run.result, run.boxes)


@needs_search_settings
@pytest.mark.parametrize("target, launcher, windowed", BUILDS, ids=BUILD_IDS)
def test_range_passes_over_the_private_runtime(search_case, tmp_path, target, launcher,
                                               windowed):
    wine = search_case.wine
    exe = search_case.pack(target, launcher, "--java-version", "17..21")
    private = runtime_copy(exe.parent.parent / "jre", target, "11.0.2")
    home = runtime_copy(tmp_path / "jdk17", target, "17.0.99")
    search_case.expect_found(windowed, [
        f"Passed over {wine.windows_path(private)} from the private runtime: Java 11, outside "
        "17..21\n", f"Using installed runtime {wine.windows_path(home)} from JAVA_HOME\n"],
        JAVA_HOME=wine.windows_path(home))


@needs_search_settings
@pytest.mark.parametrize("target, launcher, windowed", BUILDS, ids=BUILD_IDS)
def test_no_runtime_in_range_with_the_vendors_text_and_address(search_case, tmp_path, target,
                                                               launcher, windowed):
    wine = search_case.wine
    home = runtime_copy(tmp_path / "jdk17", target, "17.0.99")
    search_case.pack(target, launcher, "--java-version", "21", "--no-java-message",
                     "Demo needs Java 21.", "--download-url", "https://example.com/java")
    run = search_case.launch(windowed, JAVA_HOME=wine.windows_path(home))
    assert run.result.returncode == 2, run.result
    # The vendor's words, the address, and the search in a line that names the Java needed.
    opening = (f"Demo needs Java 21.\nDownload: https://example.com/java\nSearched for Java 21 or "
               f"later ({BITS[target]}): the runtime beside the application, the registry, "
               "JAVA_HOME and PATH; found 1 Java runtime: Java 17 (too old).\n")
    if windowed:
        assert [box.text for box in run.boxes] == \
            [opening + "\nOpen https://example.com/java now?"], run.boxes
        assert run.boxes[0].buttons == "Yes|No", run.boxes
    else:
        refused = f"\n  JAVA_HOME {wine.windows_path(home)} (Java 17, outside 21)\n"
        stderr = run.result.stderr
        assert stderr.count("Build ") == 1, run.result
        report = stderr[stderr.index("Demo needs Java 21.\n"):]
        assert report.startswith(opening) and refused in report, run.result


@needs_search_settings
@pytest.mark.parametrize("target, launcher, windowed", BUILDS, ids=BUILD_IDS)
@pytest.mark.parametrize("mode, used", [(m.mode, m.used) for m in WINDOWS_OPTIONS_FILE_MODES],
                         ids=[m.windows_id for m in WINDOWS_OPTIONS_FILE_MODES])
def test_vm_options_file(tmp_path, request, target, launcher, windowed, mode, used):
    require_stub_vm(target)
    wine = request.getfixturevalue("wine")
    exe = make_app(tmp_path, launcher, target, {MAIN_CLASS: "print ran"}, ("--options-file",))
    options = exe.parent / f"{APP_NAME}.vmoptions"
    # The stand-in VM refuses the unknown flag: its refusal shows that the file reached the VM.
    options.write_text("# tuning\r\n-Xmx256m\r\n-XX:+NoSuchVmOption\r\n")
    options.chmod(mode)
    run = launch(wine, exe, windowed, env=wine.env(TRACE="1"), log_path=tmp_path / "stub.log")
    refused = [e["option"] for e in run.events("create-failed")]
    if used:
        assert refused == ["-XX:+NoSuchVmOption"], run.log
        assert run.result.returncode == 1, run.result
    else:
        assert refused == [], run.log
        assert run.result.returncode == 0, run.result
        if not windowed:
            assert f"VM options file {wine.windows_path(options)} not used: others may write " \
                "it\n" in run.result.stderr, run.result


# What Notepad saves: "ANSI" is the code page (cp1252 here: Wine's code page for the tests'
# locale), "Unicode" UTF-16 with its byte order mark.
NOTEPAD_TEXTS = {
    "ansi": "-Dapp.name=Gr\u00fc\u00dfe\r\n-XX:+NoSuchVmOption\r\n".encode("cp1252"),
    "unicode": "\ufeff-Dapp.name=Gr\u00fc\u00dfe\r\n-XX:+NoSuchVmOption\r\n".encode("utf-16-le"),
}


@needs_search_settings
@pytest.mark.parametrize("saved_as", NOTEPAD_TEXTS)
def test_vm_options_file_as_notepad_saves_it(tmp_path, request, saved_as):
    target, launcher, windowed = BUILDS[0]
    require_stub_vm(target)
    wine = request.getfixturevalue("wine")
    exe = make_app(tmp_path, launcher, target, {MAIN_CLASS: "print ran"}, ("--options-file",))
    options = exe.parent / f"{APP_NAME}.vmoptions"
    options.write_bytes(NOTEPAD_TEXTS[saved_as])
    run = launch(wine, exe, windowed, env=wine.env(), log_path=tmp_path / "stub.log")
    texts = [e["text"] for e in run.events("option")]
    assert "-Dapp.name=Gr\u00fc\u00dfe" in texts, run.log
    # The VM refuses the second line: the report names the file and the line it came from.
    assert [e["option"] for e in run.events("create-failed")] == ["-XX:+NoSuchVmOption"], run.log
    assert run.result.returncode == 1, run.result
    assert f"Options from the VM options file {wine.windows_path(options)}: line 1 " \
        "-Dapp.name=Gr\u00fc\u00dfe, line 2 -XX:+NoSuchVmOption\n" in run.result.stderr, run.result
    assert "outside the ANSI code page" not in run.result.stderr and "left out" not in \
        run.result.stderr, run.result
