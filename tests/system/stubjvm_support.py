"""Helpers for tests that run the Windows launcher against the stand-in Java VM (docs/stub-jvm.md)."""
import json
import shutil
import zipfile
from pathlib import Path

from conftest import BUILD

STUBJVM_FATAL_EXIT_CODE = 217


def stub_jre(target):
    """The stub JRE of a build target ("win64" or "win32")."""
    return BUILD / target / "stubjre"


def stub_jre_variant(target, name):
    """One of the variants: "no-default-args", "no-jvm-dll", "needs-bin-dep"."""
    return BUILD / target / "stubjre-variants" / name


def stub_jvm_dll(target):
    return stub_jre(target) / "bin" / "server" / "jvm.dll"


def make_stub_jar(path, classes, deflated=False):
    """Writes a jar whose entries "<slash name>.class" hold the given class scripts (text) or
    class bytes (bytes). Entries are stored unless deflated is set."""
    path = Path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    method = zipfile.ZIP_DEFLATED if deflated else zipfile.ZIP_STORED
    with zipfile.ZipFile(path, "w", compression=method) as jar:
        for name, body in classes.items():
            data = body.encode("utf-8") if isinstance(body, str) else bytes(body)
            jar.writestr(name.replace(".", "/") + ".class", data)
    return path


def read_stub_log(path):
    """The events the stub VM recorded, as a list of dicts (an empty list when there is no log)."""
    path = Path(path)
    if not path.exists():
        return []
    return [json.loads(line) for line in path.read_text(encoding="utf-8").splitlines() if line]


def events(log, name):
    """The recorded events of one kind."""
    return [event for event in log if event["event"] == name]


def install_private_jre(launcher_dir, target, variant=None, folder="jre"):
    """Copies the stub JRE (or a variant) to <launcher_dir>/<folder>, where the launcher looks for
    a private JRE beside itself, and returns that folder."""
    source = stub_jre(target) if variant is None else stub_jre_variant(target, variant)
    destination = Path(launcher_dir) / folder
    if destination.exists():
        shutil.rmtree(destination)
    shutil.copytree(source, destination)
    return destination
