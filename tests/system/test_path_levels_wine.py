"""The folder levels above what the Windows launchers trust, under Wine through the probe: how
the level check judges the owner and access list Wine reports for a folder, and that the levels
held for a load cannot be renamed while they are held."""
import os
import re
import subprocess

import pytest

from probe_support import ProbeRunner, probe_path

# The console probe of each bitness.
PROBES = ["win64", "win32-console"]
EVERYONE = "S-1-1-0"
FILE_DELETE_CHILD = 0x40
DELETE = 0x10000
ERROR_SHARING_VIOLATION = 32


def security_of(probe, path):
    """The probe's report on a path: (owner SID, {SID: mask of its allowing entries}, the level
    check's verdict)."""
    result, _ = probe.run(probe_path(probe.build), "security", probe.wine.windows_path(path))
    assert result.returncode == 0, result
    owner = re.search(r"^owner (\S+)$", result.stdout, re.M).group(1)
    allowed = {}
    for kind, mask, sid in re.findall(r"^ace type (\d+) flags \S+ mask (\S+) (\S+)$",
                                      result.stdout, re.M):
        if kind == "0":
            allowed[sid] = allowed.get(sid, 0) | int(mask, 16)
    return owner, allowed, re.search(r"^level (.+)$", result.stdout, re.M).group(1)


@pytest.mark.parametrize("build", PROBES)
@pytest.mark.parametrize("mode, others_own, verdict", [
    (0o755, False, "trusted"),
    (0o700, False, "trusted"),
    (0o777, False, "writable by other users"),
    (0o1777, False, "writable by other users"),
    (0o755, True, "owned by another user"),
], ids=["755", "700", "777", "1777", "other-user"])
def test_wine_access_lists_of_folder_modes(request, tmp_path, build, mode, others_own, verdict):
    """Wine turns the mode and owner of a folder into an owner and access list; the level check
    reads those as it would on Windows. The sticky bit has no Windows form: a shared folder of
    mode 1777 shows as one in which everybody may delete and rename entries."""
    probe = ProbeRunner(build, request)
    folder = tmp_path / "level"
    folder.mkdir()
    folder.chmod(mode)
    if others_own:
        other = request.getfixturevalue("other_user")
        os.lchown(folder, other.uid, other.gid)
    owner, allowed, level = security_of(probe, folder)
    own_owner, _, _ = security_of(probe, tmp_path)
    assert level == verdict, (owner, allowed)
    assert (owner != own_owner) == others_own, owner
    everyone_empties = allowed.get(EVERYONE, 0) & (FILE_DELETE_CHILD | DELETE) != 0
    assert everyone_empties == (mode & 0o002 != 0), allowed


@pytest.mark.parametrize("build", PROBES)
def test_held_levels_cannot_be_renamed_until_let_go(wine, request, tmp_path, build):
    """The launcher holds every level of the VM library it checked until it has loaded it: a
    rename of any of them, the library included, meanwhile fails with a sharing violation, and
    succeeds once the hold is gone."""
    probe = ProbeRunner(build, request)
    server = tmp_path / "app" / "jre" / "bin" / "server"
    server.mkdir(parents=True)
    (server / "jvm.dll").write_bytes(b"MZ")
    levels = [tmp_path / "app", tmp_path / "app" / "jre", server, server / "jvm.dll"]
    moves = []
    for level in levels:
        moves += ["move", wine.windows_path(level), wine.windows_path(level) + "-moved"]
    holder = subprocess.Popen(["wine", probe_path(build), "hold",
                               wine.windows_path(server / "jvm.dll"), "15000"],
                              env=wine.env(), stdout=subprocess.PIPE, text=True)
    try:
        held = holder.stdout.readline()
        assert re.fullmatch(r"held \d+ trusted\n", held), held
        result, _ = probe.run(probe_path(build), *moves)
        assert result.stdout == f"move {ERROR_SHARING_VIOLATION}\n" * len(levels), result
    finally:
        holder.wait(timeout=60)
    # Let go, the deepest first, each one moves.
    moves = []
    for level in reversed(levels):
        moves += ["move", wine.windows_path(level), wine.windows_path(level) + "-moved"]
    result, _ = probe.run(probe_path(build), *moves)
    assert result.stdout == "move 0\n" * len(levels), result


@pytest.mark.parametrize("build", PROBES)
@pytest.mark.parametrize("open_level", [None, 2], ids=["own", "writable-deep"])
def test_levels_beyond_max_path(request, tmp_path, build, open_level):
    """A path of more than MAX_PATH characters, which some systems name no real path for, is
    judged level by level all the same."""
    probe = ProbeRunner(build, request)
    folders = [tmp_path.joinpath(*[c * 60 for c in "abcde"[:depth]]) for depth in range(1, 6)]
    folders[-1].mkdir(parents=True)
    (folders[-1] / "jvm.dll").write_bytes(b"MZ")
    if open_level is not None:
        folders[open_level].chmod(0o777)
    path = probe.wine.windows_path(folders[-1] / "jvm.dll")
    assert len(path) > 260
    result, _ = probe.run(probe_path(build), "levels", path)
    assert result.returncode == 0, result
    expected = ("trusted" if open_level is None else
                f"{probe.wine.windows_path(folders[open_level])} is writable by other users")
    assert result.stdout == f"levels {expected}\nreal-path {path}\n", result
