"""What an end user reads when a launcher packed with launch settings cannot start the
application, Linux launcher with the machine's real JDKs: one report in plain words when no Java
is found (the places in Linux words, every one of them after it and in the trace), and a main
class that cannot be loaded told as the java command tells it. Launchers without settings keep
their texts (test_java_search.py, test_launch.py)."""
import re
import zipfile

import pytest

from conftest import LINUX_LAUNCHER, build_jar, clean_env, jdk_homes, pack, run
from runtime_support import KEY1, fake_posix_jre, needs_search_settings, write_registry_file

JDKS = jdk_homes()
JDK17 = next((j for j in JDKS if "17" in j.name), JDKS[0])
ELF32_HEADER = b"\x7fELF\x01\x01\x01" + bytes(57)
BUILD_LINE = re.compile(r"Build [A-Z][a-z]{2} [ \d]\d \d{4}\n")

PROGRAMS = {
    "e/Good.java": 'package e; public class Good { public static void main(String[] a) { '
                   'System.out.println("ran"); } }',
    "e/Sub.java": "package e; public class Sub extends Base { public static void main(String[] a) {} }",
    "e/Base.java": "package e; public class Base {}",
    "e/Init.java": 'package e; public class Init { static { if (true) throw new '
                   'IllegalStateException("static boom"); } public static void main(String[] a) {} }',
    "e/Throws.java": 'package e; public class Throws { public static void main(String[] a) { '
                     'throw new IllegalStateException("boom"); } }',
}


@pytest.fixture(scope="module")
def jars(tmp_path_factory):
    """app.jar with every class but e.Base (so that e.Sub lacks its superclass), and a jar that
    holds e/Good.class at its root under the name Good (the wrong name for its package)."""
    tmp = tmp_path_factory.mktemp("end-user-jars")
    full = build_jar(tmp, PROGRAMS, "full.jar")
    app, wrong = tmp / "app.jar", tmp / "wrong-name.jar"
    with zipfile.ZipFile(full) as source, zipfile.ZipFile(app, "w") as out, \
            zipfile.ZipFile(wrong, "w") as misplaced:
        for name in source.namelist():
            if name != "e/Base.class":
                out.writestr(name, source.read(name))
        misplaced.writestr("Good.class", source.read("e/Good.class"))
    return {"app": app, "wrong-name": wrong}


class Machine:
    """A launcher without a runtime anywhere, in a machine root of its own; PATH holds no java."""

    def __init__(self, tmp_path, jar, *pack_options, name="Demo"):
        self.root = tmp_path / "sysroot"
        self.root.mkdir()
        self.app = tmp_path / "app"
        self.launcher = self.app / "bin" / name
        self.launcher.parent.mkdir(parents=True)
        pack(LINUX_LAUNCHER, self.launcher, "--main-class", "e.Good", "--jar", jar,
             *pack_options)
        self.env = {"PATH": "/nowhere"}

    def system_runtime(self, name, library_bytes=b"", java_version=None):
        home = fake_posix_jre(self.root / "usr" / "lib" / "jvm" / name,
                              library_bytes=library_bytes)
        (home / "lib" / "libjava.so").write_bytes(library_bytes)
        if java_version:
            (home / "release").write_text(f'JAVA_VERSION="{java_version}"\n')
        return home

    def run(self, **env):
        return run([self.launcher], env=clean_env(WENDMOOR_SYSROOT=self.root,
                                                  **{**self.env, **env}))


def report_of(result):
    """Standard error without the build line, which must come once, at the end."""
    builds = BUILD_LINE.findall(result.stderr)
    assert len(builds) == 1 and result.stderr.endswith(builds[0]), result
    return result.stderr[:-len(builds[0])]


# id: (pack options, how the machine is set up, the report on standard error before the build
# line; {app} and {root} stand for the application's and the machine root's folders)
NO_JAVA_CASES = {
    "our-sentence": (
        ["--find-installed-java", "--java-version", "17"], lambda m: None,
        "Demo needs Java 17 or later (64-bit), which was not found on this computer.\n"
        "Searched: the runtime beside the application, JAVA_HOME (not set), PATH and "
        "{root}/usr/lib/jvm; found no Java runtime.\n"
        "Every place searched:\n"
        "  {app}/lib/libjava.so (missing)\n"
        "  {app}/jre/lib/libjava.so (missing)\n"
        "  JAVA_HOME (not set)\n"
        "  PATH (no java)\n"
        "  {root}/usr/lib/jvm (no such folder)\n"),
    "vendor-text-and-address": (
        ["--java-version", "17..21", "--no-java-message", "Demo needs a newer Java.\nAsk IT.",
         "--download-url", "https://example.com/get-java"], lambda m: None,
        "Demo needs a newer Java.\nAsk IT.\n"
        "Download: https://example.com/get-java\n"
        "Searched for Java 17 to 21 (64-bit): the runtime beside the application; found no Java "
        "runtime.\n"
        "Every place searched:\n"
        "  {app}/lib/libjava.so (missing)\n"
        "  {app}/jre/lib/libjava.so (missing)\n"),
    "runtimes-too-old-and-32-bit": (
        ["--find-installed-java", "--java-version", "17"], lambda m: (
            m.env.update(JAVA_HOME=str(m.system_runtime("jdk11", java_version="11.0.2"))),
            m.system_runtime("jdk21-32", ELF32_HEADER, "21.0.1")),
        "Demo needs Java 17 or later (64-bit), which was not found on this computer.\n"
        "Searched: the runtime beside the application, JAVA_HOME, PATH and {root}/usr/lib/jvm; "
        "found 2 Java runtimes: Java 11 (too old), Java 21 (32-bit).\n"
        "Every place searched:\n"
        "  {app}/lib/libjava.so (missing)\n"
        "  {app}/jre/lib/libjava.so (missing)\n"
        "  PATH (no java)\n"
        "  JAVA_HOME {root}/usr/lib/jvm/jdk11 (Java 11, outside 17)\n"
        "  {root}/usr/lib/jvm/jdk21-32 (a 32-bit runtime; this launcher is 64-bit: use a 64-bit "
        "Java runtime)\n"),
    "registry-file-in-use": (
        ["--quiet"], lambda m: write_registry_file(m.root, {KEY1: {"CurrentVersion": "17"}}),
        "Demo needs Java (64-bit), which was not found on this computer.\n"
        "Searched: the runtime beside the application and the registry; found no Java runtime.\n"
        "Every place searched:\n"
        "  {app}/lib/libjava.so (missing)\n"
        "  {app}/jre/lib/libjava.so (missing)\n"
        f"  HKLM\\{KEY1}\\17 (no such key)\n"
        "  HKLM\\SOFTWARE\\Tamberlin Ltd.\\Java Runtime Environment (no such key)\n"),
}


@needs_search_settings
@pytest.mark.parametrize("case", NO_JAVA_CASES, ids=list(NO_JAVA_CASES))
def test_no_java_is_one_report_in_plain_words(tmp_path, jars, case):
    options, arrange, expected = NO_JAVA_CASES[case]
    machine = Machine(tmp_path, jars["app"], *options)
    arrange(machine)
    result = machine.run()
    assert result.returncode == 2, result
    assert report_of(result) == expected.format(app=machine.app, root=machine.root), result
    for windows_word in ("java.dll", "(null)", "Java 2 Runtime Environment", "GetJREHome"):
        assert windows_word not in result.stderr, result


@needs_search_settings
def test_no_java_trace_lists_every_place(tmp_path, jars):
    machine = Machine(tmp_path, jars["app"], "--find-installed-java")
    result = machine.run(TRACE="1")
    assert result.returncode == 2, result
    for place in (f"{machine.app}/lib/libjava.so (missing)", "JAVA_HOME (not set)",
                  "PATH (no java)", f"{machine.root}/usr/lib/jvm (no such folder)"):
        assert f"[Demo]: Searched {place}\n" in result.stderr, result
    # Registry keys are named only where the machine has a registry.
    assert "Searched HKLM" not in result.stderr, result


def test_no_java_without_settings_keeps_the_launchers_lines(tmp_path, jars):
    machine = Machine(tmp_path, jars["app"])
    result = machine.run()
    assert result.returncode == 2, result
    assert "Error: could not find java.dll\nBuild " in result.stderr, result
    assert "Error: could not find Java 2 Runtime Environment ((null)).\nSearched: " \
        in result.stderr, result


def launcher_with_jdk17(tmp_path, main_class, jar):
    """A launcher with settings (quiet) whose private runtime is the JDK 17."""
    launcher = tmp_path / "app" / "bin" / "Demo"
    launcher.parent.mkdir(parents=True)
    (tmp_path / "app" / "jre").symlink_to(JDK17)
    return pack(LINUX_LAUNCHER, launcher, "--main-class", main_class, "--jar", jar, "--quiet")


def java_stderr(jar, main_class, jdk=JDK17):
    """What the JDK's own java command prints for the main class."""
    result = run([jdk / "bin" / "java", "-cp", jar, main_class])
    assert result.returncode == 1, result
    return result.stderr


# id: (jar, main class)
NOT_LOADED_CASES = {
    "no-such-class": ("app", "e.Missing"),
    "no-superclass": ("app", "e.Sub"),
    "wrong-name": ("wrong-name", "Good"),
}


@pytest.mark.parametrize("case", NOT_LOADED_CASES, ids=list(NOT_LOADED_CASES))
def test_main_class_not_loaded_reads_as_java_tells_it(tmp_path, jars, case):
    jar, main_class = NOT_LOADED_CASES[case]
    launcher = launcher_with_jdk17(tmp_path, main_class, jars[jar])
    result = run([launcher], env=clean_env(WENDMOOR_SYSROOT=tmp_path, TRACE="1"))
    assert result.returncode == 1, result
    expected = java_stderr(jars[jar], main_class)
    assert expected.startswith(f"Error: Could not find or load main class {main_class}\n"
                               "Caused by: "), expected
    report = "".join(line for line in result.stderr.splitlines(keepends=True)
                     if not line.startswith("[Demo]: "))
    assert report == expected, result
    # The trace names the class path searched, with the cache file under its own name.
    traced = re.search(rf"\[Demo\]: Main class {re.escape(main_class)} not loaded from the class "
                       r"path (.*)\n", result.stderr)
    assert traced and re.fullmatch(r".*/\.corvane/cache/Demo\.[0-9A-F]{32}\.dat",
                                   traced.group(1)), result


def test_class_file_too_new_reads_as_java_tells_it(tmp_path):
    # A class file of Java 25 (major version 69), made from JDK 17's by raising the version in
    # its header: the VM refuses it on the version alone, before it reads anything else.
    with zipfile.ZipFile(build_jar(tmp_path, PROGRAMS, "full.jar")) as source:
        good = bytearray(source.read("e/Good.class"))
    assert good[:4] == b"\xca\xfe\xba\xbe"
    good[4:8] = (0).to_bytes(2, "big") + (69).to_bytes(2, "big")
    jar = tmp_path / "new.jar"
    with zipfile.ZipFile(jar, "w") as out:
        out.writestr("e/Good.class", bytes(good))
    launcher = launcher_with_jdk17(tmp_path, "e.Good", jar)
    result = run([launcher], env=clean_env(WENDMOOR_SYSROOT=tmp_path))
    assert result.returncode == 1, result
    assert result.stderr == java_stderr(jar, "e.Good"), result
    assert result.stderr.startswith("Error: LinkageError occurred while loading main class "
                                    "e.Good\n\tjava.lang.UnsupportedClassVersionError: "), result
    assert "(class file version 69.0)" in result.stderr, result


# id: (main class, what standard error begins with)
STACK_TRACE_CASES = {
    "main-throws": ("e.Throws", 'Exception in thread "main" java.lang.IllegalStateException: '
                                "boom\n\tat e.Throws.main(Throws.java:1)\n"),
    "static-initialiser": ("e.Init", 'Exception in thread "main" '
                                     "java.lang.ExceptionInInitializerError\nCaused by: "
                                     "java.lang.IllegalStateException: static boom\n"),
}


@pytest.mark.parametrize("case", STACK_TRACE_CASES, ids=list(STACK_TRACE_CASES))
def test_exceptions_of_the_application_keep_their_stack_trace(tmp_path, jars, case):
    main_class, beginning = STACK_TRACE_CASES[case]
    launcher = launcher_with_jdk17(tmp_path, main_class, jars["app"])
    result = run([launcher], env=clean_env(WENDMOOR_SYSROOT=tmp_path))
    assert result.returncode == 1, result
    assert result.stderr.startswith(beginning), result
    assert "Could not find or load main class" not in result.stderr, result
