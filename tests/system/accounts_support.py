"""Local accounts for the tests of what one user's files can do to another user's launch: made as
root with useradd for the pytest worker, removed at its end; without root the tests that need them
are skipped with the reason."""
import os
import pwd
import stat
import subprocess
from pathlib import Path

import pytest


class Account:
    def __init__(self, name):
        entry = pwd.getpwnam(name)
        self.name, self.uid, self.gid = name, entry.pw_uid, entry.pw_gid

    def command(self, args):
        """args run as this account, with no supplementary groups."""
        return ["setpriv", f"--reuid={self.uid}", f"--regid={self.gid}", "--clear-groups", "--",
                *[str(a) for a in args]]

    def own(self, path):
        os.lchown(path, self.uid, self.gid)
        return path

    def home(self, tmp_path):
        """A home folder of its own without a .cache folder yet."""
        home = tmp_path / f"home-{self.name}"
        home.mkdir(exist_ok=True)
        self.own(home)
        return home


def _useradd(name):
    subprocess.run(["userdel", name], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["useradd", "--no-create-home", "--user-group", "--shell", "/usr/sbin/nologin",
                    name], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    return Account(name)


@pytest.fixture(scope="session")
def local_accounts():
    """Two accounts besides the one running the tests: a victim and an attacker."""
    if os.geteuid() != 0:
        pytest.skip("making local accounts needs root (CI runs the tests as root)")
    worker = os.environ.get("PYTEST_XDIST_WORKER", "gw")
    names = [f"wmvictim{worker}", f"wmattack{worker}"]
    accounts = [_useradd(name) for name in names]
    yield accounts
    for name in names:
        subprocess.run(["userdel", name], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def open_to_all_users(tmp_path):
    """Lets other accounts reach the test's folder: pytest makes its temporary folders 0700."""
    for folder in [tmp_path, *tmp_path.parents]:
        if str(folder) in ("/", "/tmp") or folder.stat().st_uid != os.geteuid():
            break
        folder.chmod(stat.S_IMODE(folder.stat().st_mode) | 0o755)
