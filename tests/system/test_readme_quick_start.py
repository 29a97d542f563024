"""The README's quick start, run as a reader would run it: its first example is the form a
command-line tool wants, and it does what the text says."""
import re
from pathlib import Path

from conftest import LINUX_LAUNCHER, PACKER, build_jar, clean_env, run

REPO = Path(__file__).resolve().parents[2]
TOOL = {"com/example/Tool.java": """package com.example;
public class Tool {
    public static void main(String[] args) {
        System.out.println("tool got " + String.join("|", args));
        System.out.println("second line");
    }
}
"""}


def quick_start_examples():
    text = (REPO / "README.md").read_text()
    section = text[text.index("## Quick start\n"):]
    section = section[:section.index("\n## ", 1)]
    return re.findall(r"```sh\n(.*?)```", section, re.S)


def test_the_first_example_is_a_quiet_command_line_tool_and_runs(tmp_path):
    first = quick_start_examples()[0]
    assert "--quiet --pass-arguments --no-jar" in first
    build_jar(tmp_path, TOOL, "mytool.jar")
    build_jar(tmp_path, {"h/Helper.java": "package h; public class Helper {}"}, "helper.jar")
    script = (first.replace("build/linux/wendmoor-pack", str(PACKER))
              .replace("build/linux/Wendmoor_d", str(LINUX_LAUNCHER)))
    result = run(["bash", "-euo", "pipefail", "-c", script], cwd=tmp_path,
                 env=clean_env(WENDMOOR_SYSROOT=tmp_path))
    assert result.returncode == 0, result
    # Only the packer's lines come before: the tool's first line and nothing of the launcher.
    assert result.stdout.splitlines()[-1] == "tool got -v|-cp|x|two words", result
    assert result.stderr == "", result
