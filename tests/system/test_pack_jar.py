"""What wendmoor-pack takes from the jar and the VM options, checked against the real JDK: the
main class from a manifest that the jar tool wrapped onto continuation lines, warnings when the
main class is not the manifest's or not in the jar, and two-word VM options written in the
one-word form that the VM takes."""
import os
import zipfile

import pytest

from conftest import (LINUX_LAUNCHER, build_jar, clean_env, java_tool, jdk_homes, pack,
                      private_runtime, run)
from pack_support import pack_list, packer

# A package name long enough that "Main-Class: ..." runs past the 72 bytes of a manifest line.
MAIN_CLASS = "com.example.averyveryverylongpackagename.thatkeepsgoing.pastthemanifestlines.Main"
SOURCE = f"""package {MAIN_CLASS.rsplit('.', 1)[0]};
public class Main {{
    public static void main(String[] args) throws Exception {{
        java.lang.reflect.Field value = String.class.getDeclaredField("value");
        value.setAccessible(true); // refused unless java.base opens java.lang to us
        System.out.println("main class ran, java.lang opened: " + (value.get("x") != null));
    }}
}}
"""
ADD_OPENS = "--add-opens java.base/java.lang=ALL-UNNAMED"


def make_app_jar(tmp_path):
    """A jar made by the JDK's jar tool, its manifest naming MAIN_CLASS."""
    src = tmp_path / "src" / (MAIN_CLASS.replace(".", "/") + ".java")
    src.parent.mkdir(parents=True)
    src.write_text(SOURCE)
    classes = tmp_path / "classes"
    assert run([java_tool("javac"), "--release", "17", "-d", classes, src]).returncode == 0
    jar = tmp_path / "app.jar"
    made = run([java_tool("jar"), "--create", "--file", jar, "--main-class", MAIN_CLASS,
                "-C", classes, "."])
    assert made.returncode == 0, made
    return jar


def app_folder(tmp_path):
    folder = tmp_path / "app"
    (folder / "bin").mkdir(parents=True)
    os.symlink(private_runtime(jdk_homes()[0]), folder / "jre")
    return folder


def launch(launcher, sysroot):
    return run([launcher], env=clean_env(WENDMOOR_SYSROOT=sysroot))


def test_main_class_from_a_wrapped_manifest_and_add_opens_in_one_word(tmp_path, sysroot):
    jar = make_app_jar(tmp_path)
    manifest = zipfile.ZipFile(jar).read("META-INF/MANIFEST.MF")
    assert b"\r\n " in manifest, manifest  # the jar tool wrapped the Main-Class line
    launcher = app_folder(tmp_path) / "bin" / "app"
    packed = packer(LINUX_LAUNCHER, launcher, "--jar", jar, "--vm-options", f"-Xmx64m {ADD_OPENS}")
    assert packed.returncode == 0, packed
    assert packed.stderr == (f"wendmoor-pack: note: VM-OPTIONS: '{ADD_OPENS}' -> "
                             "'--add-opens=java.base/java.lang=ALL-UNNAMED', the only form the VM "
                             "takes\n"), packed
    assert f"  MAIN-CLASS 3000: {len(MAIN_CLASS)} bytes  {MAIN_CLASS}\n" in packed.stdout, packed
    result = launch(launcher, sysroot)
    assert result.returncode == 0, result
    assert "main class ran, java.lang opened: true\n" in result.stdout, result


def test_the_two_word_form_is_what_the_vm_refuses(tmp_path, sysroot):
    # Written raw, past the packer's rewriting, the VM ends the launch on the two-word form.
    options = tmp_path / "options.txt"
    options.write_text(ADD_OPENS)
    launcher = app_folder(tmp_path) / "bin" / "app"
    pack(LINUX_LAUNCHER, launcher, "--jar", make_app_jar(tmp_path),
         "--resource", f"VM-OPTIONS={options}")
    result = launch(launcher, sysroot)
    assert result.returncode == 1, result
    assert "Unrecognized option: --add-opens" in result.stdout + result.stderr, result


def test_a_main_class_that_is_not_the_manifests_or_not_in_the_jar_is_warned_of(tmp_path):
    jar = make_app_jar(tmp_path)
    other = packer(LINUX_LAUNCHER, tmp_path / "other", "--jar", jar, "--main-class", "org.x.Tool",
                   "--no-summary")
    assert other.returncode == 0 and other.stdout == "", other
    assert other.stderr == (
        f"wendmoor-pack: warning: --main-class org.x.Tool differs from the Main-Class {MAIN_CLASS}"
        f" of {jar}'s manifest; org.x.Tool is used\n"
        f"wendmoor-pack: warning: org.x.Tool is not in {jar}; the launcher expects it on the "
        "class path (CLASS-PATH or a -cp option)\n"), other
    assert pack_list(tmp_path / "other")[("MAIN-CLASS", "3000", 1033)] == len("org.x.Tool")
    same = packer(LINUX_LAUNCHER, tmp_path / "same", "--jar", jar, "--main-class", MAIN_CLASS)
    assert same.returncode == 0 and same.stderr == "", same


def test_a_jar_of_exactly_65535_entries_without_zip64_records(tmp_path, sysroot):
    """Python's zipfile writes zip64 records only above 65535 entries; at exactly 65535 the end
    record's count is saturated and no zip64 record follows. The JDK runs such a jar, and so
    does a launcher packed with it."""
    made = make_app_jar(tmp_path)
    jar = tmp_path / "many.jar"
    with zipfile.ZipFile(made) as source, zipfile.ZipFile(jar, "w") as many:
        for info in source.infolist():
            many.writestr(info, source.read(info))
        for index in range(0xFFFF - len(many.infolist())):
            many.writestr(f"filler/{index}", b"")
    tail = jar.read_bytes()[-22:]
    assert tail[:4] == b"PK\x05\x06" and tail[10:12] == b"\xff\xff", tail
    assert b"PK\x06\x07" not in jar.read_bytes()[-200:]  # no zip64 locator
    assert run([java_tool("java"), *ADD_OPENS.split(), "-jar", jar]).returncode == 0

    launcher = app_folder(tmp_path) / "bin" / "app"
    pack(LINUX_LAUNCHER, launcher, "--jar", jar, "--vm-options", ADD_OPENS)
    result = launch(launcher, sysroot)
    assert result.returncode == 0, result
    assert "main class ran, java.lang opened: true\n" in result.stdout, result


# Manifests as other tools write them. The packer must take the main class that `java -jar`
# takes from the same jar, or name none where java finds none.
MANIFESTS = {
    "lf": b"Manifest-Version: 1.0\nMain-Class: m.First\n",
    "cr": b"Manifest-Version: 1.0\rMain-Class: m.First\r",
    "crlf-continued": b"Manifest-Version: 1.0\r\nMain-Class: m.Fi\r\n rst\r\n\r\n",
    "lf-continued-twice": b"Main-Class: m\n .Sec\n ond\n",
    "name-in-any-case": b"Manifest-Version: 1.0\nMAIN-class: m.Second\n",
    "only-in-an-entry-section": b"Manifest-Version: 1.0\n\nName: m/First.class\nMain-Class: m.First\n",
}


@pytest.fixture(scope="module")
def two_mains(tmp_path_factory):
    folder = tmp_path_factory.mktemp("two-mains")
    sources = {f"m/{name}.java": f'package m; public class {name} {{ public static void '
               f'main(String[] a) {{ System.out.println("ran m.{name}"); }} }}'
               for name in ("First", "Second")}
    jar = build_jar(folder, sources, "classes.jar")
    with zipfile.ZipFile(jar) as built:
        return {name: built.read(name) for name in built.namelist() if name.endswith(".class")}


@pytest.mark.parametrize("case", MANIFESTS)
def test_the_main_class_is_the_one_java_takes_from_the_manifest(tmp_path, two_mains, case):
    jar = tmp_path / "app.jar"
    with zipfile.ZipFile(jar, "w") as out:
        out.writestr("META-INF/MANIFEST.MF", MANIFESTS[case])
        for name, data in two_mains.items():
            out.writestr(name, data)
    java = run([java_tool("java"), "-jar", jar])
    packed = packer(LINUX_LAUNCHER, tmp_path / "app", "--jar", jar)
    if java.returncode != 0:
        assert "no main manifest attribute" in java.stderr, java
        assert packed.returncode == 2, packed
        assert "names no Main-Class in its manifest" in packed.stderr, packed
        return
    taken = java.stdout.strip().removeprefix("ran ")
    assert packed.returncode == 0, packed
    assert f"  MAIN-CLASS 3000: {len(taken)} bytes  {taken}\n" in packed.stdout, (java, packed)
