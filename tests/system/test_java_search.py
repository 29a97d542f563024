"""Finding Java where users have it, Linux launcher with the machine's real JDKs: class path
wildcards, the bitness of the VM library and the places named when no runtime is found."""
import os
import zipfile

import pytest

from conftest import LINUX_LAUNCHER, build_jar, clean_env, jdk_homes, made_runtime, pack, run
from launch_support import make_private_jre_app
from options_file_cases import LINUX_OPTIONS_FILE_MODES
from runtime_support import (KEY1, fake_posix_jre, launcher_copy, needs_search_settings,
                             write_registry_file)

JDKS = jdk_homes()
ELF32_HEADER = b"\x7fELF\x01\x01\x01" + bytes(57)

WILDCARD_MAIN = """package w;
public class Main {
    public static void main(String[] args) {
        System.out.println(new A().name() + new B().name() + new C().name());
        System.out.println(System.getProperty("java.class.path"));
    }
}
"""


def part(name):
    return f'package w; public class {name} {{ public String name() {{ return "{name}"; }} }}'


def jar_with(tmp_path, full_jar, entries, name):
    """A jar of some entries of another one."""
    target = tmp_path / name
    with zipfile.ZipFile(full_jar) as full, zipfile.ZipFile(target, "w") as out:
        for item in full.namelist():
            if item in entries:
                out.writestr(item, full.read(item))
    return target


@pytest.fixture(scope="module")
def wildcard_jars(tmp_path_factory):
    """main.jar holds w.Main alone; a.jar, b.jar and c.jar one class each."""
    tmp = tmp_path_factory.mktemp("wildcard")
    full = build_jar(tmp, {"w/Main.java": WILDCARD_MAIN, **{f"w/{n}.java": part(n) for n in "ABC"}},
                     "full.jar")
    return {name: jar_with(tmp, full, {f"w/{cls}.class"}, f"{name}.jar")
            for name, cls in (("main", "Main"), ("a", "A"), ("b", "B"), ("c", "C"))}


def test_class_path_wildcard_gives_the_folder_jars_in_name_order(tmp_path, wildcard_jars):
    launcher = make_private_jre_app(tmp_path, JDKS[0], jar=wildcard_jars["main"], pack_options=[
        "--main-class", "w.Main", "--class-path", "#lib/*:#missing/*"])
    lib = launcher.parent / "lib"
    lib.mkdir()
    for name in ("c", "a", "b"):
        (lib / f"{name}.jar").write_bytes(wildcard_jars[name].read_bytes())
    (lib / "nested.jar").mkdir()  # a folder is no jar
    (lib / "notes.txt").write_text("not a jar")
    result = run([launcher], env=clean_env(WENDMOOR_SYSROOT=tmp_path, TRACE="1"))
    assert result.returncode == 0, result
    *_, classes, class_path = result.stdout.splitlines()
    assert classes == "ABC", result
    assert class_path.split(":")[1:] == [str(lib / f"{n}.jar") for n in "abc"], result
    assert f"Class path entry left out: {launcher.parent}/missing/* (no such folder)\n" \
        in result.stderr, result


def test_vm_library_of_the_other_bitness_is_named(tmp_path):
    app = tmp_path / "app"
    launcher = launcher_copy(LINUX_LAUNCHER, app / "bin")
    home = fake_posix_jre(app / "jre", library_bytes=ELF32_HEADER)
    result = run([launcher], env=clean_env(WENDMOOR_SYSROOT=tmp_path))
    assert result.returncode == 6, result
    assert f"Error: {home}/lib/server/libjvm.so is a 32-bit library; this launcher is 64-bit: " \
        "use a 64-bit Java runtime.\n" \
        "Build " in result.stderr, result
    assert "Error loading" not in result.stderr, result


def test_no_runtime_names_each_place_and_why(tmp_path):
    sysroot = tmp_path / "sysroot"
    launcher = launcher_copy(LINUX_LAUNCHER, tmp_path / "app" / "bin")
    write_registry_file(sysroot, {KEY1: {"CurrentVersion": "17"}})
    result = run([launcher], env=clean_env(WENDMOOR_SYSROOT=sysroot))
    assert result.returncode == 2, result
    app = tmp_path / "app"
    assert result.stderr.endswith(
        "Error: could not find Java 2 Runtime Environment (17).\n"
        f"Searched: {app}/lib/libjava.so (missing); {app}/jre/lib/libjava.so (missing); "
        f"HKLM\\{KEY1}\\17 (no such key); "
        "HKLM\\SOFTWARE\\Tamberlin Ltd.\\Java Runtime Environment (no such key)\n"
        "Build " + result.stderr.rsplit("Build ", 1)[1]), result


# ---------------------------------------------------------------------------------------------
# What a vendor chooses at packing time: the installed search, a version range, the vendor's
# message and the user's VM options file.

REPORT_MAIN = """package r;
public class Main {
    public static void main(String[] args) {
        System.out.println("java.home=" + System.getProperty("java.home"));
        System.out.println("maxMemory=" + Runtime.getRuntime().maxMemory());
        System.out.println("from.file=" + System.getProperty("from.file"));
    }
}
"""
JDK17 = next((j for j in JDKS if "17" in j.name), None)


@pytest.fixture(scope="module")
def report_jar(tmp_path_factory):
    return build_jar(tmp_path_factory.mktemp("report"), {"r/Main.java": REPORT_MAIN}, "report.jar")


def jdk(feature):
    """The runtime of a case's Java version: Debian's JDK 17 itself, or for any other version a
    runtime made from it whose release file names that version (what the search reads)."""
    if feature == 17:
        if JDK17 is None:
            pytest.skip("no JDK 17 on this machine")
        return JDK17
    return made_runtime(RELEASE_VERSIONS[feature], f"java-{feature}")


# The version text of each made runtime's release file, as its vendor would write it; "21b" is a
# second runtime of exactly the same version as "21".
RELEASE_VERSIONS = {21: "21.0.5", "21b": "21.0.5", 25: "25.0.1"}


def old_runtime(folder, java_version="11.0.2"):
    """A runtime of small files whose release file names an old Java that is not installed."""
    home = fake_posix_jre(folder)
    (home / "release").write_text(f'JAVA_VERSION="{java_version}"\n')
    return home


class Machine:
    """The places of one search case: a machine root, a launcher without a private runtime
    (or with one), and the environment."""

    def __init__(self, tmp_path, jar, pack_options, private=None):
        self.root = tmp_path / "sysroot"
        (self.root / "etc" / "wendmoor").mkdir(parents=True)
        self.app = tmp_path / "app"
        self.launcher = self.app / "bin" / "app"
        self.launcher.parent.mkdir(parents=True)
        if private is not None:
            (self.app / "jre").symlink_to(private)
        pack(LINUX_LAUNCHER, self.launcher, "--main-class", "r.Main", "--jar", jar,
             *pack_options)
        self.env = {"PATH": "/nowhere"}  # no java command unless a case puts one there
        self.registry = {}

    def run(self):
        if self.registry:
            write_registry_file(self.root, self.registry)
        return run([self.launcher], env=clean_env(WENDMOOR_SYSROOT=self.root, TRACE="1",
                                                  _JAVA_LAUNCHER_DEBUG="1", **self.env))

    def system_runtime(self, name, home):
        folder = self.root / "usr" / "lib" / "jvm"
        folder.mkdir(parents=True, exist_ok=True)
        (folder / name).symlink_to(home)


def shape(key, value, home):
    return {key: {value: str(home)}}


# id: (pack options, how the case sets up the machine, the runtime expected or None for none)
SEARCH_CASES = {
    "javasoft-jdk-key": ((), lambda m: m.registry.update(
        shape(r"SOFTWARE\JavaSoft\JDK\17", "JavaHome", jdk(17))), 17),
    "temurin-key-32-bit-view": ((), lambda m: m.registry.update(shape(
        r"SOFTWARE\WOW6432Node\Eclipse Adoptium\JDK\25.0.3.9-hotspot\hotspot\MSI", "Path",
        f"{jdk(25)}/")), 25),
    "javasoft-jre-key": ((), lambda m: m.registry.update(
        shape(r"SOFTWARE\JavaSoft\JRE\21", "JavaHome", jdk(21))), 21),
    "temurin-jre-key": ((), lambda m: m.registry.update(shape(
        r"SOFTWARE\Eclipse Adoptium\JRE\21.0.5.11-hotspot\hotspot\MSI", "Path", jdk(21))), 21),
    "microsoft-key": ((), lambda m: m.registry.update(shape(
        r"SOFTWARE\Microsoft\JDK\21.0.5.11-hotspot\hotspot\MSI", "Path", jdk(21))), 21),
    # Only the subkeys named zulu-<feature> are versions.
    "zulu-key": ((), lambda m: m.registry.update({
        r"SOFTWARE\Azul Systems\Zulu\settings": {"InstallationPath": str(jdk(25))},
        r"SOFTWARE\Azul Systems\Zulu\zulu-21": {"InstallationPath": str(jdk(21))}}), 21),
    # The launcher's own view first, then the other: the 32-bit one, though its key comes
    # before.
    "own-view-first": ((), lambda m: m.registry.update({
        r"SOFTWARE\WOW6432Node\JavaSoft\JDK\25": {"JavaHome": str(jdk(25))},
        r"SOFTWARE\Microsoft\JDK\21\hotspot\MSI": {"Path": str(jdk(21))}}), 21),
    "java-home": ((), lambda m: m.env.update(JAVA_HOME=str(jdk(25))), 25),
    "java-on-path": ((), lambda m: m.env.update(PATH=f"/nowhere:{jdk(17)}/bin:/usr/bin"), 17),
    "usr-lib-jvm": ((), lambda m: m.system_runtime("temurin-25", jdk(25)), 25),
    "newest-in-range": (("--java-version", "17"), lambda m: (
        m.registry.update(shape(r"SOFTWARE\JavaSoft\JDK\17", "JavaHome", jdk(17))),
        m.env.update(JAVA_HOME=str(jdk(25)))), 25),
    "range-below-the-newest": (("--java-version", "11..17"), lambda m: (
        m.env.update(JAVA_HOME=str(jdk(25))), m.system_runtime("jdk-17", jdk(17))), 17),
    "range-no-one-meets": (("--java-version", "21..21"), lambda m: (
        m.env.update(JAVA_HOME=str(jdk(17))), m.system_runtime("jdk-25", jdk(25))), None),
    "range-takes-the-newest-inside": (("--java-version", "17..21"), lambda m: (
        m.env.update(JAVA_HOME=str(jdk(25))), m.system_runtime("jdk-17", jdk(17)),
        m.registry.update(shape(r"SOFTWARE\JavaSoft\JDK\21", "JavaHome", jdk(21)))), 21),
    # Of two runtimes of one version the first in search order wins: the registry before
    # JAVA_HOME.
    "same-version-the-first-found": (("--java-version", "21"), lambda m: (
        m.env.update(JAVA_HOME=str(jdk("21b"))),
        m.registry.update(shape(r"SOFTWARE\JavaSoft\JDK\21", "JavaHome", jdk(21)))), 21),
}


@needs_search_settings
@pytest.mark.parametrize("case", SEARCH_CASES, ids=list(SEARCH_CASES))
def test_installed_search(tmp_path, report_jar, case):
    options, arrange, expected = SEARCH_CASES[case]
    machine = Machine(tmp_path, report_jar, ["--find-installed-java", *options])
    arrange(machine)
    result = machine.run()
    if expected is None:
        assert result.returncode == 2, result
        assert f"JAVA_HOME {jdk(17)} (Java 17, outside 21..21)" in result.stderr, result
        assert f"  {machine.root}/usr/lib/jvm/jdk-25 (Java 25, outside 21..21)\n" \
            in result.stderr, result
        return
    home = jdk(expected)
    assert result.returncode == 0, result
    assert f"Using installed runtime {home} from " in result.stderr or \
        f"Using installed runtime {machine.root}/usr/lib/jvm/" in result.stderr, result
    assert f"java.home={home}\n" in result.stdout, result


@needs_search_settings
def test_range_passes_over_the_private_runtime(tmp_path, report_jar):
    old = old_runtime(tmp_path / "old-jdk")
    machine = Machine(tmp_path, report_jar, ["--find-installed-java", "--java-version", "17..21"],
                      private=old)
    machine.env.update(JAVA_HOME=str(jdk(17)))
    result = machine.run()
    assert result.returncode == 0, result
    assert f"Passed over {machine.app}/jre from the private runtime: Java 11, outside 17..21\n" \
        in result.stderr, result
    assert f"java.home={jdk(17)}\n" in result.stdout, result


@needs_search_settings
def test_range_without_the_installed_search_only_checks_the_usual_places(tmp_path, report_jar):
    machine = Machine(tmp_path, report_jar, ["--java-version", "17"],
                      private=old_runtime(tmp_path / "jdk8", "1.8.0_392"))
    machine.env.update(JAVA_HOME=str(jdk(17)))
    result = machine.run()
    assert result.returncode == 2, result
    assert "Searched: the runtime beside the application; found 1 Java runtime: Java 8 (too " \
        "old).\n" in result.stderr, result
    assert f"  {machine.app}/lib/libjava.so (missing)\n  the private runtime " \
        f"{machine.app}/jre (Java 8, outside 17)\n" in result.stderr, result
    assert "JAVA_HOME" not in result.stderr, result


@needs_search_settings
def test_launcher_without_settings_ignores_installed_runtimes(tmp_path, report_jar):
    machine = Machine(tmp_path, report_jar, [])
    machine.env.update(JAVA_HOME=str(jdk(17)), PATH=f"{jdk(17)}/bin:/usr/bin")
    machine.system_runtime("jdk-17", jdk(17))
    result = machine.run()
    assert result.returncode == 2, result
    assert "JAVA_HOME" not in result.stderr and "usr/lib/jvm" not in result.stderr, result


@needs_search_settings
def test_no_runtime_report_carries_the_vendors_text_and_address(tmp_path, report_jar):
    machine = Machine(tmp_path, report_jar, [
        "--find-installed-java", "--no-java-message", "Demo needs Java 17 or later.\nAsk IT.",
        "--download-url", "https://example.com/get-java"])
    result = machine.run()
    assert result.returncode == 2, result
    # The vendor's words open the report (test_end_user_reports.py has the whole of it).
    report = result.stderr[result.stderr.index("Demo needs Java 17 or later.\n"):]
    assert report.startswith("Demo needs Java 17 or later.\nAsk IT.\nDownload: "
                             "https://example.com/get-java\nSearched for Java (64-bit): "), result
    assert "\n  JAVA_HOME (not set)\n  PATH (no java)\n" in report, result


@pytest.mark.parametrize("options_file", [None, 0o644, 0o666],
                         ids=["no options file", "options file", "options file others may write"])
@needs_search_settings
def test_quiet_launch_that_succeeds_says_nothing_but_what_the_user_must_fix(tmp_path, report_jar,
                                                                            options_file):
    # The runtime comes from JAVA_HOME after the registry places did not serve.
    machine = Machine(tmp_path, report_jar, ["--quiet", "--find-installed-java", "--options-file"])
    options = machine.launcher.parent / "app.vmoptions"
    if options_file is not None:
        options.write_text("-Dfrom.file=yes\n")
        options.chmod(options_file)
    result = run([machine.launcher], env=clean_env(WENDMOOR_SYSROOT=machine.root, PATH="/nowhere",
                                                   JAVA_HOME=jdk(17)))
    assert result.returncode == 0, result
    used = options_file == 0o644
    lines = result.stdout.splitlines()  # the program's three lines and nothing of the launcher
    assert len(lines) == 3 and lines[0] == f"java.home={jdk(17)}", result
    assert lines[2] == f"from.file={'yes' if used else 'null'}", result
    expected = "" if options_file != 0o666 else \
        f"Warning: VM options file {options} not used: others may write it\n"
    assert result.stderr == expected, result


# Notepad's "Unicode" (UTF-16 with its mark) is read; its "ANSI" (cp1252 here) is no UTF-8,
# and Linux has no code page to read it in: refused with the line, never shown as raw bytes.
@pytest.mark.parametrize("saved_as, refusal", [
    ("utf-16-le", None), ("utf-16-be", None), ("cp1252", "line 2 is not UTF-8")])
@needs_search_settings
def test_vm_options_file_text(tmp_path, report_jar, saved_as, refusal):
    machine = Machine(tmp_path, report_jar, ["--options-file"], private=jdk(17))
    options = machine.launcher.parent / "app.vmoptions"
    mark = "\ufeff" if saved_as.startswith("utf-16") else ""
    options.write_bytes(f"{mark}-Dfrom.file=yes\n# Gr\u00fc\u00dfe\n".encode(saved_as))
    result = machine.run()
    assert result.returncode == 0, result
    if refusal:
        assert f"Warning: VM options file {options} not used: {refusal}\n" in result.stderr
        assert "from.file=null\n" in result.stdout, result
    else:
        assert "from.file=yes\n" in result.stdout and "left out" not in result.stderr, result


@needs_search_settings
def test_an_option_from_the_file_the_vm_refuses_is_named_with_file_and_line(tmp_path, report_jar):
    machine = Machine(tmp_path, report_jar, ["--options-file", "--quiet"], private=jdk(17))
    options = machine.launcher.parent / "app.vmoptions"
    options.write_text("# tuning\n-Xmx96m\n-Xfoo\n")
    result = machine.run()
    assert result.returncode == 1, result
    assert "Unrecognized option: -Xfoo\n" in result.stderr, result
    assert f"Options from the VM options file {options}: line 2 -Xmx96m, line 3 -Xfoo\n" in \
        result.stderr, result


@pytest.mark.parametrize("mode, used", LINUX_OPTIONS_FILE_MODES)
@needs_search_settings
def test_vm_options_file(tmp_path, report_jar, mode, used):
    machine = Machine(tmp_path, report_jar, ["--options-file", "--vm-options", "-Xmx64m"],
                      private=jdk(17))
    options = machine.launcher.parent / "app.vmoptions"
    options.write_text("# more memory\n-Xmx96m\n\n  -Dfrom.file=yes  \nXmx1g\n")
    options.chmod(mode)
    result = machine.run()
    assert result.returncode == 0, result
    if used:
        # After the packed -Xmx64m, so the file's -Xmx96m wins.
        assert int(result.stdout.split("maxMemory=")[1].split()[0]) > 64 * 1024 * 1024, result
        assert "from.file=yes\n" in result.stdout, result
        assert f"Warning: line 5 of {options} left out: not a VM option: Xmx1g\n" \
            in result.stderr, result
    else:
        assert f"VM options file {options} not used: others may write it\n" in result.stderr
        assert "from.file=null\n" in result.stdout, result


def padded_to(text, size):
    """text followed by comment lines (each well inside the line limit) up to size bytes."""
    padding = size - len(text)
    lines = []
    while padding > 0:
        line = "#" * (min(padding, 1000) - 1) + "\n"
        lines.append(line)
        padding -= len(line)
    return text + "".join(lines)


LONGEST_OPTION = "-Dfrom.file=" + "y" * (1023 - len("-Dfrom.file="))
# text of the options file, from.file as the program sees it, what standard error says
OPTIONS_FILE_LIMITS = {
    "64-KiB-in-all": (padded_to("-Dfrom.file=yes\n", 64 * 1024), "yes", None),
    "one-byte-more": (padded_to("-Dfrom.file=yes\n", 64 * 1024 + 1), "null",
                      "VM options file {options} not used: larger than the limit\n"),
    "line-of-1023-bytes": (LONGEST_OPTION + "\r\n", LONGEST_OPTION[12:], None),
    "line-of-1024-bytes": ("-Xmx96m\n" + LONGEST_OPTION + "y\n", "null",
                           "Warning: line 2 of {options} left out: longer than 1023 bytes\n"),
    "control-character": ("-Dfrom.file=a\x01b\n", "null",
                          "Warning: line 1 of {options} left out: it holds a control character\n"),
}


@pytest.mark.parametrize("case", OPTIONS_FILE_LIMITS)
@needs_search_settings
def test_vm_options_file_limits(tmp_path, report_jar, case):
    text, from_file, message = OPTIONS_FILE_LIMITS[case]
    machine = Machine(tmp_path, report_jar, ["--options-file"], private=jdk(17))
    options = machine.launcher.parent / "app.vmoptions"
    options.write_bytes(text.encode())
    options.chmod(0o644)
    result = machine.run()
    assert result.returncode == 0, result
    assert f"from.file={from_file}\n" in result.stdout, result
    if message:
        assert message.format(options=options) in result.stderr, result
    else:
        assert "left out" not in result.stderr and "not used" not in result.stderr, result


@needs_search_settings
def test_vm_options_file_of_another_user_is_refused(tmp_path, report_jar):
    import pwd
    try:
        nobody = pwd.getpwnam("nobody")
    except KeyError:
        pytest.skip("no user nobody")
    if os.geteuid() != 0:
        pytest.skip("needs root to give a file away")
    machine = Machine(tmp_path, report_jar, ["--options-file"], private=jdk(17))
    options = machine.launcher.parent / "app.vmoptions"
    options.write_text("-Dfrom.file=yes\n")
    options.chmod(0o644)
    os.chown(options, nobody.pw_uid, nobody.pw_gid)
    result = machine.run()
    assert result.returncode == 0, result
    assert f"VM options file {options} not used: owned by another user\n" in result.stderr
    assert "from.file=null\n" in result.stdout, result


@pytest.mark.parametrize("link_owner", ["user", "other"])
@needs_search_settings
def test_vm_options_file_that_is_a_link_is_refused(tmp_path, report_jar, other_user, link_owner):
    """A link planted at the options file would have the launcher read, and echo line by line on
    standard error, any file the link leads to, such as a system file of the administrators."""
    machine = Machine(tmp_path, report_jar, ["--options-file"], private=jdk(17))
    target = tmp_path / "root-owned.txt"
    target.write_text("-Dfrom.file=yes\nroot:x:0:0:root:/root:/bin/bash\n")
    target.chmod(0o644)
    options = machine.launcher.parent / "app.vmoptions"
    options.symlink_to(target)
    if link_owner == "other":
        os.lchown(options, other_user.uid, other_user.gid)
    result = machine.run()
    assert result.returncode == 0, result
    assert f"VM options file {options} not used: a symbolic link\n" in result.stderr, result
    assert "root:x:0:0" not in result.stderr, result
    assert "from.file=null\n" in result.stdout, result
