"""Runtime layouts for the runtime discovery tests: launcher copies beside a runtime, registry
files of the Linux stand-in, and fake runtimes made of small files."""
import shutil
import subprocess
from pathlib import Path

import pytest

from conftest import PACKER

KEY1 = r"SOFTWARE\Corvane Ltd.\Java Runtime Environment"
KEY2 = r"SOFTWARE\Tamberlin Ltd.\Java Runtime Environment"
KEY3 = r"Software\JavaSoft\Java Runtime Environment"

# The launch goes past the binding once the main class name is read from the resources.
PAST_BINDING = "Main Class "


def launcher_copy(launcher, folder):
    """A copy of a launcher in folder (a copy, since the launcher finds its home by its own path)."""
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    target = folder / Path(launcher).name
    shutil.copy2(launcher, target)
    return target


def registry_text(entries, header="REGEDIT4", deletions=()):
    """A .reg text from {key below HKEY_LOCAL_MACHINE: {value name: value}}; a value is a str
    (REG_SZ) or a ready .reg data text given as ("raw", text). The keys in deletions are
    deleted first."""
    lines = [header, ""]
    lines += [f"[-HKEY_LOCAL_MACHINE\\{key}]" for key in deletions]
    for key, values in entries.items():
        lines.append(f"[HKEY_LOCAL_MACHINE\\{key}]")
        for name, value in values.items():
            if isinstance(value, tuple):
                data = value[1]
            else:
                data = '"' + value.replace("\\", "\\\\").replace('"', '\\"') + '"'
            lines.append(f'"{name}"={data}')
        lines.append("")
    return "\r\n".join(lines) + "\r\n"


def registered(key, version, home, current=None):
    """Entries for one key that recommends current (default: version) and has version's home."""
    return {key: {"CurrentVersion": current or version}, f"{key}\\{version}": {"JavaHome": home}}


def write_registry_file(sysroot, entries):
    path = Path(sysroot) / "etc" / "wendmoor" / "registry.reg"
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(registry_text(entries))
    return path


def expand_sz(text):
    """REG_EXPAND_SZ data in the REGEDIT4 hex(2) form (ANSI bytes with the terminator)."""
    return ("raw", "hex(2):" + ",".join(f"{b:02x}" for b in text.encode() + b"\0"))


def fake_posix_jre(home, jvm_cfg="-server KNOWN\n", libraries=("server",), library_bytes=b""):
    """A runtime home of small files: the java library, jvm.cfg and VM libraries."""
    home = Path(home)
    (home / "lib").mkdir(parents=True, exist_ok=True)
    (home / "lib" / "libjava.so").write_bytes(b"")
    if jvm_cfg is not None:
        (home / "lib" / "jvm.cfg").write_text(jvm_cfg)
    for vm in libraries:
        (home / "lib" / vm).mkdir(exist_ok=True)
        (home / "lib" / vm / "libjvm.so").write_bytes(library_bytes)
    return home


def copy_windows_jre(source, target, jvm_cfg=None):
    """A copy of a stand-in runtime, optionally with another jvm.cfg."""
    shutil.copytree(source, target)
    if jvm_cfg is not None:
        (Path(target) / "lib" / "jvm.cfg").write_text(jvm_cfg)
    return Path(target)


# The vendors' keys, Java's own and those of the distributions' installers, deleted before a
# registry test writes its keys.
REGISTRY_ROOTS = (r"SOFTWARE\Corvane Ltd.", r"SOFTWARE\Tamberlin Ltd.", r"Software\JavaSoft",
                  r"SOFTWARE\Eclipse Adoptium", r"SOFTWARE\Microsoft\JDK", r"SOFTWARE\Azul Systems")


def set_wine_registry(wine, entries, view64=True):
    """Replaces the runtime keys of one registry view of the Wine machine by entries."""
    wine.reg_delete(REGISTRY_ROOTS, view64=view64)
    if entries:
        wine.regedit(registry_text(entries), view64=view64)


@pytest.fixture
def clean_registry(wine):
    """Both registry views emptied of the runtime keys before and after: a registry test must not
    see what any earlier test of this worker's prefix left in either view."""
    for view64 in (True, False):
        set_wine_registry(wine, {}, view64=view64)
    yield
    for view64 in (True, False):
        set_wine_registry(wine, {}, view64=view64)


def _packer_offers(option):
    usage = subprocess.run([str(PACKER), "--help"], capture_output=True, text=True)
    return option in usage.stdout + usage.stderr


# The search settings are launch settings: a launcher carries them once the packer writes them.
needs_search_settings = pytest.mark.skipif(
    not _packer_offers("--find-installed-java"), reason="this packer writes no launch settings")
