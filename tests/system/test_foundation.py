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


# DLLs that every supported Windows ships in its system folder.
WINDOWS_DLLS = {"kernel32.dll", "user32.dll", "advapi32.dll", "shell32.dll", "msvcrt.dll",
                "psapi.dll", "gdi32.dll", "ole32.dll", "shlwapi.dll"}


@pytest.mark.parametrize("exe, objdump", [
    (WIN64_LAUNCHER, "x86_64-w64-mingw32-objdump"),
    (WIN32_LAUNCHER, "i686-w64-mingw32-objdump"),
    (WIN64_LAUNCHER.parent / "wendmoor-pack.exe", "x86_64-w64-mingw32-objdump"),
    (WIN32_LAUNCHER.parent / "wendmoor-pack.exe", "i686-w64-mingw32-objdump"),
], ids=["Wendmoor_d.exe", "Wendmoor.exe", "wendmoor-pack.exe (x86-64)", "wendmoor-pack.exe (x86)"])
def test_windows_executables_need_no_dll_beyond_windows(exe, objdump):
    result = run([objdump, "-p", exe])
    assert result.returncode == 0, result
    imported = {line.split("DLL Name:")[1].strip().lower()
                for line in result.stdout.splitlines() if "DLL Name:" in line}
    assert imported and imported <= WINDOWS_DLLS, imported
