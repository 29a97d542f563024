"""Runs Windows programs under Wine with the ANSI code page of a locale. Wine takes the code page
from the process's locale, so one prefix serves them all: the locales are made once per worker
with localedef into a folder of its own, and each launch names one through LOCPATH and LC_ALL. A
probe that prints GetACP() shows that the locale took."""
import re
import subprocess

import pytest

from conftest import BUILD, run

CODE_PAGE_PROBE = BUILD / "win32" / "tests" / "fixtures" / "wendmoor_codepage.exe"

# The locale that gives each ANSI code page; C.UTF-8 ships with the C library and gives 1252.
LOCALE_OF_CODE_PAGE = {
    1252: None,
    932: "ja_JP",
    936: "zh_CN",
    949: "ko_KR",
    950: "zh_TW",
    1251: "ru_RU",
    1253: "el_GR",
}


class LocaleRig:
    def __init__(self, wine, folder):
        self.wine = wine
        self.folder = folder
        self.checked = set()

    def _make(self, locale):
        target = self.folder / f"{locale}.UTF-8"
        if not target.exists():
            made = subprocess.run(["localedef", "-i", locale, "-f", "UTF-8", str(target)],
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            assert target.exists(), made.stdout.decode(errors="replace")

    def env(self, code_page, **extra):
        """The Wine environment of a process whose ANSI code page is code_page."""
        locale = LOCALE_OF_CODE_PAGE[code_page]
        if locale is None:
            env = self.wine.env(LC_ALL="C.UTF-8", **extra)
        else:
            self._make(locale)
            env = self.wine.env(LOCPATH=self.folder, LC_ALL=f"{locale}.UTF-8", **extra)
        if code_page not in self.checked:
            assert CODE_PAGE_PROBE.exists(), f"{CODE_PAGE_PROBE} is missing (build the win32 tree)"
            result = run(["wine", CODE_PAGE_PROBE], env=env)
            assert re.match(rf"acp={code_page} ", result.stdout), (code_page, result)
            self.checked.add(code_page)
        return env


@pytest.fixture(scope="session")
def locales(wine, tmp_path_factory):
    if subprocess.run(["which", "localedef"], stdout=subprocess.DEVNULL).returncode != 0:
        pytest.fail("localedef is missing (run scripts/setup-machine.sh)")
    return LocaleRig(wine, tmp_path_factory.mktemp("locales"))
