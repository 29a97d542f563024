"""Helpers of the VM option tests: a test application that shows what the VM was given, and the
option list as the launcher's trace reports it."""
import os
import re
from pathlib import Path

from conftest import java_tool, run

SHOW_OPTIONS = """package t;
import java.lang.management.ManagementFactory;
public class ShowOptions {
    public static void main(String[] args) {
        System.out.println("class.path=" + System.getProperty("java.class.path"));
        for (String option : ManagementFactory.getRuntimeMXBean().getInputArguments())
            System.out.println("input=" + option);
        for (String key : new String[] {"cl.first", "vm.second", "vm.home", "vm.title", "agent.ran"})
            System.out.println("property " + key + "=" + System.getProperty(key));
        for (String arg : args)
            System.out.println("arg=" + arg);
    }
}
"""

AGENT = """package t;
public class Agent {
    public static void premain(String options, java.lang.instrument.Instrumentation instrumentation) {
        System.setProperty("agent.ran", "yes");
    }
}
"""


def build_agent_jar(tmp_path):
    """A jar with the main class t.ShowOptions that is its own Java agent (Premain-Class)."""
    src = tmp_path / "options-src"
    classes = tmp_path / "options-classes"
    (src / "t").mkdir(parents=True)
    (src / "t" / "ShowOptions.java").write_text(SHOW_OPTIONS)
    (src / "t" / "Agent.java").write_text(AGENT)
    classes.mkdir()
    result = run([java_tool("javac"), "--release", "17", "-d", classes, *sorted(src.rglob("*.java"))])
    assert result.returncode == 0, result
    manifest = tmp_path / "manifest.txt"
    manifest.write_text("Premain-Class: t.Agent\n")
    jar = tmp_path / "options.jar"
    result = run([java_tool("jar"), "cfm", jar, manifest, "-C", classes, "."])
    assert result.returncode == 0, result
    return jar


_ADD_OPTION = re.compile(r"^\[[^\]]*\]: Add Option  (.*)$")


def traced_options(stderr):
    """The option texts in the order the launcher added them, from its "Add Option" trace lines."""
    return [m.group(1) for line in stderr.splitlines() if (m := _ADD_OPTION.match(line))]


def printed(stdout, prefix):
    """The values of the lines of stdout that begin with prefix, in order."""
    return [line[len(prefix):] for line in stdout.splitlines() if line.startswith(prefix)]


def directory_of(path):
    return os.path.realpath(Path(path).parent) + os.sep
