"""A packed Linux launcher as distributions ship it: delivered without debug information, and
still whole after their packaging strips every installed program. readelf and objcopy of GNU
binutils are the independent readers of what the packer writes."""
import shutil
import struct
import subprocess

import pytest

from conftest import (BUILD, LINUX_BUILD, LINUX_LAUNCHER, PACKER, clean_env, java_runtimes,
                      java_tool, jdk_homes, launcher_for, private_runtime, run)
from launch_support import make_private_jre_app, programs_jar
from pack_support import elf_sections, make_ico, pe_headers

SECTION = ".wendmoor.catalogue"
NO_RESOURCES = "this launcher carries no application resources (was it stripped after packing?)"
STRIP_FORMS = {
    "strip": ["strip"],
    "strip -g": ["strip", "-g"],
    "strip --strip-unneeded": ["strip", "--strip-unneeded"],
    "objcopy --strip-debug": ["objcopy", "--strip-debug"],
    # What Debian's dh_strip runs on an installed program.
    "dh_strip": ["strip", "--remove-section=.comment", "--remove-section=.note",
                 "--strip-unneeded"],
}


def catalogue_in_section(path):
    """{(type, id, language): bytes} read from the section readelf names, by this test's own
    reader of the catalogue (offsets count from the section's start)."""
    _, offset, size = elf_sections(path)[SECTION]
    data = path.read_bytes()[offset:offset + size]
    assert data[-32:-24] == b"WMCATLG1"
    region, directory, directory_size, count = struct.unpack_from("<QQII", data, size - 24)
    assert region == 0 and directory + directory_size == size - 32
    entries, at = {}, directory
    for _ in range(count):
        type_length, = struct.unpack_from("<H", data, at)
        rtype = data[at + 2:at + 2 + type_length].decode()
        rid, language, start, length = struct.unpack_from("<IHQI", data, at + 2 + type_length)
        entries[(rtype, rid, language)] = data[start:start + length]
        at += 2 + type_length + 18
    return entries


def list_resources(path):
    return run([PACKER, path, "--list"])


@pytest.fixture(scope="module")
def jdk():
    homes = jdk_homes()
    if not homes:
        pytest.skip("no JDK on this machine")
    return homes[0]


def packed_app(tmp_path, jdk):
    return make_private_jre_app(tmp_path, jdk, pack_options=["--main-class", "t.PrintArgs"],
                                jar=programs_jar(tmp_path))


def test_delivered_launchers_carry_no_debug_information():
    # The size before payload is what every packed application weighs at least.
    image = LINUX_BUILD / "Wendmoor_d.image"
    assert image.stat().st_size <= 2 << 20
    assert LINUX_LAUNCHER.stat().st_size <= 2 << 20
    for path in (image, LINUX_LAUNCHER):
        names = elf_sections(path)
        assert not [n for n in names if n.startswith(".debug") or n in (".symtab", ".strtab")]
    # The debug information is kept beside it, and gdb finds it through the debug link.
    debug_file = LINUX_BUILD / "Wendmoor_d.image.debug"
    assert ".debug_info" in elf_sections(debug_file, complete=False)
    link = run(["readelf", "-p", ".gnu_debuglink", LINUX_LAUNCHER])
    assert debug_file.name in link.stdout
    for launcher in (BUILD / "win64" / "Wendmoor_d.exe", BUILD / "win32" / "Wendmoor.exe"):
        if not launcher.exists():
            continue
        dump = run(["objdump", "-h", launcher])
        assert dump.returncode == 0, dump
        assert ".debug" not in dump.stdout, launcher
        assert all(not name.startswith("/") for name, *_ in pe_headers(launcher)["sections"])


@pytest.mark.parametrize("strip", STRIP_FORMS.values(), ids=STRIP_FORMS.keys())
def test_packed_launcher_survives_stripping(tmp_path, jdk, strip):
    launcher = packed_app(tmp_path, jdk)
    listing = list_resources(launcher)
    assert listing.returncode == 0 and listing.stdout, listing
    carried = catalogue_in_section(launcher)
    assert carried[("MAIN-CLASS", 3000, 1033)] == b"t.PrintArgs"
    assert carried[("CLASSES", 1000, 1033)] == (tmp_path / "programs.jar").read_bytes()

    stripped = launcher.with_name("stripped")
    shutil.copy2(launcher, stripped)
    completed = subprocess.run([*strip, stripped], capture_output=True, text=True)
    assert completed.returncode == 0 and not completed.stderr, completed
    assert stripped.read_bytes() != launcher.read_bytes()
    assert catalogue_in_section(stripped) == carried
    assert list_resources(stripped).stdout == listing.stdout

    result = run([stripped, "one", "two"], env=clean_env())
    assert result.returncode == 0, result
    assert "count=2" in result.stdout
    # A stripped launcher packs again like any other, and the copy runs.
    repacked = launcher.with_name("repacked")
    assert run([PACKER, stripped, repacked, "--vm-options", "-Xss2m"]).returncode == 0
    assert catalogue_in_section(repacked)[("CLASSES", 1000, 1033)] == carried[
        ("CLASSES", 1000, 1033)]
    assert "count=1" in run([repacked, "x"], env=clean_env()).stdout


def test_repacking_moves_no_dead_bytes_along(tmp_path):
    # Each packing writes the catalogue anew; the one before must not stay in the file.
    jar = tmp_path / "payload.bin"
    jar.write_bytes(b"PK\x05\x06" + bytes(18))  # an empty zip archive
    first = tmp_path / "first"
    assert run([PACKER, LINUX_LAUNCHER, first, "--main-class", "a.A", "--resource",
                f"CLASSES={LINUX_LAUNCHER}"]).returncode == 0
    second = tmp_path / "second"
    assert run([PACKER, first, second, "--main-class", "a.A", "--resource",
                f"CLASSES={LINUX_LAUNCHER}"]).returncode == 0
    assert second.stat().st_size == first.stat().st_size
    stripped = tmp_path / "stripped"
    assert run(["strip", "-o", stripped, second]).returncode == 0
    third = tmp_path / "third"
    assert run([PACKER, stripped, third, "--main-class", "a.A", "--resource",
                f"CLASSES={LINUX_LAUNCHER}"]).returncode == 0
    assert third.stat().st_size < stripped.stat().st_size + 4096
    assert run(["readelf", "-SW", third]).stderr == ""


def _old_format(image, entries):
    """A launcher as packers before the catalogue section wrote it: the resources, a directory
    with file offsets and a trailer appended to the ELF file."""
    data, directory, offset = b"", b"", len(image)
    for rtype, rid, payload in entries:
        directory += struct.pack("<H", len(rtype)) + rtype + struct.pack(
            "<IHQI", rid, 1033, offset + len(data), len(payload))
        data += payload
    trailer = b"WMCATLG1" + struct.pack("<QQII", len(image), len(image) + len(data),
                                        len(directory), len(entries))
    return image + data + directory + trailer


def test_launcher_packed_by_an_earlier_packer_runs_lists_and_repacks(tmp_path, jdk):
    app = packed_app(tmp_path, jdk)
    jar = (tmp_path / "programs.jar").read_bytes()
    old = app.with_name("old")
    old.write_bytes(_old_format((LINUX_BUILD / "Wendmoor_d.image").read_bytes(), [
        (b"MAIN-CLASS", 3000, b"t.PrintArgs"), (b"CLASS-PATH", 4000, b" "),
        (b"CLASSES", 1000, jar), (b"TEXT-ENCODING", 9100, b"UTF-8")]))
    old.chmod(0o755)
    assert SECTION not in elf_sections(old)
    listing = list_resources(old)
    assert listing.returncode == 0, listing
    assert listing.stdout.splitlines()[:3] == [
        "MAIN-CLASS 3000 1033 11 t.PrintArgs", "CLASS-PATH 4000 1033 1 \\x20",
        f"CLASSES 1000 1033 {len(jar)}"]
    assert "count=1" in run([old, "x"], env=clean_env()).stdout

    repacked = app.with_name("repacked")
    assert run([PACKER, old, repacked, "--no-summary"]).returncode == 0
    assert catalogue_in_section(repacked)[("CLASSES", 1000, 1033)] == jar
    assert repacked.stat().st_size < old.stat().st_size + 4096
    assert "count=1" in run([repacked, "x"], env=clean_env()).stdout
    # The new file also ends in the old form's directory, for launchers that read only that.
    tail = repacked.read_bytes()[-32:]
    assert tail[:8] == b"WMCATLG1"


@pytest.mark.parametrize("how", ["section removed", "old form stripped", "never packed"])
def test_launcher_without_its_resources_says_so(tmp_path, jdk, how):
    app = packed_app(tmp_path, jdk)
    bare = app.with_name("bare")
    if how == "section removed":
        command = ["objcopy", f"--remove-section={SECTION}", app, bare]
    elif how == "old form stripped":
        old = app.with_name("old")
        old.write_bytes(_old_format((LINUX_BUILD / "Wendmoor_d.image").read_bytes(),
                                    [(b"MAIN-CLASS", 3000, b"t.PrintArgs")]))
        command = ["strip", "-o", bare, old]
    else:
        command = ["cp", LINUX_BUILD / "Wendmoor_d.image", bare]
    assert run(command).returncode == 0
    result = run([bare, "x"], env=clean_env())
    assert result.returncode == 1, result
    assert NO_RESOURCES in result.stderr
    assert "Resource not found" not in result.stderr and "count=" not in result.stdout
    listing = list_resources(bare)
    assert listing.returncode == 1 and listing.stdout == "", listing
    assert NO_RESOURCES in listing.stderr


def test_list_shows_every_text_and_names_the_windows_types(tmp_path):
    out = tmp_path / "app"
    assert run([PACKER, LINUX_LAUNCHER, out, "--main-class", "com.example.Main",
                "--vm-options", "-Xmx64m -Dapp.home=#", "--update-path", "https://u.example/a",
                "--md5-sum", "R1", "--quiet", "--no-java-message", "Java 17,\nplease",
                "--java-version", "17..21"]).returncode == 0
    listing = list_resources(out)
    assert listing.returncode == 0, listing
    assert sorted(listing.stdout.splitlines()) == sorted([
        "MAIN-CLASS 3000 1033 16 com.example.Main",
        "CLASS-PATH 4000 1033 1 \\x20",
        "TEXT-ENCODING 9100 1033 5 UTF-8",
        "UPDATE-PATH 8000 1033 19 https://u.example/a",
        "MD5-SUM 6000 1033 2 R1",
        "VM-OPTIONS 5000 1033 20 -Xmx64m\\x20-Dapp.home=#",
        # The settings by name, one word each; the value's line break is stored as "\n".
        "LAUNCH-SETTINGS 9000 1033 59 quiet java-version=17..21 "
        "no-java-message=Java\\x2017,\\x5Cnplease",
    ])

    exe = tmp_path / "app.exe"
    ico = tmp_path / "app.ico"
    make_ico(ico, sizes=(16,))
    assert run([PACKER, BUILD / "win64" / "Wendmoor_d.exe", exe, "--main-class", "a.B",
                "--icon", ico, "--version-info", "FileVersion=1.2"]).returncode == 0
    lines = list_resources(exe).stdout.splitlines()
    wrestool = run(["wrestool", "-l", exe]).stdout
    for name, number in (("RT_ICON", 3), ("RT_GROUP_ICON", 14), ("RT_VERSION", 16)):
        assert f"--type={number} " in wrestool
        assert [l for l in lines if l.startswith(name + " ")], (name, lines)
    assert not [l for l in lines if l.split(" ")[0].isdigit()], lines


# Reads a private field of java.lang.String (which needs java.base/java.lang opened to it) and
# the class path module's native access.
OPENS_PROGRAM = {
    "t/Opens.java": """package t;
public class Opens {
    public static void main(String[] a) throws Exception {
        java.lang.reflect.Field hash = String.class.getDeclaredField("hash");
        hash.setAccessible(true);
        System.out.println("opened " + hash.getName());
        // Module.isNativeAccessEnabled came with Java 22; the program is compiled for 17.
        Object enabled = Module.class.getMethod("isNativeAccessEnabled")
            .invoke(Opens.class.getModule());
        System.out.println("native access " + enabled);
    }
}
""",
    "t/Agent.java": """package t;
public class Agent { public static void agentmain(String a) { System.out.println("agent"); } }
""",
}
OPENS_MANIFEST = ("Main-Class: t.Opens\nAdd-Opens: java.base/java.lang java.base/java.util\n"
                  "Add-Exports: java.base/sun.nio.ch not-a-package\n"
                  "Enable-Native-Access: ALL-UNNAMED\nLauncher-Agent-Class: t.Agent\n"
                  "SplashScreen-Image: splash.png\n")


def opens_jar(tmp_path):
    """The program compiled by the machine's first JDK, with OPENS_MANIFEST as the jar's
    manifest."""
    sources = []
    for name, text in OPENS_PROGRAM.items():
        sources.append(tmp_path / "src" / name)
        sources[-1].parent.mkdir(parents=True, exist_ok=True)
        sources[-1].write_text(text)
    classes = tmp_path / "classes"
    assert run([java_tool("javac"), "-d", classes, *sources]).returncode == 0
    manifest = tmp_path / "manifest.txt"
    manifest.write_text(OPENS_MANIFEST)
    jar = tmp_path / "opens.jar"
    result = run([java_tool("jar"), "cfm", jar, manifest, "-C", classes, "."])
    assert result.returncode == 0, result
    return jar


def test_manifest_options_become_the_vm_options_java_jar_uses(tmp_path):
    # The manifest's Enable-Native-Access and Module.isNativeAccessEnabled came with Java 22.
    jdk = next(iter(java_runtimes(22)), None)
    if jdk is None:
        pytest.skip("no Java 22 or later runtime (run scripts/setup-machine.sh)")
    jar = opens_jar(tmp_path)
    java = run([jdk / "bin" / "java", "-jar", jar])
    assert java.returncode == 0 and java.stdout.startswith("agent\n"), java

    app_dir = tmp_path / "app"
    (app_dir / "bin").mkdir(parents=True)
    (app_dir / "jre").symlink_to(private_runtime(jdk))
    launcher = app_dir / "bin" / "app"
    packed = run([PACKER, launcher_for(jdk), launcher, "--jar", jar, "--vm-options", "-Xss2m",
                  "--quiet"])
    assert packed.returncode == 0, packed
    options = ("-Xss2m --add-opens=java.base/java.lang=ALL-UNNAMED "
               "--add-opens=java.base/java.util=ALL-UNNAMED "
               "--add-exports=java.base/sun.nio.ch=ALL-UNNAMED --enable-native-access=ALL-UNNAMED")
    assert f"VM-OPTIONS 5000 1033 {len(options)} {options.replace(' ', chr(92) + 'x20')}" in (
        list_resources(launcher).stdout.splitlines())
    summary = [l for l in packed.stdout.splitlines() if "from the jar's manifest" in l]
    assert summary == [
        "  VM-OPTIONS from the jar's manifest Add-Opens java.base/java.lang: "
        "--add-opens=java.base/java.lang=ALL-UNNAMED",
        "  VM-OPTIONS from the jar's manifest Add-Opens java.base/java.util: "
        "--add-opens=java.base/java.util=ALL-UNNAMED",
        "  VM-OPTIONS from the jar's manifest Add-Exports java.base/sun.nio.ch: "
        "--add-exports=java.base/sun.nio.ch=ALL-UNNAMED",
        "  VM-OPTIONS from the jar's manifest Enable-Native-Access ALL-UNNAMED: "
        "--enable-native-access=ALL-UNNAMED"]
    warnings = [l for l in packed.stderr.splitlines() if l.startswith("wendmoor-pack: warning:")]
    assert len(warnings) == 3, packed.stderr
    assert "'not-a-package', which is no module/package" in warnings[0]
    assert "Launcher-Agent-Class" in warnings[1] and "-javaagent:JAR" in warnings[1]
    assert "SplashScreen-Image" in warnings[2] and "show one from the main class" in warnings[2]

    result = run([launcher], env=clean_env())
    assert (result.returncode, result.stdout) == (0, java.stdout.replace("agent\n", "")), result
    assert "opened hash\nnative access true\n" in result.stdout

    # Packing again with the same jar adds nothing twice; --no-manifest-options adds nothing.
    again = app_dir / "bin" / "again"
    assert run([PACKER, launcher, again, "--jar", jar, "--no-summary"]).returncode == 0
    assert list_resources(again).stdout == list_resources(launcher).stdout
    plain = app_dir / "bin" / "plain"
    result = run([PACKER, launcher_for(jdk), plain, "--jar", jar, "--no-manifest-options"])
    assert result.returncode == 0 and "from the jar's manifest" not in result.stdout, result
    assert not [l for l in list_resources(plain).stdout.splitlines() if l.startswith("VM-OPT")]
    result = run([plain], env=clean_env())
    assert result.returncode == 1 and "InaccessibleObjectException" in result.stderr, result
