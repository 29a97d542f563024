"""Helpers of the packer tests: independent readers of what wendmoor-pack writes (wrestool of
icoutils, readelf of binutils, a PE header reader and checksum of our own in Python), .ico files
and signing."""
import re
import shutil
import struct
import subprocess
import zipfile
from pathlib import Path

from conftest import BUILD, PACKER, run

PROBES = {
    "win64": BUILD / "win64" / "tests" / "fixtures" / "wendmoor_probe.exe",
    "win32": BUILD / "win32" / "tests" / "fixtures" / "wendmoor_probe.exe",
    "linux": BUILD / "linux" / "tests" / "fixtures" / "wendmoor_probe",
}

CATALOGUE_IDS = {"CLASSES": 1000, "MAIN-CLASS": 3000, "CLASS-PATH": 4000, "VM-OPTIONS": 5000,
                 "MD5-SUM": 6000, "UPDATE-PATH": 8000, "TEXT-ENCODING": 9100}

_WRESTOOL_LINE = re.compile(
    r"^--type=(?:'(?P<stype>[^']*)'|(?P<ntype>\d+)) --name=(?:'(?P<sname>[^']*)'|(?P<nname>\d+))"
    r" --language=(?P<lang>\d+) \[.*size=(?P<size>\d+)\]$")


def packer(*args):
    return run([PACKER, *args])


# The Windows types that --list names, by the numbers that wrestool shows.
WINDOWS_TYPE_NUMBERS = {"RT_ICON": "3", "RT_GROUP_ICON": "14", "RT_VERSION": "16",
                        "RT_MANIFEST": "24"}


def pack_list(exe):
    """{(type, name, language): size} as wendmoor-pack --list prints it, the Windows types by
    number as wrestool_list has them."""
    result = packer(exe, "--list")
    assert result.returncode == 0, result
    listing = {}
    for line in result.stdout.splitlines():
        rtype, name, lang, size = line.split(" ")[:4]  # a text resource also shows its text
        assert rtype not in WINDOWS_TYPE_NUMBERS.values(), f"{line}: its type is not named"
        key = (WINDOWS_TYPE_NUMBERS.get(rtype, rtype), name, int(lang))
        assert key not in listing, f"{key} is listed twice"
        listing[key] = int(size)
    return listing


def wrestool_list(exe):
    """{(type, name, language): size} as icoutils' wrestool reads the PE resource directory."""
    result = run(["wrestool", "-l", exe])
    assert result.returncode == 0 and not result.stderr, result
    listing = {}
    for line in result.stdout.splitlines():
        m = _WRESTOOL_LINE.match(line.strip())
        assert m, line
        key = (m["stype"] or m["ntype"], m["sname"] or m["nname"], int(m["lang"]))
        assert key not in listing, f"{key} is listed twice"
        listing[key] = int(m["size"])
    return listing


def wrestool_extract(exe, rtype, name, language):
    completed = subprocess.run(["wrestool", "-x", "--raw", f"--type={rtype}", f"--name={name}",
                                f"--language={language}", str(exe)], capture_output=True)
    assert completed.returncode == 0, completed.stderr
    return completed.stdout


def elf_sections(path, complete=True):
    """{name: (type, file offset, size)} as binutils' readelf reads the section header table;
    readelf has nothing to say about a complete program."""
    result = run(["readelf", "-SW", path])
    assert result.returncode == 0 and not (complete and result.stderr), result
    found = {}
    for line in result.stdout.splitlines():
        if not line.strip().startswith("[") or "]" not in line:
            continue
        fields = line.split("]", 1)[1].split()
        if len(fields) >= 6 and fields[0] != "Name":
            found[fields[0]] = (fields[1], int(fields[3], 16), int(fields[4], 16))
    return found


def pe_headers(path):
    """The few header fields the tests check, read with struct only."""
    data = Path(path).read_bytes()
    lfanew = struct.unpack_from("<I", data, 0x3C)[0]
    assert data[lfanew:lfanew + 4] == b"PE\0\0"
    sections, = struct.unpack_from("<H", data, lfanew + 6)
    optional_size, = struct.unpack_from("<H", data, lfanew + 20)
    opt = lfanew + 24
    magic, = struct.unpack_from("<H", data, opt)
    dirs = opt + (112 if magic == 0x20B else 96)
    table = opt + optional_size
    section_list = []
    for i in range(sections):
        name, vsize, va, raw_size, raw_ptr = struct.unpack_from("<8sIIII", data, table + 40 * i)
        section_list.append((name.rstrip(b"\0").decode(), va, vsize, raw_ptr, raw_size))
    return {
        "data": data,
        "checksum_offset": opt + 64,
        "checksum": struct.unpack_from("<I", data, opt + 64)[0],
        "size_of_image": struct.unpack_from("<I", data, opt + 56)[0],
        "section_alignment": struct.unpack_from("<I", data, opt + 32)[0],
        "resource_dir": struct.unpack_from("<II", data, dirs + 16),
        "certificate_dir": struct.unpack_from("<II", data, dirs + 32),
        "sections": section_list,
    }


def pe_checksum(data, checksum_offset):
    """The image checksum as the Windows image helper computes it."""
    padded = data + (b"\0" if len(data) % 2 else b"")
    words = struct.unpack(f"<{len(padded) // 2}H", padded)
    skip = (checksum_offset // 2, checksum_offset // 2 + 1)
    total = 0
    for index, word in enumerate(words):
        if index in skip:
            continue
        total += word
        total = (total & 0xFFFF) + (total >> 16)
    total = (total & 0xFFFF) + (total >> 16)
    return total + len(data)


def make_jar(path, payload=b"", manifest=None, classes=(), payload_size=None):
    """A jar (a real zip archive): an optional manifest text, empty class files of the given
    slash names and one stored entry of payload bytes (or of payload_size bytes, written in
    pieces so that a large jar needs no memory of its size)."""
    with zipfile.ZipFile(path, "w") as jar:
        if manifest is not None:
            jar.writestr("META-INF/MANIFEST.MF", manifest, compress_type=zipfile.ZIP_DEFLATED)
        for name in classes:
            jar.writestr(name + ".class", b"\xca\xfe\xba\xbe")
        if payload_size is not None:
            with jar.open(zipfile.ZipInfo("payload.bin"), "w", force_zip64=True) as entry:
                piece = bytes(1 << 20)
                for _ in range(payload_size // len(piece)):
                    entry.write(piece)
                entry.write(bytes(payload_size % len(piece)))
        elif payload:
            jar.writestr("payload.bin", payload)
    return Path(path)


def make_ico(path, sizes=(16, 32)):
    """An .ico of 32-bit bitmap images, each filled with its own colour; returns the image
    bytes in file order."""
    images = []
    for index, size in enumerate(sizes):
        header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
        pixels = bytes([index * 40 % 256, 0x80, 0xFF - index, 0xFF]) * (size * size)
        mask = bytes(((size + 31) // 32 * 4) * size)
        images.append(header + pixels + mask)
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    for size, image in zip(sizes, images):
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    Path(path).write_bytes(directory + entries + b"".join(images))
    return images


def make_signing_certificate(folder):
    """A throw-away self-signed code signing certificate: (certificate, key) PEM paths."""
    cert, key = Path(folder) / "signer.pem", Path(folder) / "signer.key"
    result = run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                  "-subj", "/CN=Wendmoor Test Signer", "-addext", "extendedKeyUsage=codeSigning",
                  "-keyout", key, "-out", cert])
    assert result.returncode == 0, result
    return cert, key


def sign(exe, out, cert, key):
    result = run(["osslsigncode", "sign", "-certs", cert, "-key", key, "-n", "Wendmoor test",
                  "-in", exe, "-out", out])
    assert result.returncode == 0, result
    return Path(out)


def verify(exe, cert):
    return run(["osslsigncode", "verify", "-in", exe, "-CAfile", cert])


def copy(source, target):
    shutil.copy2(source, target)
    return Path(target)
