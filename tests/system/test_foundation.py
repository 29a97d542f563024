"""The five launchers start and write the banner; the Windows ones are what their names say."""
import re

import pytest

from conftest import (LINUX_LAUNCHER, WIN32_CONSOLE_LAUNCHER, WIN32_LAUNCHER, WIN64_LAUNCHER,
                      WIN64_WINDOWED_LAUNCHER, clean_env, run)

BANNER = re.compile(r"^Corvnae JavaVM Wendmoor Launcher Version 3\.0 [A-Z][a-z]{2} [ \d]\d \d{4}\n.+\n\n")


def test_linux_launcher_writes_banner_first(sysroot):
    result = run([LINUX_LAUNCHER], env=clean_env(WENDMOOR_SYSROOT=sysroot))
    assert BANNER.match(result.stdout), result


@pytest.mark.parametrize("exe", [WIN64_LAUNCHER, WIN32_CONSOLE_LAUNCHER],
                         ids=["win64", "win32-console"])
def test_console_build_writes_banner_under_wine(wine, exe):
    result = wine.run(exe)
    assert BANNER.match(result.stdout), result


# DLLs that every supported Windows ships in its system folder.
WINDOWS_DLLS = {"kernel32.dll", "user32.dll", "advapi32.dll", "shell32.dll", "msvcrt.dll",
                "psapi.dll", "gdi32.dll", "ole32.dll", "shlwapi.dll"}


X64, X86 = "x86_64-w64-mingw32-objdump", "i686-w64-mingw32-objdump"
GUI, CUI = "(Windows GUI)", "(Windows CUI)"


@pytest.mark.parametrize("exe, objdump, subsystem", [
    (WIN64_LAUNCHER, X64, CUI),
    (WIN32_LAUNCHER, X86, GUI),
    (WIN64_WINDOWED_LAUNCHER, X64, GUI),
    (WIN32_CONSOLE_LAUNCHER, X86, CUI),
    (WIN64_LAUNCHER.parent / "wendmoor-pack.exe", X64, CUI),
    (WIN32_LAUNCHER.parent / "wendmoor-pack.exe", X86, CUI),
], ids=["Wendmoor_d.exe (x86-64)", "Wendmoor.exe (x86)", "Wendmoor.exe (x86-64)",
        "Wendmoor_d.exe (x86)", "wendmoor-pack.exe (x86-64)", "wendmoor-pack.exe (x86)"])
def test_windows_executables_need_no_dll_beyond_windows(exe, objdump, subsystem):
    result = run([objdump, "-p", exe])
    assert result.returncode == 0, result
    imported = {line.split("DLL Name:")[1].strip().lower()
                for line in result.stdout.splitlines() if "DLL Name:" in line}
    assert imported and imported <= WINDOWS_DLLS, imported
    # The subsystem its name stands for.
    subsystems = [line.split()[-2] + " " + line.split()[-1] for line in result.stdout.splitlines()
                  if line.startswith("Subsystem")]
    assert subsystems == [subsystem], result.stdout[:2000]
