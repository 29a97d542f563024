"""The folders a launch makes under a fresh machine root get the modes they are meant to have,
whatever the umask of the user who happens to launch first: the shared ones stay open to every
user (sticky, like /tmp), the per-user one stays closed to all others."""
import os
import stat
import subprocess

import pytest

from instance_support import linux_env, linux_single_app, single_app_jar


@pytest.mark.parametrize("umask", [0o022, 0o077], ids=["umask-022", "umask-077"])
def test_fresh_machine_root_folders_have_their_modes(tmp_path, umask):
    launcher = linux_single_app(tmp_path, single_app_jar(tmp_path))
    root = tmp_path / "fresh-root"
    root.mkdir()
    completed = subprocess.run([launcher], env=linux_env(root, tmp_path / "record"),
                               preexec_fn=lambda: os.umask(umask), capture_output=True)
    assert completed.returncode == 0, completed

    def mode(relative):
        return stat.S_IMODE((root / relative).stat().st_mode)

    assert mode("var") == 0o755
    assert mode("var/tmp") == 0o1777
    assert mode("var/tmp/.corvane") == 0o1777
    assert mode("tmp") == 0o1777
    assert mode(f"tmp/wendmoor-{os.geteuid()}") == 0o700
