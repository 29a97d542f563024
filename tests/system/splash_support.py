"""Splash pictures for the tests, written byte by byte so that each test knows every pixel."""
import struct
import zlib


def _chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(width, height, pixel=lambda x, y: (200, 30, 40, 255), alpha=True, chunks=()):
    """An 8-bit RGBA (alpha) or RGB PNG; pixel(x, y) gives each pixel's (r, g, b, a)."""
    channels = 4 if alpha else 3
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)[:channels]) for x in range(width))
                    for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header) +
            b"".join(_chunk(kind, data) for kind, data in chunks) +
            _chunk(b"IDAT", zlib.compress(rows)) + _chunk(b"IEND", b""))


def png_with_idat(width, height, idat, colour_type=6, depth=8):
    header = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header) + _chunk(b"IDAT", idat) +
            _chunk(b"IEND", b""))


def bmp(width, height, pixel=lambda x, y: (200, 30, 40)):
    """A 24-bit bottom-up BMP with a 40-byte header."""
    stride = (width * 3 + 3) // 4 * 4
    rows = b""
    for y in reversed(range(height)):
        row = b"".join(bytes(reversed(pixel(x, y)[:3])) for x in range(width))
        rows += row + b"\0" * (stride - len(row))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(info) + len(rows), 0, 0, 14 + len(info)) + info + rows


def screen_pixels(display):
    """The X display's root window as (width, height, rgb bytes)."""
    import subprocess
    geometry = subprocess.run(["xdpyinfo", "-display", display], capture_output=True, text=True)
    width, height = 1024, 768
    for line in geometry.stdout.splitlines():
        if "dimensions:" in line:
            width, height = map(int, line.split()[1].split("x"))
    shot = subprocess.run(["import", "-display", display, "-window", "root", "-depth", "8",
                           "rgb:-"], capture_output=True, timeout=30)
    assert shot.returncode == 0 and len(shot.stdout) == width * height * 3, shot.stderr
    return width, height, shot.stdout


def pixel(shot, x, y):
    width, _, data = shot
    at = (y * width + x) * 3
    return tuple(data[at:at + 3])
