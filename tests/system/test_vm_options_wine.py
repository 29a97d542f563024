"""The option list that reaches the VM in both Windows builds, under Wine, as the stand-in VM
records it: command line, embedded options, the Java agent, the class path option and the hooks."""
import pytest

from conftest import WIN32_LAUNCHER, WIN64_LAUNCHER, pack
from stubjvm_support import events, install_private_jre, make_stub_jar, read_stub_log, stub_jvm_dll

VM_OPTIONS = (r"-Dvm.second=2  -Xss2m -crypt -XX:+UseSerialGC -Dvm.home=# -cp #lib\opt.jar "
              r"-Dvm.title=My%20App -XX:MaxHeapFreeRatio=71")
CLASS_PATH = r"#lib\extra.jar;;@lib\rt-extra.jar;"

BUILDS = [("win64", WIN64_LAUNCHER, False), ("win32", WIN32_LAUNCHER, True)]


@pytest.mark.parametrize("target, launcher, windowed", BUILDS, ids=[b[0] for b in BUILDS])
def test_options_reach_the_vm_in_their_documented_order(tmp_path, request, target, launcher,
                                                         windowed):
    if not stub_jvm_dll(target).exists():
        pytest.skip(f"the stand-in Java VM (stubjre/bin/server/jvm.dll) is not built for {target}")
    wine = request.getfixturevalue("wine")  # only now: a Wine start costs seconds
    app = tmp_path / "app"
    (app / "bin").mkdir(parents=True)
    install_private_jre(app, target)
    jar = make_stub_jar(tmp_path / "app.jar", {"com/example/Main": "print-args\nexit 3"})
    exe = pack(launcher, app / "bin" / "app.exe", "--main-class", "com.example.Main", "--jar", jar,
               "--vm-options", VM_OPTIONS, "--class-path", CLASS_PATH)
    log = tmp_path / "stub.log"
    env = wine.env(WENDMOOR_STUBJVM_LOG=wine.windows_path(log))
    args = ["-Dcl.first=1", "-Xrs", "-cp", r"C:\x.jar", r"-Djava.class.path=C:\nowhere", "in.txt",
            "-Xmx300m"]
    if windowed:
        result, boxes = wine.run_windowed(exe, *args, env=env)
        assert boxes == [], result
    else:
        result = wine.run(exe, *args, env=env)
    assert result.returncode == 3, result

    recorded = read_stub_log(log)
    options = [(e["text"], e["hook"]) for e in sorted(events(recorded, "option"),
                                                       key=lambda e: e["index"])]
    agents = [text for text, _ in options if text.startswith("-javaagent:")]
    assert len(agents) == 1, options
    cache_file = agents[0][len("-javaagent:"):]
    home = wine.windows_path(app / "bin") + "\\"
    runtime = wine.windows_path(app) + "\\jre"
    class_path = ";".join([r"C:\x.jar", home + r"lib\opt.jar", cache_file, home + r"lib\extra.jar",
                           runtime + r"\lib\rt-extra.jar"])
    expected = [
        "-Dcl.first=1", "-Xrs", r"-Djava.class.path=C:\nowhere", "-Xmx300m",  # command line
        "-Dvm.second=2", "-Xss2m", "-Dvm.home=" + home, "-Dvm.title=My App",  # VM-OPTIONS
        "-javaagent:" + cache_file,
        "-XX:+UseSerialGC", "-XX:MaxHeapFreeRatio=71",  # VM-OPTIONS the parser left over
        "-Djava.class.path=" + class_path,
    ]
    assert options == [(text, None) for text in expected] + [("abort", "abort"), ("exit", "exit")]
    assert [e["args"] for e in events(recorded, "main-args")] == [["in.txt"]]
