"""Local accounts for the tests of what one user's files can do to another user's launch: made as
root with useradd for the pytest worker, removed at its end; without root the tests that need them
are skipped with the reason."""
import os
import pwd
import stat
import subprocess
import time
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


def unique_account_name(role):
    """A name no other worker or test run on this machine uses at the same time: the process id
    tells concurrent checkouts apart, the worker name the workers of one run."""
    worker = os.environ.get("PYTEST_XDIST_WORKER", "gw")
    return f"wm{role}{os.getpid()}{worker}"[:32]


def add_account(name, *options, attempts=100):
    """Makes a local account. useradd and userdel lock /etc/passwd and give up at once when another
    process holds the lock ("cannot lock /etc/passwd; try again later"), which happens whenever
    several workers make their accounts together: try again until the lock is free."""
    for _ in range(attempts):
        made = subprocess.run(["useradd", *options, "--no-create-home", "--shell",
                               "/usr/sbin/nologin", name],
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if made.returncode == 0:
            return pwd.getpwnam(name)
        if made.returncode == 9:  # the name exists: a run that was killed left it behind
            remove_account(name)
        time.sleep(0.1)
    raise AssertionError(f"useradd {name}: {made.stderr.strip()}")


def remove_account(name, attempts=100):
    for _ in range(attempts):
        gone = subprocess.run(["userdel", name], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                              text=True)
        # 6: no such user; 10: the lock was busy (it says "cannot lock" then)
        if gone.returncode in (0, 6) or "lock" not in gone.stderr:
            return
        time.sleep(0.1)


def _useradd(name):
    add_account(name, "--user-group")
    return Account(name)


@pytest.fixture(scope="session")
def local_accounts():
    """Two accounts besides the one running the tests: a victim and an attacker."""
    if os.geteuid() != 0:
        pytest.skip("making local accounts needs root (CI runs the tests as root)")
    names = [unique_account_name("victim"), unique_account_name("attack")]
    accounts = [_useradd(name) for name in names]
    yield accounts
    for name in names:
        remove_account(name)


def open_to_all_users(tmp_path):
    """Lets other accounts reach the test's folder: pytest makes its temporary folders 0700."""
    for folder in [tmp_path, *tmp_path.parents]:
        if str(folder) in ("/", "/tmp") or folder.stat().st_uid != os.geteuid():
            break
        folder.chmod(stat.S_IMODE(folder.stat().st_mode) | 0o755)
