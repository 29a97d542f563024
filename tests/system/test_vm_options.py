"""The option list that reaches the VM: command line, embedded VM options, the Java agent, the
class path option and the hooks, in their order, on Linux with the real JDK."""
import os
from pathlib import Path

import pytest

from args_support import build_agent_jar, directory_of, printed, traced_options
from conftest import clean_env, jdk_homes, run
from launch_support import make_private_jre_app
from vm_options_cases import (LINUX, command_line, expected_options, packed_class_path,
                              packed_vm_options)

JDK = jdk_homes()[0]


@pytest.fixture(scope="module")
def agent_jar(tmp_path_factory):
    return build_agent_jar(tmp_path_factory.mktemp("agent"))


def launch(tmp_path, launcher, *args):
    sysroot = tmp_path / "sysroot"
    sysroot.mkdir(exist_ok=True)
    env = clean_env(WENDMOOR_SYSROOT=sysroot, TRACE="", LANG="C.UTF-8")
    return run([launcher, *args], env=env, cwd=tmp_path)


def test_options_reach_the_vm_in_their_documented_order(tmp_path, agent_jar):
    launcher = make_private_jre_app(tmp_path, JDK, jar=agent_jar, pack_options=[
        "--main-class", "t.ShowOptions", "--vm-options", packed_vm_options(LINUX),
        "--class-path", packed_class_path(LINUX)])
    command_line_jar = str(tmp_path / "cmdline.jar")
    result = launch(tmp_path, launcher, *command_line(command_line_jar, "/nowhere"))
    assert result.returncode == 0, result

    home = directory_of(launcher)
    runtime = str(launcher.parent.parent / "jre")
    agents = [o for o in traced_options(result.stderr) if o.startswith("-javaagent:")]
    assert len(agents) == 1, result
    cache_file = agents[0][len("-javaagent:"):]
    vm_options, class_path = expected_options(LINUX, home, runtime, command_line_jar, "/nowhere",
                                              cache_file)
    assert traced_options(result.stderr) == vm_options + [
        "-Djava.class.path=" + class_path, "abort", "exit"], result

    # The VM itself (which lists every option but the class path ones): every option arrived in
    # order, the launcher's class path won over the command line's, the cache file served as the
    # Java agent, and main got the one application word.
    assert printed(result.stdout, "input=") == [
        o for o in vm_options if not o.startswith("-Djava.class.path=")] + ["abort", "exit"], result
    assert printed(result.stdout, "class.path=") == [class_path], result
    assert printed(result.stdout, "property ") == [
        "cl.first=1", "vm.second=2", "vm.home=" + home, "vm.title=My App", "agent.ran=yes"], result
    assert printed(result.stdout, "arg=") == ["in.txt"], result
    # Class path entry and agent are the checked cache file, by its own path.
    assert Path(cache_file).parent.name == "cache" and Path(cache_file).is_file()


# Linux only: the real VM refuses the stray "-cp"; the stand-in VM takes any option it is given.
def test_failed_second_pass_hands_every_token_to_the_vm(tmp_path, agent_jar):
    # A "-cp" as the last embedded token fails the second pass: the option it added stays, and
    # all tokens, the one already taken included, go to the VM as they stand.
    launcher = make_private_jre_app(tmp_path, JDK, jar=agent_jar, pack_options=[
        "--main-class", "t.ShowOptions", "--vm-options", "-Dvm.second=2 -cp"])
    result = launch(tmp_path, launcher, "-Dcl.first=1")
    assert "-cp requires class path specification\n" in result.stderr, result
    options = traced_options(result.stderr)
    assert options[:4] == ["-Dcl.first=1", "-Dvm.second=2", "-Dvm.second=2", "-cp"], result
    assert options[-2:] == ["abort", "exit"], result
    # The real VM refuses the stray "-cp", so the launch ends as for any refused option.
    assert result.returncode == 1, result
    assert "Could not create the Java virtual machine.\n" in result.stderr, result
