#!/usr/bin/env python3
"""Draws the launcher's application icon: 32 x 32 pixels, 16 colours, written as an .ico file."""
import struct
import sys

# The standard 16-colour palette (blue, green, red, reserved per entry).
PALETTE = [
    (0, 0, 0), (0, 0, 128), (0, 128, 0), (0, 128, 128), (128, 0, 0), (128, 0, 128),
    (128, 128, 0), (192, 192, 192), (128, 128, 128), (0, 0, 255), (0, 255, 0),
    (0, 255, 255), (255, 0, 0), (255, 0, 255), (255, 255, 0), (255, 255, 255),
]
TEAL, WHITE, DARK = 3, 15, 1


def pixel(x, y):
    """A teal disc with a white W (a moor's hill line) across it; y grows downwards."""
    cx, cy = x - 15.5, y - 15.5
    if cx * cx + cy * cy > 15.5 * 15.5:
        return None  # transparent
    if cx * cx + cy * cy > 13.5 * 13.5:
        return DARK
    # The W: four strokes between columns 6 and 25, rows 9 and 22.
    if 9 <= y <= 22:
        t = (y - 9) / 13.0
        for left, right in ((6, 11), (11, 16), (16, 21), (21, 26)):
            down = left in (6, 16)
            edge = left + (t if down else 1 - t) * (right - left - 2)
            if edge <= x <= edge + 2:
                return WHITE
    return TEAL


def main(path):
    xor_rows, and_rows = [], []
    for y in range(31, -1, -1):  # bottom-up
        nibbles, mask = [], 0
        for x in range(32):
            p = pixel(x, y)
            nibbles.append(0 if p is None else p)
            mask = (mask << 1) | (1 if p is None else 0)
        xor_rows.append(bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, 32, 2)))
        and_rows.append(struct.pack(">I", mask))
    palette = b"".join(struct.pack("BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 4, 0, 512 + 128, 0, 0, 16, 0)
    image = header + palette + b"".join(xor_rows) + b"".join(and_rows)
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 32, 32, 16, 0, 1, 4, len(image), 22)
    with open(path, "wb") as out:
        out.write(directory + image)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "wendmoor.ico")
