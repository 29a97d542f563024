"""wendmoor-pack on the five launchers: what it writes is what wrestool, the Windows loader
(under Wine) and the launchers themselves read; bad input leaves nothing behind."""
import hashlib
import os
import re
import resource
import stat
import struct
import subprocess

import pytest

from conftest import (BUILD, LINUX_LAUNCHER, PACKER, WIN32_CONSOLE_LAUNCHER, WIN32_LAUNCHER,
                      WIN64_LAUNCHER, WIN64_WINDOWED_LAUNCHER, pack, run)
from msgbox_support import run_windowed
from pack_support import (CATALOGUE_IDS, PROBES, copy, elf_sections, make_ico, make_jar, make_signing_certificate,
                          pack_list, packer, pe_checksum, pe_headers, sign, verify,
                          wrestool_extract, wrestool_list)

WINDOWS = {"win64": WIN64_LAUNCHER, "win32": WIN32_LAUNCHER}
BANNER = re.compile(r"^Corvnae JavaVM Wendmoor Launcher Version 3\.0 ")
NO_JAVA_EXIT = 2


def application_resources(tmp_path, jar_size=70001):
    """Packer options for all six catalogue texts and the archive, and the bytes each resource
    must then hold (the packer adds the mark of its UTF-8 texts itself)."""
    jar = make_jar(tmp_path / "app.jar", os.urandom(jar_size), classes=["com/example/Demo"])
    md5 = tmp_path / "md5.bin"
    md5.write_bytes(b"0123456789abcdef\0with a NUL inside")  # raw bytes, kept exactly
    options = ["--main-class", "com.example.Demo", "--jar", jar, "--class-path", "lib/a.jar;lib/b.jar",
               "--vm-options", "-Xmx512m -Dname=\"a b\"", "--resource", f"MD5-SUM={md5}",
               "--update-path", "https://updates.example.com/demo"]
    expected = {"CLASSES": jar.read_bytes(), "MAIN-CLASS": b"com.example.Demo",
                "CLASS-PATH": b"lib/a.jar;lib/b.jar", "VM-OPTIONS": b"-Xmx512m -Dname=\"a b\"",
                "MD5-SUM": md5.read_bytes(), "UPDATE-PATH": b"https://updates.example.com/demo",
                "TEXT-ENCODING": b"UTF-8"}
    return options, expected


def digest(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()


def run_windows(wine, build, exe):
    """Runs a packed launcher the way its build is started; the windowed build's fatal error
    box is read and closed. Returns (Result, box titles)."""
    if build == "win32":
        result, boxes = run_windowed(wine, exe)
        return result, [box.title for box in boxes]
    return wine.run(exe), []


def probe_reads(wine, exe, resources):
    """What the Windows loader finds for each (type, name) through the probe, in one start."""
    args = []
    for rtype, name in resources:
        args += ["resource", rtype, name]
    result = wine.run(exe, *args) if wine else run([exe, *args])
    assert result.returncode == 0, result
    return result.stdout.splitlines()


def found(data):
    return f"found {len(data)} {data.hex()}"


@pytest.mark.parametrize("build", ["win64", "win32"])
def test_windows_round_trip_agrees_with_wrestool_and_the_loader(tmp_path, wine, build):
    launcher = WINDOWS[build]
    before = digest(launcher)
    options, expected = application_resources(tmp_path)
    icon_images = make_ico(tmp_path / "app.ico", sizes=(16, 32, 48))
    out = pack(launcher, tmp_path / "app.exe", *options, "--icon", tmp_path / "app.ico")
    assert digest(launcher) == before, "the input launcher must not change"

    listing = pack_list(out)
    assert listing == wrestool_list(out)
    for rtype, data in expected.items():
        key = (rtype, str(CATALOGUE_IDS[rtype]), 1033)
        assert listing.get(key) == len(data), key
        assert wrestool_extract(out, *key) == data, key
    # Every other resource is the icon group 101 with one RT_ICON per .ico image.
    icons = sorted(k for k in listing if k[0] == "3")
    assert [k[0] for k in listing if k[0] not in expected] .count("14") == 1
    assert [wrestool_extract(out, *k) for k in icons] == icon_images
    assert set(listing) == {(t, str(CATALOGUE_IDS[t]), 1033) for t in expected} | set(icons) | {
        ("14", "101", 1033)}

    headers = pe_headers(out)
    assert headers["checksum"] == pe_checksum(headers["data"], headers["checksum_offset"])
    last = max(headers["sections"], key=lambda s: s[1])
    align = headers["section_alignment"]
    assert headers["size_of_image"] == (last[1] + last[2] + align - 1) // align * align
    assert headers["resource_dir"][0] in [s[1] for s in headers["sections"] if s[0] == ".rsrc"]

    # The loader of Windows finds each resource of a packed probe and hands out its bytes.
    probe = PROBES[build]
    if not probe.exists():
        pytest.skip(f"the probe fixture {probe} is not built")
    packed_probe = pack(probe, tmp_path / "probe.exe", *options, "--icon", tmp_path / "app.ico")
    wanted = [(t, f"#{CATALOGUE_IDS[t]}") for t in expected] + [("#14", "#101"), ("#3", "#1")]
    lines = probe_reads(wine, packed_probe, wanted)
    assert lines == [found(expected[t]) for t in expected] + [
        found(wrestool_extract(packed_probe, "14", "101", 1033)), found(icon_images[0])]


def test_linux_round_trip(tmp_path):
    options, expected = application_resources(tmp_path)
    out = pack(LINUX_LAUNCHER, tmp_path / "app", *options)
    listing = pack_list(out)
    assert listing == {(t, str(CATALOGUE_IDS[t]), 1033): len(d) for t, d in expected.items()}
    assert os.access(out, os.X_OK)
    probe = PROBES["linux"]
    if not probe.exists():
        pytest.skip(f"the probe fixture {probe} is not built")
    packed_probe = pack(probe, tmp_path / "probe", *options)
    lines = probe_reads(None, packed_probe, [(t, f"#{CATALOGUE_IDS[t]}") for t in expected])
    assert lines == [found(d) for d in expected.values()]


LAUNCHER_KINDS = {
    "win64": (WIN64_LAUNCHER, "PE32+ console image"),
    "win32": (WIN32_LAUNCHER, "PE32 windowed image"),
    "win64-windowed": (WIN64_WINDOWED_LAUNCHER, "PE32+ windowed image"),
    "win32-console": (WIN32_CONSOLE_LAUNCHER, "PE32 console image"),
    "linux": (LINUX_LAUNCHER, "Linux launcher (ELF)"),
}


@pytest.mark.parametrize("build", LAUNCHER_KINDS)
def test_the_packer_names_the_kind_of_each_launcher(tmp_path, build):
    """The summary and --list say which launcher a file is; a packed copy stays that kind, and
    --list keeps standard output to one resource a line."""
    launcher, kind = LAUNCHER_KINDS[build]
    out = tmp_path / "app.exe"
    result = packer(launcher, out, "--main-class", "com.example.Demo")
    assert result.returncode == 0, result
    assert result.stdout.splitlines()[0] == f"{out}: {kind}, {out.stat().st_size} bytes", result
    for image in (launcher, out):
        listed = packer(image, "--list")
        assert listed.returncode == 0 and listed.stderr == f"wendmoor-pack: {image}: {kind}\n", \
            listed
        assert all(len(line.split(" ")) >= 4 for line in listed.stdout.splitlines()), listed
    assert pack_list(out)[("MAIN-CLASS", "3000", 1033)] == len("com.example.Demo")


@pytest.mark.parametrize("launcher", [WIN64_LAUNCHER, WIN32_LAUNCHER, LINUX_LAUNCHER],
                         ids=["win64", "win32", "linux"])
def test_repacking_replaces_and_never_duplicates(tmp_path, launcher):
    first = pack(launcher, tmp_path / "first", "--main-class", "com.example.First",
                 "--jar", make_jar(tmp_path / "big.jar", launcher.read_bytes()))
    second = pack(first, tmp_path / "second", "--main-class", "b.B", "--remove", "CLASSES",
                  "--vm-options", "-Xss2m")
    third = pack(second, tmp_path / "third", "--main-class", "b.B", "--vm-options", "-Xss2m")
    listing = pack_list(third)
    assert listing == pack_list(second)
    assert listing[("MAIN-CLASS", "3000", 1033)] == 3
    assert ("CLASSES", "1000", 1033) not in listing
    assert ("CLASS-PATH", "4000", 1033) in listing  # kept from the delivered launcher
    assert third.stat().st_size == second.stat().st_size
    assert second.stat().st_size < first.stat().st_size
    if launcher != LINUX_LAUNCHER:
        assert wrestool_list(third) == listing
        assert len(pe_headers(third)["sections"]) == len(pe_headers(second)["sections"])


@pytest.mark.parametrize("build", ["win64", "win32"])
def test_packed_launcher_with_100_mb_payload_runs_under_wine(tmp_path, wine, build):
    jar = make_jar(tmp_path / "big.jar", payload_size=100 * 1024 * 1024)
    size = jar.stat().st_size
    out = pack(WINDOWS[build], tmp_path / "Big.exe", "--main-class", "com.example.Big", "--jar", jar)
    jar.unlink()
    assert wrestool_list(out)[("CLASSES", "1000", 1033)] == size
    result, boxes = run_windows(wine, build, out)
    assert BANNER.match(result.stdout), result
    assert result.returncode == NO_JAVA_EXIT, result
    if build == "win32":
        assert boxes and set(boxes) == {"Fatal Error"}, boxes


def test_signing_after_packing_and_packing_a_signed_launcher(tmp_path, wine):
    cert, key = make_signing_certificate(tmp_path)
    options, _ = application_resources(tmp_path, jar_size=5000)
    packed = pack(WIN64_LAUNCHER, tmp_path / "app.exe", *options)
    signed = sign(packed, tmp_path / "signed.exe", cert, key)
    verified = verify(signed, cert)
    assert verified.returncode == 0 and "Signature verification: ok" in verified.stdout, verified
    result = wine.run(signed)
    assert BANNER.match(result.stdout) and result.returncode == NO_JAVA_EXIT, result

    repack = packer(signed, tmp_path / "unsigned.exe", "--main-class", "com.example.Other")
    assert repack.returncode == 0, repack
    assert "Authenticode signature" in repack.stderr and "removed" in repack.stderr, repack
    unsigned = tmp_path / "unsigned.exe"
    assert pe_headers(unsigned)["certificate_dir"] == (0, 0)
    # Only the signer's 8-byte padding before the certificate table may remain.
    assert unsigned.stat().st_size < packed.stat().st_size + 8 < signed.stat().st_size
    check = verify(unsigned, cert)
    assert check.returncode != 0 and "No signature found" in check.stdout + check.stderr, check
    assert wrestool_list(unsigned)[("MAIN-CLASS", "3000", 1033)] == len("com.example.Other")
    headers = pe_headers(unsigned)
    assert headers["checksum"] == pe_checksum(headers["data"], headers["checksum_offset"])
    result = wine.run(unsigned)
    assert BANNER.match(result.stdout) and result.returncode == NO_JAVA_EXIT, result
    # And the unsigned result can be signed again.
    assert verify(sign(unsigned, tmp_path / "resigned.exe", cert, key), cert).returncode == 0


def test_checksum_agrees_with_the_linker():
    # The linker wrote the delivered launchers' checksums; ours must be the same function.
    for launcher in WINDOWS.values():
        headers = pe_headers(launcher)
        assert headers["checksum"] == pe_checksum(headers["data"], headers["checksum_offset"])


def _bad_inputs(tmp_path):
    text = tmp_path / "notes.txt"
    text.write_text("not an executable\n")
    truncated = tmp_path / "truncated.exe"
    truncated.write_bytes(WIN64_LAUNCHER.read_bytes()[:0x180])
    cut_sections = tmp_path / "cut.exe"
    cut_sections.write_bytes(WIN32_LAUNCHER.read_bytes()[:0x30000])
    corrupt = tmp_path / "corrupt.exe"
    data = bytearray(WIN64_LAUNCHER.read_bytes())
    headers = pe_headers(WIN64_LAUNCHER)
    rsrc = next(s for s in headers["sections"] if s[1] == headers["resource_dir"][0])
    data[rsrc[3] + 20:rsrc[3] + 24] = (0x80000000).to_bytes(4, "little")  # a loop to the root
    corrupt.write_bytes(bytes(data))
    # The Linux launcher's catalogue section claiming more entries than its directory holds.
    bad_catalogue = tmp_path / "bad-catalogue"
    elf = bytearray(LINUX_LAUNCHER.read_bytes())
    _, offset, size = elf_sections(LINUX_LAUNCHER)[".wendmoor.catalogue"]
    assert elf[offset + size - 32:offset + size - 24] == b"WMCATLG1"
    elf[offset + size - 4:offset + size] = (1000).to_bytes(4, "little")
    bad_catalogue.write_bytes(bytes(elf))
    not_ico = tmp_path / "fake.ico"
    not_ico.write_bytes(b"\x89PNG\r\n\x1a\n not an icon")
    jar = make_jar(tmp_path / "app.jar", b"payload", classes=["a/B"])
    cut_jar = tmp_path / "cut.jar"
    cut_jar.write_bytes(jar.read_bytes()[:-10])
    up = tmp_path / "up.txt"
    up.write_bytes(b"..\\..\\x")
    not_manifest = tmp_path / "app.manifest"
    not_manifest.write_text("<html>not a manifest</html>")
    big = "x" * 1024
    w64 = WIN64_LAUNCHER
    return {
        "not a launcher": ([text], "not a launcher"),
        "an ELF program of another build": ([PACKER], "is not a Wendmoor launcher"),
        "a PE program of another build": ([BUILD / "win64" / "wendmoor-pack.exe"],
                                          "is not a Wendmoor launcher"),
        "truncated headers": ([truncated], "damaged PE image"),
        "sections beyond the file": ([cut_sections], "beyond the end of the file"),
        "resource directory loop": ([corrupt], "loop"),
        "damaged catalogue section": ([bad_catalogue], "catalogue section of the launcher is damaged"),
        "unreadable jar": ([w64, "--jar", tmp_path / "missing.jar"], "cannot read"),
        "text file as jar": ([w64, "--jar", text, "--main-class", "a.B"],
                             "is not a zip archive with a central directory"),
        "cut jar": ([w64, "--jar", cut_jar, "--main-class", "a.B"], "not a zip archive"),
        "jar without main class": ([w64, "--jar", jar], "names no Main-Class in its manifest"),
        "jar twice": ([w64, "--jar", jar, "--jar", jar, "--main-class", "a.B"],
                      "--jar is given twice"),
        "main class twice": ([w64, "--main-class", "a.B", "--main-class", "c.D"],
                             "--main-class is given twice"),
        "one resource by two options": ([w64, "--md5-sum", "x", "--resource", f"MD5-SUM={text}"],
                                        "MD5-SUM is given twice"),
        "set and removed": ([w64, "--main-class", "a.B", "--remove", "MAIN-CLASS"],
                            "MAIN-CLASS is given twice"),
        "missing value": ([w64, "--main-class"], "--main-class needs a value"),
        "unreadable resource file": ([w64, "--resource", f"CLASSES={tmp_path}"], "cannot read"),
        "unknown type": ([w64, "--resource", f"ICON={text}"], "unknown resource type"),
        "unknown removed type": ([w64, "--remove", "RT_ICON"], "unknown resource type"),
        "main class too long": ([w64, "--main-class", "a." + big[2:]], "1024"),
        "empty main class": ([w64, "--jar", jar, "--main-class", ""], "--main-class names no class"),
        "vm options too long": ([w64, "--vm-options", big], "1024"),
        "update path too long": ([LINUX_LAUNCHER, "--update-path", big], "1024"),
        "not an icon": ([w64, "--icon", not_ico], "not an .ico"),
        "icon for the Linux launcher": ([LINUX_LAUNCHER, "--icon", not_ico], "--icon"),
        "unknown option": ([w64, "--frobnicate"], "unknown option"),
        "unknown version field": ([w64, "--version-info", "Colour=blue"], "unknown field 'Colour'"),
        "version field twice": ([w64, "--version-info", "ProductName=a", "--version-info",
                                 "ProductName=b"], "ProductName is given twice"),
        "version number of text": ([w64, "--version-info", "FileVersion=one"],
                                   "does not start with a version number"),
        "version number part too large": ([w64, "--version-info", "ProductVersion=1.70000"],
                                          "does not start with a version number"),
        "five version numbers": ([w64, "--version-info", "FileVersion=1.2.3.4.5"],
                                 "at most four numbers"),
        "version value not UTF-8": ([w64, "--version-info", os.fsdecode(b"ProductName=\xff")], "not UTF-8"),
        "version info for the Linux launcher": ([LINUX_LAUNCHER, "--version-info", "ProductName=a"],
                                                "--version-info applies to the Windows launchers"),
        "not a manifest": ([w64, "--manifest", not_manifest], "no <assembly> element"),
        "manifest for the Linux launcher": ([LINUX_LAUNCHER, "--manifest", not_manifest],
                                            "--manifest applies to the Windows launchers"),
        "jar option in VM-OPTIONS": ([w64, "--vm-options", "-Xmx1g -jar app.jar"], "'-jar' cannot"),
        "argument file in VM-OPTIONS": ([w64, "--vm-options", "%40options.txt"], "argument files"),
        "splash screen in VM-OPTIONS": ([w64, "--vm-options", "-splash:s.png"], "splash screen"),
        "source mode in VM-OPTIONS": ([w64, "--vm-options", "--source 21"], "source-file mode"),
        "two-word option without value": ([w64, "--vm-options", "-Xss2m --add-opens"],
                                          "--add-opens needs its value"),
        "MD5-SUM with a separator": ([w64, "--md5-sum", "2.1/stable"],
                                     "MD5-SUM text '2.1/stable' (--md5-sum) cannot name the cache "
                                     "file: it holds a path separator"),
        "MD5-SUM climbing up": ([w64, "--resource", f"MD5-SUM={up}"],
                                "cannot name the cache file: it holds a path separator"),
        "MD5-SUM with a drive": ([w64, "--md5-sum", "C:x"], "it holds a drive or stream mark"),
        "MD5-SUM with a line end": ([w64, "--md5-sum", "abc\n"], "it holds a control character"),
    }


def test_bad_input_is_refused_and_leaves_no_output(tmp_path):
    for what, (args, message) in _bad_inputs(tmp_path).items():
        folder = tmp_path / what.replace(" ", "-")
        folder.mkdir()
        output = folder / "out.exe"
        result = packer(args[0], output, *args[1:])
        assert result.returncode == 2, (what, result)
        assert message in result.stderr and result.stderr.startswith("wendmoor-pack: "), (what, result)
        assert result.stdout == "", (what, result)
        assert list(folder.iterdir()) == [], (what, "left files behind")


SHARED_DATA_SIZE = 2 << 20
SHARING_ENTRIES = 40000  # each naming the same megabyte: some 40 GB to copy


def _elf_sharing_its_bytes(tmp_path):
    """The Linux launcher with a catalogue whose entries all name the same bytes."""
    elf = LINUX_LAUNCHER.read_bytes()
    assert elf[-32:-24] == b"WMCATLG1"
    image_end, = struct.unpack_from("<Q", elf, len(elf) - 24)
    data = b"\x5a" * SHARED_DATA_SIZE
    directory = b"".join(struct.pack("<H7sIHQI", 7, b"CLASSES", 1000 + i, 1033, image_end,
                                     SHARED_DATA_SIZE // 2) for i in range(SHARING_ENTRIES))
    trailer = b"WMCATLG1" + struct.pack("<QQII", image_end, image_end + len(data), len(directory),
                                        SHARING_ENTRIES)
    path = tmp_path / "sharing-elf"
    path.write_bytes(elf[:image_end] + data + directory + trailer)
    return path


def _pe_sharing_its_bytes(tmp_path):
    """A packed Windows launcher whose resource section is rewritten: one type, one name and
    many languages, whose data entries all name the same bytes."""
    payload = tmp_path / "payload.bin"
    payload.write_bytes(b"\x5a" * SHARED_DATA_SIZE)
    packed = pack(WIN64_LAUNCHER, tmp_path / "packed.exe", "--resource", f"CLASSES={payload}")
    headers = pe_headers(packed)
    data = bytearray(headers["data"])
    _, va, _, raw_ptr, raw_size = next(s for s in headers["sections"]
                                       if s[1] == headers["resource_dir"][0])
    languages = 16 + 8 + 16 + 8  # after the root table and the name table
    entries = languages + 16 + 8 * SHARING_ENTRIES
    name = entries + 16 * SHARING_ENTRIES
    section = struct.pack("<IIHHHH", 0, 0, 0, 0, 1, 0)
    section += struct.pack("<II", 0x80000000 | name, 0x80000000 | 24)
    section += struct.pack("<IIHHHHII", 0, 0, 0, 0, 0, 1, 1000, 0x80000000 | languages)
    section += struct.pack("<IIHHHH", 0, 0, 0, 0, 0, SHARING_ENTRIES)
    section += b"".join(struct.pack("<II", i, entries + 16 * i) for i in range(SHARING_ENTRIES))
    section += struct.pack("<IIII", va, raw_size // 2, 0, 0) * SHARING_ENTRIES
    section += struct.pack("<H", 7) + "CLASSES".encode("utf-16-le")
    assert len(section) < raw_size // 2
    data[raw_ptr:raw_ptr + len(section)] = section
    path = tmp_path / "sharing.exe"
    path.write_bytes(bytes(data))
    return path


LAUNCHER_MARK = b"\x7fWENDMOOR-LAUNCHER" + b"-IMAGE-MARK-1\x01"


@pytest.mark.parametrize("build", ["win64", "win32"])
def test_a_program_that_carries_a_launcher_only_as_a_resource_is_refused(tmp_path, build):
    """A launcher packed as the resource of another program puts the mark into that program's
    resource section; the program itself is no launcher of ours."""
    carrier = pack(WINDOWS[build], tmp_path / "carrier.exe", "--resource",
                   f"CLASSES={WINDOWS[build]}", "--no-summary")
    headers = pe_headers(carrier)
    data = bytearray(headers["data"])
    resources = next(s for s in headers["sections"] if s[1] == headers["resource_dir"][0])
    at = data.find(LAUNCHER_MARK)
    while at != -1:
        if not resources[3] <= at < resources[3] + resources[4]:
            data[at + len(LAUNCHER_MARK) - 1] ^= 0xFF  # the carrier's own mark is gone
        at = data.find(LAUNCHER_MARK, at + 1)
    assert data.count(LAUNCHER_MARK) == 1  # the one in the resource
    carrier.write_bytes(bytes(data))
    output = tmp_path / "out.exe"
    result = packer(carrier, output)
    assert result.returncode == 2, result
    assert "is not a Wendmoor launcher" in result.stderr, result
    assert not output.exists()


def _limit_memory():
    resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30))


@pytest.mark.parametrize("make", [_elf_sharing_its_bytes, _pe_sharing_its_bytes],
                         ids=["linux", "win64"])
def test_launcher_whose_resources_share_their_bytes_is_refused(tmp_path, make):
    """A launcher of a few megabytes whose catalogue entries all name the same bytes would have
    the packer copy them tens of thousands of times: it is damaged, whatever memory there is
    (the limit keeps a packer that copies them from taking the machine's memory)."""
    launcher = make(tmp_path)
    output = tmp_path / "out" / "app"
    output.parent.mkdir()
    for args in ([launcher, "--list"], [launcher, output]):
        completed = subprocess.run([str(a) for a in [PACKER, *args]], capture_output=True,
                                   text=True, timeout=120, preexec_fn=_limit_memory)
        assert completed.returncode == 2, completed
        assert "share their bytes" in completed.stderr, completed.stderr
        assert completed.stdout == "", completed
    assert list(output.parent.iterdir()) == []



@pytest.mark.parametrize("where", ["LAUNCHER", "--jar", "--resource", "--icon", "--manifest"])
@pytest.mark.parametrize("kind", ["FIFO", "device"])
def test_an_input_that_is_no_regular_file_is_refused_at_once(tmp_path, where, kind):
    """A FIFO planted where an input is expected held the packer until someone wrote to it, and
    a device such as /dev/zero filled its memory (the limit keeps such a packer from taking the
    machine's)."""
    if kind == "FIFO":
        planted = tmp_path / "planted"
        os.mkfifo(planted)
    else:
        planted = "/dev/zero"
    launcher, options = {
        "LAUNCHER": (planted, []),
        "--jar": (WIN64_LAUNCHER, ["--jar", planted, "--main-class", "a.B"]),
        "--resource": (WIN64_LAUNCHER, ["--resource", f"CLASS-PATH={planted}"]),
        "--icon": (WIN64_LAUNCHER, ["--icon", planted]),
        "--manifest": (WIN64_LAUNCHER, ["--manifest", planted]),
    }[where]
    output = tmp_path / "out" / "app.exe"
    output.parent.mkdir()
    completed = subprocess.run([str(a) for a in [PACKER, launcher, output, *options]],
                               capture_output=True, text=True, timeout=20,
                               preexec_fn=_limit_memory)
    assert completed.returncode == 2, completed
    assert completed.stderr == f"wendmoor-pack: cannot read {planted}: it is no regular file\n"
    assert list(output.parent.iterdir()) == []


def _special_file(folder, kind):
    path = folder / "out.exe"
    if kind == "FIFO":
        os.mkfifo(path)
    elif kind == "device":
        if os.geteuid() != 0:
            pytest.skip("making a device node needs root")
        os.mknod(path, stat.S_IFCHR | 0o666, os.makedev(1, 3))  # what /dev/null is
    elif kind == "folder":
        path.mkdir()
    else:
        (folder / "target").write_bytes(b"kept")
        path.symlink_to(folder / "target")
    return path


@pytest.mark.parametrize("kind,named", [("FIFO", "a FIFO"), ("device", "a device"),
                                        ("folder", "a folder"), ("link", "a symbolic link")])
def test_output_that_is_no_regular_file_is_left_alone(tmp_path, kind, named):
    path = _special_file(tmp_path, kind)
    before = os.lstat(path)
    result = packer(WIN64_LAUNCHER, path, "--main-class", "a.B")
    assert result.returncode == 2, result
    assert result.stderr == f"wendmoor-pack: OUTPUT {path} is {named}; the packer writes a " \
                            "regular file or nothing\n", result
    after = os.lstat(path)
    assert (after.st_mode, after.st_ino, after.st_rdev) == (before.st_mode, before.st_ino,
                                                            before.st_rdev)
    assert sorted(p.name for p in tmp_path.iterdir()) == sorted(
        ["out.exe"] + (["target"] if kind == "link" else []))


@pytest.mark.parametrize("naming", ["same path", "other spelling", "hard link",
                                    "link as LAUNCHER"])
def test_output_that_is_the_launcher_itself_is_refused(tmp_path, naming):
    """LAUNCHER is never changed, however OUTPUT names it."""
    (tmp_path / "sub").mkdir()
    launcher = copy(WIN64_LAUNCHER, tmp_path / "Wendmoor_d.exe")
    output, given = launcher, launcher
    if naming == "other spelling":
        output = tmp_path / "sub" / ".." / launcher.name
    elif naming == "hard link":
        output = tmp_path / "second-name.exe"
        os.link(launcher, output)
    elif naming == "link as LAUNCHER":
        given = tmp_path / "link-to-launcher.exe"
        given.symlink_to(launcher)
    before = launcher.read_bytes()
    result = packer(given, output, "--main-class", "a.B")
    assert result.returncode == 2, result
    assert result.stderr == (f"wendmoor-pack: OUTPUT {output} is the same file as LAUNCHER "
                             f"{given}; the packer never changes LAUNCHER: name another OUTPUT\n"), result
    assert launcher.read_bytes() == before
    assert not any(p.name.startswith(".") or "tmp" in p.name for p in tmp_path.iterdir())


def test_usage_without_arguments_and_version():
    bare = packer()
    assert bare.returncode == 2 and bare.stdout == "", bare
    assert bare.stderr.startswith("usage: wendmoor-pack LAUNCHER OUTPUT [options]\n"), bare
    version = packer("--version")
    assert version.returncode == 0 and version.stderr == "", version
    assert re.fullmatch(r"wendmoor-pack \d+\.\d+\n", version.stdout), version


def test_summary_names_every_resource_unless_switched_off(tmp_path):
    jar = make_jar(tmp_path / "app.jar", b"x" * 1000, classes=["com/example/Demo"])
    options = ["--main-class", "com.example.Demo", "--jar", jar,
               "--md5-sum", "0123456789abcdef0123456789abcdef", "--version-info", "FileVersion=1.2"]
    out = tmp_path / "app.exe"
    result = packer(WIN64_LAUNCHER, out, *options)
    assert result.returncode == 0 and result.stderr == "", result
    lines = result.stdout.splitlines()
    assert lines[0] == f"{out}: PE32+ console image, {out.stat().st_size} bytes"
    listing = pack_list(out)
    names = {"3": "RT_ICON", "14": "RT_GROUP_ICON", "16": "RT_VERSION"}
    texts = {"MAIN-CLASS": "  com.example.Demo", "MD5-SUM": "  0123456789abcdef0123456789abcdef"}
    assert sorted(lines[1:]) == sorted(
        f"  {names.get(t, t)} {n}: {size} bytes{texts.get(t, '')}"
        for (t, n, _), size in listing.items())
    quiet = packer(WIN64_LAUNCHER, tmp_path / "quiet.exe", *options, "--no-summary")
    assert quiet.returncode == 0 and quiet.stdout == "" and quiet.stderr == "", quiet
    assert (tmp_path / "quiet.exe").read_bytes() == out.read_bytes()


def test_limits_are_the_launchers_and_resource_bypasses_them(tmp_path):
    ok = pack(WIN64_LAUNCHER, tmp_path / "ok.exe", "--main-class", "a" * 1023)
    assert pack_list(ok)[("MAIN-CLASS", "3000", 1033)] == 1023
    long_text = tmp_path / "long.txt"
    long_text.write_bytes(b"b" * 1024)
    raw = pack(WIN64_LAUNCHER, tmp_path / "raw.exe", "--resource", f"MAIN-CLASS={long_text}")
    assert wrestool_extract(raw, "MAIN-CLASS", 3000, 1033) == b"b" * 1024


def test_help_describes_the_interface():
    result = packer("--help")
    assert result.returncode == 0
    for option in ("--main-class", "--jar", "--class-path", "--vm-options", "--md5-sum",
                   "--update-path", "--resource", "--remove", "--icon", "--list", "--version-info",
                   "--manifest", "--no-summary", "--version"):
        assert option in result.stdout, option
