"""Version information and the application manifest that wendmoor-pack writes into the Windows
launchers: wrestool, a reader of our own, Wine's version API (GetFileVersionInfoW and
VerQueryValueW) and its activation contexts read back what was asked for; a second packing keeps
or replaces them; the launcher still starts, and signing afterwards still verifies."""
import struct

import pytest

from conftest import BUILD, WIN32_LAUNCHER, WIN64_LAUNCHER, pack
from msgbox_support import run_windowed
from pack_support import (make_jar, make_signing_certificate, pack_list, sign, verify,
                          wrestool_extract, wrestool_list)

VERSION_READER = BUILD / "win64" / "tests" / "fixtures" / "wendmoor_version_reader.exe"
WINDOWS = {"win64": WIN64_LAUNCHER, "win32": WIN32_LAUNCHER}
NO_JAVA_EXIT = 2

FIELDS = {
    "CompanyName": "Ærøskøbing Værktøj A/S",
    "FileDescription": "Demo — 演示程序 for 🦊 users",
    "FileVersion": "1.2.3.4",
    "InternalName": "demo",
    "LegalCopyright": "© 2026 Ærøskøbing Værktøj",
    "OriginalFilename": "Démo.exe",
    "ProductName": "Wendmoor Demo",
    "ProductVersion": "5.6.7-beta",
    "Comments": "Built for the 🦊 release",
    "LegalTrademarks": "Wendmoor™ is a mark of nobody",
    "PrivateBuild": "built by Jörg on build-7",
    "SpecialBuild": "with the ünicode fixes",
}
PRIVATE_AND_SPECIAL_BUILD = 0x08 | 0x20  # the file flags Windows shows those two fields for

MANIFEST = b"""<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">
  <assemblyIdentity type="win32" name="Corvane.Wendmoor.Demo" version="1.2.3.4"/>
  <trustInfo xmlns="urn:schemas-microsoft-com:asm.v3">
    <security><requestedPrivileges>
      <requestedExecutionLevel level="asInvoker" uiAccess="false"/>
    </requestedPrivileges></security>
  </trustInfo>
</assembly>
"""


def read_version_info(data):
    """An independent reader of a VS_VERSIONINFO block: (fixed file version, fixed product
    version, translation, {field: value}, file flags)."""
    def block(at):
        length, value_length, kind = struct.unpack_from("<HHH", data, at)
        key_end = at + 6
        while data[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = data[at + 6:key_end].decode("utf-16-le")
        value_at = (key_end + 2 + 3) & ~3
        return length, value_length, kind, key, value_at

    def children(start, end):
        at = (start + 3) & ~3
        while at < end:
            length = struct.unpack_from("<H", data, at)[0]
            assert length > 0
            yield at
            at = (at + length + 3) & ~3

    length, value_length, _, key, value_at = block(0)
    assert (length, value_length, key) == (len(data), 52, "VS_VERSION_INFO")
    fixed = struct.unpack_from("<13I", data, value_at)
    assert fixed[0] == 0xFEEF04BD
    version = lambda high, low: f"{high >> 16}.{high & 0xFFFF}.{low >> 16}.{low & 0xFFFF}"
    strings, translation = {}, None
    for child in children(value_at + 52, length):
        child_length, _, _, child_key, child_value = block(child)
        for table in children(child_value, child + child_length):
            table_length, table_value_length, _, table_key, table_value = block(table)
            if child_key == "VarFileInfo":
                translation = struct.unpack_from("<HH", data, table_value)
                continue
            for entry in children(table_value, table + table_length):
                _, chars, _, field, text_at = block(entry)
                strings[field] = data[text_at:text_at + 2 * (chars - 1)].decode("utf-16-le")
            assert table_key == "040904B0"
    return (version(fixed[2], fixed[3]), version(fixed[4], fixed[5]), translation, strings,
            fixed[7])


def version_options(fields):
    options = []
    for field, value in fields.items():
        options += ["--version-info", f"{field}={value}"]
    return options


def wine_reads(wine, exe):
    assert VERSION_READER.exists(), f"{VERSION_READER} is missing (build the win64 tree)"
    result = wine.run(VERSION_READER, wine.windows_path(exe))
    assert result.returncode == 0, result
    return result.stdout_bytes.decode("utf-8").replace("\r\n", "\n").splitlines()


def expected_wine_lines(fields, file_version, product_version, manifest="ok"):
    return [f"file-version {file_version}", f"product-version {product_version}",
            "translation 0409 04b0"] + [f"{f}={v}" for f, v in sorted(fields.items())] + [
               f"manifest {manifest}"]


def starts_under_wine(wine, build, exe):
    if build == "win32":
        result, boxes = run_windowed(wine, exe)
        assert boxes and {box.title for box in boxes} == {"Fatal Error"}, boxes
    else:
        result = wine.run(exe)
    assert result.returncode == NO_JAVA_EXIT and "Wendmoor Launcher" in result.stdout, result


@pytest.fixture
def packed(tmp_path):
    def make(build):
        manifest = tmp_path / "demo.manifest"
        manifest.write_bytes(MANIFEST)
        jar = make_jar(tmp_path / "demo.jar", b"demo", classes=["com/example/Demo"])
        return pack(WINDOWS[build], tmp_path / f"Demo-{build}.exe", "--main-class",
                    "com.example.Demo", "--jar", jar, *version_options(FIELDS),
                    "--manifest", manifest)
    return make


@pytest.mark.parametrize("build", ["win64", "win32"])
def test_version_information_and_manifest_read_back_everywhere(wine, packed, build):
    exe = packed(build)
    listing = wrestool_list(exe)
    assert listing == pack_list(exe)
    assert listing[("16", "1", 1033)] > 0 and listing[("24", "1", 1033)] == len(MANIFEST)
    assert wrestool_extract(exe, 24, 1, 1033) == MANIFEST
    info = read_version_info(wrestool_extract(exe, 16, 1, 1033))
    assert info == ("1.2.3.4", "5.6.7.0", (0x0409, 1200), FIELDS, PRIVATE_AND_SPECIAL_BUILD)
    assert wine_reads(wine, exe) == expected_wine_lines(FIELDS, "1.2.3.4", "5.6.7.0")
    starts_under_wine(wine, build, exe)


def test_second_packing_keeps_or_replaces_the_metadata(wine, packed, tmp_path):
    first = packed("win64")
    kept = pack(first, tmp_path / "kept.exe", "--main-class", "com.example.Other")
    for rtype in (16, 24):
        assert wrestool_extract(kept, rtype, 1, 1033) == wrestool_extract(first, rtype, 1, 1033)
    assert wine_reads(wine, kept) == wine_reads(wine, first)

    replaced = pack(kept, tmp_path / "replaced.exe", "--version-info", "ProductName=Other",
                    "--version-info", "FileVersion=2.0")
    versions = [key for key in wrestool_list(replaced) if key[0] == "16"]
    assert versions == [("16", "1", 1033)]
    assert wine_reads(wine, replaced) == expected_wine_lines(
        {"ProductName": "Other", "FileVersion": "2.0"}, "2.0.0.0", "0.0.0.0")
    assert read_version_info(wrestool_extract(replaced, 16, 1, 1033))[4] == 0
    assert wrestool_extract(replaced, 24, 1, 1033) == MANIFEST
    starts_under_wine(wine, "win64", replaced)


def test_delivered_launchers_carry_no_metadata(wine):
    for launcher in WINDOWS.values():
        assert not [key for key in wrestool_list(launcher) if key[0] in ("16", "24")]
    assert wine_reads(wine, WIN64_LAUNCHER) == ["no version information", "manifest none"]


def test_signing_after_packing_metadata_still_verifies(wine, packed, tmp_path):
    cert, key = make_signing_certificate(tmp_path)
    signed = sign(packed("win64"), tmp_path / "signed.exe", cert, key)
    verified = verify(signed, cert)
    assert verified.returncode == 0 and "Signature verification: ok" in verified.stdout, verified
    assert wine_reads(wine, signed) == expected_wine_lines(FIELDS, "1.2.3.4", "5.6.7.0")
    starts_under_wine(wine, "win64", signed)
