"""The option list that reaches the VM in both Windows builds, under Wine, as the stand-in VM
records it: command line, embedded options, the Java agent, the class path option and the hooks."""
import pytest

from conftest import WIN32_LAUNCHER, WIN64_LAUNCHER, pack
from stubjvm_support import events, install_private_jre, make_stub_jar, read_stub_log, stub_jvm_dll
from vm_options_cases import (WINDOWS, command_line, expected_options, packed_class_path,
                              packed_vm_options)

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
               "--vm-options", packed_vm_options(WINDOWS), "--class-path",
               packed_class_path(WINDOWS))
    log = tmp_path / "stub.log"
    env = wine.env(WENDMOOR_STUBJVM_LOG=wine.windows_path(log))
    args = command_line(r"C:\x.jar", r"C:\nowhere")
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
    vm_options, class_path = expected_options(WINDOWS, home, runtime, r"C:\x.jar", r"C:\nowhere",
                                              cache_file)
    expected = vm_options + ["-Djava.class.path=" + class_path]
    assert options == [(text, None) for text in expected] + [("abort", "abort"), ("exit", "exit")]
    assert [e["args"] for e in events(recorded, "main-args")] == [["in.txt"]]
