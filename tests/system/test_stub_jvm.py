"""The stand-in Java VM itself, under Wine in both bitnesses, driven the way the launcher drives it
(stubjvm_driver.exe): where it must behave like HotSpot, the launcher's Windows tests rely on it."""
import pytest

from conftest import BUILD
from stubjvm_support import (STUBJVM_FATAL_EXIT_CODE, events, make_stub_jar, read_stub_log,
                             stub_jre_variant, stub_jvm_dll)

TARGETS = ["win64", "win32"]
MAIN = "com/example/Main"


def driver(target):
    return BUILD / target / "stubjvm_driver.exe"


@pytest.fixture
def run_driver(request, tmp_path):
    """Runs the driver against a jvm.dll; returns (result, recorded events)."""
    def run(target, vm_options, main="com.example.Main", args=(), switches=(), jvm=None, **env):
        if not driver(target).exists():
            pytest.skip(f"the stand-in Java VM is not built for {target}")
        wine = request.getfixturevalue("wine")
        log = tmp_path / f"stub-{len(list(tmp_path.glob('stub-*')))}.log"
        environment = wine.env(WENDMOOR_STUBJVM_LOG=wine.windows_path(log),
                               LC_ALL="C.UTF-8",  # Wine then uses the ANSI code page 1252
                               **env)
        dll = wine.windows_path(jvm or stub_jvm_dll(target))
        result = wine.run(driver(target), dll, *switches, *vm_options, "--", main, *args,
                          env=environment)
        return result, read_stub_log(log)
    return run


def class_path(request, *paths):
    wine = request.getfixturevalue("wine")
    return "-Djava.class.path=" + ";".join(wine.windows_path(p) if p else "" for p in paths)


@pytest.mark.parametrize("target", TARGETS)
def test_main_gets_decoded_arguments_and_exits_through_the_hook(run_driver, request, tmp_path,
                                                                target):
    jar = make_stub_jar(tmp_path / "app.jar", {MAIN: "# greeting\nprint-args\nprint hello\nexit 3"})
    result, log = run_driver(target, ["-Xmx64m", class_path(request, None, jar, None)],
                             args=["a", "café", ""])
    assert result.returncode == 3, result
    assert result.stdout == "arg[0]=a\narg[1]=café\narg[2]=\nhello\ndriver: exit hook 3\n", result
    assert events(log, "create") == [{"event": "create", "version": 0x10002, "nOptions": 4,
                                      "ignoreUnrecognized": False}]
    assert [(e["text"], e["hook"]) for e in events(log, "option")][2:] == [("abort", "abort"),
                                                                           ("exit", "exit")]
    assert events(log, "created")[0]["classPath"] == [request.getfixturevalue("wine")
                                                      .windows_path(jar)]
    assert {"event": "findclass", "name": MAIN, "found": True} in log
    assert [e["args"] for e in events(log, "main-args")] == [["a", "café", ""]]
    # System.exit ends the process after the hook: the VM is never destroyed.
    assert [e["event"] for e in log[-2:]] == ["exit-hook", "exit"]
    assert events(log, "exit-hook") == [{"event": "exit-hook", "code": 3}]


REFUSED = [
    ("-Xbogus", "Unrecognized option: -Xbogus"),
    ("-server", "Unrecognized option: -server"),
    ("-XX:+NoSuchFlag", "Unrecognized VM option 'NoSuchFlag'"),
    ("-XX:NoSuchFlag=1", "Unrecognized VM option 'NoSuchFlag=1'"),
    ("-XX:+MaxHeapSize", "Unexpected +/- setting in VM option 'MaxHeapSize'"),
    ("-Xmx64q", "Invalid maximum heap size: -Xmx64q"),
    ("-Xcheck:foo", "Unrecognized check option: -Xcheck:foo"),
    ("-Xshare:foo", "Unrecognized option: -Xshare:foo"),
]


@pytest.mark.parametrize("option, message", REFUSED, ids=[r[0] for r in REFUSED])
def test_options_hotspot_refuses_fail_the_creation(run_driver, option, message):
    result, log = run_driver("win64", ["-Dok=1", option, "-Xss1m"])
    assert result.returncode == 1, result
    assert message in result.stderr.splitlines(), result
    assert result.stdout.startswith("driver: create failed -"), result
    failed = events(log, "create-failed")
    assert [(e["index"], e["option"]) for e in failed] == [(1, option)]
    assert not events(log, "findclass")


INIT_FAILURES = [
    ("-javaagent:missing-agent.jar", ["Error opening zip file or JAR manifest missing : missing-agent.jar",
                                      "Error occurred during initialization of VM",
                                      "agent library failed to init: instrument"]),
    ("-Xmx1k", ["Error occurred during initialization of VM", "Too small maximum heap"]),
]


@pytest.mark.parametrize("option, lines", INIT_FAILURES, ids=["agent", "heap"])
def test_failures_while_initialising_abort_the_process(run_driver, option, lines):
    # HotSpot reads every option first (the hooks come last), then fails, calls the abort hook
    # and ends the process with 1: JNI_CreateJavaVM never returns.
    result, log = run_driver("win64", [option, "-Xrs"])
    assert (result.returncode, result.stdout) == (1, "driver: abort hook\n"), result
    assert result.stderr.splitlines() == lines, result
    assert [e["event"] for e in log[-3:]] == ["init-failed", "abort-hook", "exit"]


@pytest.mark.parametrize("target", TARGETS)
def test_options_hotspot_accepts_create_the_vm(run_driver, request, tmp_path, target):
    jar = make_stub_jar(tmp_path / "app.jar", {MAIN: "print ok"})
    agent = tmp_path / "agent.jar"
    agent.write_bytes(b"PK")
    wine = request.getfixturevalue("wine")
    accepted = ["-Dempty=", "-Dflag", "-verbose:gc", "-Xint", "-Xms8m", "-Xss512k", "-Xrs",
                "-Xcheck:jni", "-Xshare:auto", "-XX:+UseSerialGC", "-XX:MaxHeapFreeRatio=71",
                "-ea:com.example...", "--add-opens=java.base/java.lang=ALL-UNNAMED",
                "-javaagent:" + wine.windows_path(agent) + "=opt", class_path(request, jar)]
    result, log = run_driver(target, accepted)
    assert result.returncode == 0, result
    assert result.stdout.splitlines()[0] == "ok", result
    assert not events(log, "create-failed")


def test_ignore_unrecognized_skips_only_x_options(run_driver):
    result, _ = run_driver("win64", ["-Xbogus", "-XX:+NoSuchFlag"], switches=["--ignore-unrecognized"],
                           main="java.lang.Object")
    assert "driver: create failed" not in result.stdout, result
    result, _ = run_driver("win64", ["-Xbogus", "-bogus"], switches=["--ignore-unrecognized"])
    assert "Unrecognized option: -bogus" in result.stderr.splitlines(), result


LOOKUPS = [
    # (how the class is offered, found)
    ("jar-elsewhere", False),
    ("folder", True),
    ("deflated-jar", True),
]


@pytest.mark.parametrize("layout, found", LOOKUPS, ids=[l[0] for l in LOOKUPS])
def test_classes_come_only_from_the_class_path(run_driver, request, tmp_path, layout, found):
    script = "print found it"
    if layout == "jar-elsewhere":
        make_stub_jar(tmp_path / "not-on-path.jar", {MAIN: script})
        entry = make_stub_jar(tmp_path / "other.jar", {"com/example/Other": script})
    elif layout == "folder":
        entry = tmp_path / "classes"
        (entry / "com" / "example").mkdir(parents=True)
        (entry / "com" / "example" / "Main.class").write_text(script)
    else:
        entry = make_stub_jar(tmp_path / "deflated.jar",
                              {MAIN: script + "\n" + "# padding so that deflate pays\n" * 20},
                              deflated=True)
    result, log = run_driver("win64", [class_path(request, tmp_path / "missing.jar", entry)])
    assert {"event": "findclass", "name": MAIN, "found": found} in log
    if found:
        assert result.returncode == 0 and result.stdout.startswith("found it\n"), result
    else:
        assert result.returncode == 1, result
        assert result.stderr == \
            'Exception in thread "main" java.lang.NoClassDefFoundError: com/example/Main\n', result
        assert {"event": "describe",
                "exception": "java.lang.NoClassDefFoundError: com/example/Main"} in log


METHODS = [
    ("no-main", 'Exception in thread "main" java.lang.NoSuchMethodError: main'),
    ("throw java.lang.IllegalStateException bad state",
     'Exception in thread "main" java.lang.IllegalStateException: bad state'),
]


@pytest.mark.parametrize("script, described", METHODS, ids=["no-main", "throw"])
def test_missing_main_and_thrown_exceptions_are_described(run_driver, request, tmp_path, script,
                                                          described):
    jar = make_stub_jar(tmp_path / "app.jar", {MAIN: script + "\nprint not reached"})
    result, log = run_driver("win64", [class_path(request, jar)])
    assert result.returncode == 1, result
    assert result.stderr.splitlines() == [described], result
    assert "not reached" not in result.stdout
    assert events(log, "destroy"), log


DECODING = [
    # (driver switches, environment, expected text of "café" given as ANSI bytes)
    ([], {}, "café"),  # String(byte[], sun.jnu.encoding)
    (["--default-charset"], {}, "café"),  # Java 17: the default charset is the ANSI code page
    (["--default-charset"], {"WENDMOOR_STUBJVM_DEFAULT_CHARSET": "UTF-8"}, "caf\ufffd"),  # Java 18+
    ([], {"WENDMOOR_STUBJVM_DEFAULT_CHARSET": "UTF-8"}, "café"),  # the named charset still wins
]


@pytest.mark.parametrize("switches, env, expected", DECODING,
                         ids=["jnu", "default-ansi", "default-utf8", "jnu-under-utf8"])
def test_argument_bytes_are_decoded_with_the_charset_asked_for(run_driver, request, tmp_path,
                                                               switches, env, expected):
    jar = make_stub_jar(tmp_path / "app.jar", {MAIN: "print-args"})
    result, log = run_driver("win64", [class_path(request, jar)], args=["café"],
                             switches=switches, **env)
    assert result.returncode == 0, result
    assert events(log, "created")[0]["jnuEncoding"] == "Cp1252"
    assert [e["args"] for e in events(log, "main-args")] == [[expected]]
    assert result.stdout.splitlines()[0] == "arg[0]=" + expected


@pytest.mark.parametrize("target", TARGETS)
def test_second_thread_attaches_and_hands_off(run_driver, request, tmp_path, target):
    jar = make_stub_jar(tmp_path / "app.jar",
                        {MAIN: "single-instance\nwait-handoffs 1 20000\nprint-args"})
    result, log = run_driver(target, [class_path(request, jar)], args=["x", "ü"],
                             switches=["--handoff"])
    assert result.returncode == 0, result
    assert [e["args"] for e in events(log, "init-single-args")] == [["x", "ü"]]
    assert events(log, "wait-handoffs") == [{"event": "wait-handoffs", "count": 1,
                                             "reached": True}]
    assert [(e["ok"], e["thread"]) for e in events(log, "attach")] == [(True, "Thread-0")]
    assert len(events(log, "detach")) == 2  # the hand-off thread and the main thread
    assert log[-1]["event"] == "destroy", log
    assert "driver: destroy 0, result 0" in result.stdout


def test_jni_functions_the_launcher_does_not_use_end_the_process(run_driver):
    result, log = run_driver("win64", [], switches=["--unsupported"])
    assert result.returncode == STUBJVM_FATAL_EXIT_CODE, result
    assert "stub VM fatal error: unsupported JNI function GetVersion" in result.stderr
    assert events(log, "unsupported") == [{"event": "unsupported", "function": "GetVersion"}]


def test_variants_miss_an_export_or_need_their_bin_folder(run_driver, request, tmp_path):
    result, _ = run_driver("win64", [], jvm=stub_jre_variant("win64", "no-default-args")
                           / "bin" / "server" / "jvm.dll")
    assert (result.returncode, result.stderr) == (6, "driver: missing exports\n"), result
    needs_dep = stub_jre_variant("win64", "needs-bin-dep")
    result, _ = run_driver("win64", [], jvm=needs_dep / "bin" / "server" / "jvm.dll")
    assert result.returncode == 6 and "cannot load" in result.stderr, result
    wine = request.getfixturevalue("wine")
    jar = make_stub_jar(tmp_path / "app.jar", {MAIN: "print loaded"})
    result, _ = run_driver("win64", [class_path(request, jar)],
                           jvm=needs_dep / "bin" / "server" / "jvm.dll",
                           WINEPATH=wine.windows_path(needs_dep / "bin"))
    assert result.returncode == 0 and result.stdout.startswith("loaded\n"), result


@pytest.fixture(scope="module")
def splash_class_files(tmp_path_factory):
    """javac's wendmoor/Splash.class (a constructor with code, a SourceFile attribute and the
    native close) and one of another name."""
    from conftest import java_tool, run
    folder = tmp_path_factory.mktemp("splash-classes")
    sources = {"Splash": "package wendmoor; public final class Splash {\n"
                         "    public static native void close();\n}\n",
               "Other": "package wendmoor; public final class Other {}\n"}
    for name, text in sources.items():
        (folder / f"{name}.java").write_text(text)
    result = run([java_tool("javac"), "--release", "8", "-d", folder,
                  *(folder / f"{name}.java" for name in sources)])
    assert result.returncode == 0, result
    return {name: (folder / "wendmoor" / f"{name}.class").read_bytes() for name in sources}


@pytest.mark.parametrize("target", TARGETS)
def test_a_defined_class_gets_its_native_close_called_by_the_script(run_driver, request, tmp_path,
                                                                   splash_class_files, target):
    class_file = tmp_path / "Splash.class"
    class_file.write_bytes(splash_class_files["Splash"])
    jar = make_stub_jar(tmp_path / "app.jar", {MAIN: "splash-close\nsplash-close\nprint done"})
    wine = request.getfixturevalue("wine")
    result, log = run_driver(target, [class_path(request, jar)],
                             switches=["--define", wine.windows_path(class_file)])
    assert result.returncode == 0, result
    assert result.stdout.splitlines()[:4] == ["driver: register 0", "driver: native close",
                                              "driver: native close", "done"], result
    assert events(log, "defineclass") == [{"event": "defineclass", "name": "wendmoor/Splash",
                                           "loader": "system", "error": None}]
    assert [e["outcome"] for e in events(log, "splash-close")] == ["returned", "returned"]


def _cut(data):
    return data[:len(data) // 2]


REFUSED_DEFINITIONS = [
    # (class file, registered method, what the driver prints, the exception described)
    (lambda files: b"\xca\xfe\xba\xbf" + files["Splash"][4:], "close()V", "define failed",
     "java.lang.ClassFormatError: Incompatible magic value"),
    (lambda files: _cut(files["Splash"]), "close()V", "define failed",
     "java.lang.ClassFormatError: Truncated class file"),
    (lambda files: files["Splash"] + b"\0", "close()V", "define failed",
     "java.lang.ClassFormatError: Extra bytes at the end"),
    (lambda files: files["Other"], "close()V", "define failed",
     "java.lang.NoClassDefFoundError: wendmoor/Splash (wrong name: wendmoor/Other)"),
    (lambda files: files["Splash"], "open()V", "register -1",
     "java.lang.NoSuchMethodError: Method 'wendmoor.Splash.open()V' name or signature does not "
     "match"),
    (lambda files: files["Splash"], "close(I)V", "register -1",
     "java.lang.NoSuchMethodError: Method 'wendmoor.Splash.close(I)V' name or signature does not "
     "match"),
    (lambda files: files["Splash"], "<init>()V", "register -1",
     "java.lang.NoSuchMethodError: Method 'wendmoor.Splash.<init>()V' is not declared as native"),
]


@pytest.mark.parametrize("make, registered, printed, described", REFUSED_DEFINITIONS,
                         ids=["magic", "truncated", "extra-bytes", "wrong-name", "unknown-method",
                              "other-signature", "not-native"])
def test_bad_class_bytes_and_unknown_natives_are_refused_as_hotspot_does(
        run_driver, request, tmp_path, splash_class_files, make, registered, printed, described):
    class_file = tmp_path / "Splash.class"
    class_file.write_bytes(make(splash_class_files))
    # Without a registered close the script's call fails as Java's would.
    jar = make_stub_jar(tmp_path / "app.jar", {MAIN: "splash-close\nprint not reached"})
    wine = request.getfixturevalue("wine")
    result, log = run_driver("win64", [class_path(request, jar)],
                             switches=["--define", wine.windows_path(class_file),
                                       "--register", registered])
    assert result.stdout.splitlines()[0] == "driver: " + printed, result
    assert result.stderr.splitlines()[0].startswith('Exception in thread "main" ' + described), \
        result
    outcome = "java.lang.ClassNotFoundException" if printed == "define failed" else \
        "java.lang.UnsatisfiedLinkError"
    assert [e["outcome"] for e in events(log, "splash-close")] == [outcome]
    assert "not reached" not in result.stdout
    assert result.returncode == 1, result


def test_a_class_is_defined_only_once(run_driver, request, tmp_path, splash_class_files):
    class_file = tmp_path / "Splash.class"
    class_file.write_bytes(splash_class_files["Splash"])
    jar = make_stub_jar(tmp_path / "app.jar", {MAIN: "print main"})
    wine = request.getfixturevalue("wine")
    path = wine.windows_path(class_file)
    result, log = run_driver("win64", [class_path(request, jar)],
                             switches=["--define", path, "--define", path])
    # The driver defines twice when given the switch twice: the second is refused.
    assert [e["error"] for e in events(log, "defineclass")] == [None, "java.lang.LinkageError"], log
    assert "attempted duplicate class definition for wendmoor.Splash." in result.stderr, result
