"""wendmoor-pack --splash: the picture is decoded before it is stored, a damaged or oversized one
is refused without OUTPUT, and the summary and --list name it."""
import struct
import zlib

import pytest

from conftest import LINUX_LAUNCHER, WIN32_LAUNCHER, WIN64_LAUNCHER, pack
from pack_support import packer
from splash_support import bmp, png, png_with_idat

LAUNCHERS = {"win64": WIN64_LAUNCHER, "win32": WIN32_LAUNCHER, "linux": LINUX_LAUNCHER}


@pytest.mark.parametrize("build", LAUNCHERS)
@pytest.mark.parametrize("kind, picture, description", [
    ("png", png(40, 30), "PNG 40x30, transparent"),
    ("png", png(7, 5, alpha=False), "PNG 7x5"),
    ("png", png(3, 2, alpha=False, chunks=[(b"tRNS", b"\0\0\0\0\0\0")]), "PNG 3x2, transparent"),
    ("bmp", bmp(9, 4), "BMP 9x4"),
])
def test_the_picture_is_stored_whole_and_named(tmp_path, build, kind, picture, description):
    source = tmp_path / f"logo.{kind}"
    source.write_bytes(picture)
    out = tmp_path / "out.exe"
    result = packer(LAUNCHERS[build], out, "--main-class", "a.B", "--splash", source,
                    "--splash-timeout", "5")
    assert result.returncode == 0, result
    assert f"SPLASH 9200: {len(picture)} bytes  {description}" in result.stdout
    listing = packer(out, "--list").stdout
    assert f"SPLASH 9200 1033 {len(picture)} {description}\n" in listing
    assert "splash-timeout=5" in listing


def test_without_splash_nothing_of_it_is_written(tmp_path):
    out = pack(WIN64_LAUNCHER, tmp_path / "out.exe", "--main-class", "a.B")
    listing = packer(out, "--list").stdout
    assert "SPLASH" not in listing and "splash" not in listing


def _damaged_crc(picture):
    data = bytearray(picture)
    data[-20] ^= 0xFF  # inside IDAT, whose CRC then fails
    return bytes(data)


def _bmp_header(width, height, bits=24, compression=0, header=40):
    return struct.pack("<IiiHHIIiiII", header, width, height, 1, bits, compression, 0, 0, 0, 0, 0)


def _bmp(info, pixels=b"", offset=None):
    offset = 54 if offset is None else offset
    return b"BM" + struct.pack("<IHHI", 14 + len(info) + len(pixels), 0, 0, offset) + info + pixels


ROWS_2x2 = zlib.compress(b"\0" + b"\1" * 8 + b"\0" + b"\1" * 8)
REFUSED = {
    "no picture": (b"GIF89a....", "is neither a PNG nor a BMP picture"),
    "chunk CRC": (_damaged_crc(png(8, 8)), "is damaged (its CRC does not match)"),
    "cut short": (png(8, 8)[:-12], "ends before its IEND chunk"),
    "zlib cut": (png_with_idat(2, 2, ROWS_2x2[:-6]), "its zlib stream does not decode"),
    "adler": (png_with_idat(2, 2, ROWS_2x2[:-1] + bytes([ROWS_2x2[-1] ^ 1])),
              "its checksum does not match"),
    "too few rows": (png_with_idat(2, 3, ROWS_2x2), "does not decode to the 27 bytes"),
    "bad filter": (png_with_idat(2, 2, zlib.compress(b"\7" + b"\1" * 8 + b"\0" + b"\1" * 8)),
                   "a row names filter 7"),
    "bad depth": (png_with_idat(2, 2, ROWS_2x2, colour_type=2, depth=4), "colour type 2 and bit depth 4"),
    "oversized png": (png_with_idat(5000, 10, b""), "larger than the 4096 a side"),
    "zero width": (png_with_idat(0, 10, b""), "without pixels"),
    "bmp pixels short": (_bmp(_bmp_header(10, 10), b"\0" * 100), "pixels run past the end"),
    "bmp oversized": (_bmp(_bmp_header(10, 9000)), "larger than the 4096 a side"),
    "bmp rle": (_bmp(_bmp_header(4, 4, 8, 1)), "is a compressed BMP (compression 1)"),
    "bmp header": (_bmp(struct.pack("<I", 77) + b"\0" * 36), "header of 77 bytes"),
    "bmp bits": (_bmp(_bmp_header(4, 4, 7)), "7 bits a pixel"),
    "bmp palette": (_bmp(_bmp_header(4, 4, 8), b"\0" * 2000), "pixels begin inside its headers"),
}


@pytest.mark.parametrize("case", REFUSED)
def test_a_damaged_or_oversized_picture_is_refused(tmp_path, case):
    picture, message = REFUSED[case]
    source = tmp_path / "logo.png"
    source.write_bytes(picture)
    out = tmp_path / "out.exe"
    result = packer(WIN64_LAUNCHER, out, "--main-class", "a.B", "--splash", source)
    assert result.returncode == 2, result
    assert f"--splash {source} " in result.stderr and message in result.stderr, result.stderr
    assert not out.exists()


@pytest.mark.parametrize("value", ["0", "3601", "ten", ""])
def test_a_timeout_out_of_range_is_refused(tmp_path, value):
    out = tmp_path / "out.exe"
    result = packer(WIN64_LAUNCHER, out, "--main-class", "a.B", "--splash-timeout", value)
    assert result.returncode == 2 and "--splash-timeout" in result.stderr, result
    assert not out.exists()
