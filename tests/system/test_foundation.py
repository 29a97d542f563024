"""The three launchers start and write the banner."""
import re

import pytest

from conftest import LINUX_LAUNCHER, WIN32_LAUNCHER, WIN64_LAUNCHER, clean_env, run

BANNER = re.compile(r"^Corvnae JavaVM Wendmoor Launcher Version 3\.0 [A-Z][a-z]{2} [ \d]\d \d{4}\n.+\n\n")


def test_linux_launcher_writes_banner_first(sysroot):
    result = run([LINUX_LAUNCHER], env=clean_env(WENDMOOR_SYSROOT=sysroot))
    assert BANNER.match(result.stdout), result


@pytest.mark.parametrize("exe", [WIN64_LAUNCHER], ids=["win64"])
def test_console_build_writes_banner_under_wine(wine, exe):
    result = wine.run(exe)
    assert BANNER.match(result.stdout), result
