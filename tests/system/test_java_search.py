"""Finding Java where users have it, Linux launcher with the machine's real JDKs: class path
wildcards, the bitness of the VM library and the places named when no runtime is found."""
import zipfile

import pytest

from conftest import LINUX_LAUNCHER, build_jar, clean_env, jdk_homes, run
from launch_support import make_private_jre_app
from runtime_support import KEY1, fake_posix_jre, launcher_copy, write_registry_file

JDKS = jdk_homes()
ELF32_HEADER = b"\x7fELF\x01\x01\x01" + bytes(57)

WILDCARD_MAIN = """package w;
public class Main {
    public static void main(String[] args) {
        System.out.println(new A().name() + new B().name() + new C().name());
        System.out.println(System.getProperty("java.class.path"));
    }
}
"""


def part(name):
    return f'package w; public class {name} {{ public String name() {{ return "{name}"; }} }}'


def jar_with(tmp_path, full_jar, entries, name):
    """A jar of some entries of another one."""
    target = tmp_path / name
    with zipfile.ZipFile(full_jar) as full, zipfile.ZipFile(target, "w") as out:
        for item in full.namelist():
            if item in entries:
                out.writestr(item, full.read(item))
    return target


@pytest.fixture(scope="module")
def wildcard_jars(tmp_path_factory):
    """main.jar holds w.Main alone; a.jar, b.jar and c.jar one class each."""
    tmp = tmp_path_factory.mktemp("wildcard")
    full = build_jar(tmp, {"w/Main.java": WILDCARD_MAIN, **{f"w/{n}.java": part(n) for n in "ABC"}},
                     "full.jar")
    return {name: jar_with(tmp, full, {f"w/{cls}.class"}, f"{name}.jar")
            for name, cls in (("main", "Main"), ("a", "A"), ("b", "B"), ("c", "C"))}


def test_class_path_wildcard_gives_the_folder_jars_in_name_order(tmp_path, wildcard_jars):
    launcher = make_private_jre_app(tmp_path, JDKS[0], jar=wildcard_jars["main"], pack_options=[
        "--main-class", "w.Main", "--class-path", "#lib/*:#missing/*"])
    lib = launcher.parent / "lib"
    lib.mkdir()
    for name in ("c", "a", "b"):
        (lib / f"{name}.jar").write_bytes(wildcard_jars[name].read_bytes())
    (lib / "nested.jar").mkdir()  # a folder is no jar
    (lib / "notes.txt").write_text("not a jar")
    result = run([launcher], env=clean_env(WENDMOOR_SYSROOT=tmp_path, TRACE="1"))
    assert result.returncode == 0, result
    *_, classes, class_path = result.stdout.splitlines()
    assert classes == "ABC", result
    assert class_path.split(":")[1:] == [str(lib / f"{n}.jar") for n in "abc"], result
    assert f"Class path entry left out: {launcher.parent}/missing/* (no such folder)\n" \
        in result.stderr, result


def test_vm_library_of_the_other_bitness_is_named(tmp_path):
    app = tmp_path / "app"
    launcher = launcher_copy(LINUX_LAUNCHER, app / "bin")
    home = fake_posix_jre(app / "jre", library_bytes=ELF32_HEADER)
    result = run([launcher], env=clean_env(WENDMOOR_SYSROOT=tmp_path))
    assert result.returncode == 6, result
    assert f"Error: {home}/lib/server/libjvm.so is a 32-bit library; this launcher is 64-bit.\n" \
        "Build " in result.stderr, result
    assert "Error loading" not in result.stderr, result


def test_no_runtime_names_each_place_and_why(tmp_path):
    sysroot = tmp_path / "sysroot"
    launcher = launcher_copy(LINUX_LAUNCHER, tmp_path / "app" / "bin")
    write_registry_file(sysroot, {KEY1: {"CurrentVersion": "17"}})
    result = run([launcher], env=clean_env(WENDMOOR_SYSROOT=sysroot))
    assert result.returncode == 2, result
    app = tmp_path / "app"
    assert result.stderr.endswith(
        "Error: could not find Java 2 Runtime Environment (17).\n"
        f"Searched: {app}/lib/libjava.so (missing); {app}/jre/lib/libjava.so (missing); "
        f"HKLM\\{KEY1}\\17 (no such key); "
        "HKLM\\SOFTWARE\\Tamberlin Ltd.\\Java Runtime Environment (no such key)\n"
        "Build " + result.stderr.rsplit("Build ", 1)[1]), result
