#!/usr/bin/env python3
"""Writes a jar of the hello-world classes padded to a given size with one stored entry of random
bytes, so that neither the packer nor the file system can shrink it and the VM never reads it.

usage: make_payload.py CLASSES_DIR OUTPUT.jar SIZE_MIB
"""
import os
import sys
import zipfile
from pathlib import Path

CHUNK = 1 << 20


def main():
    classes, output, size_mib = Path(sys.argv[1]), Path(sys.argv[2]), float(sys.argv[3])
    target = int(size_mib * (1 << 20))
    if output.exists() and output.stat().st_size == target:
        return  # random bytes of the right size: reuse, the content does not matter
    partial = output.with_suffix(".partial")
    with zipfile.ZipFile(partial, "w", zipfile.ZIP_DEFLATED) as jar:
        for path in sorted(classes.rglob("*.class")):
            jar.write(path, path.relative_to(classes).as_posix())
        start = partial.stat().st_size  # what the class entries and their headers took
    # Entry header (30 + name) and central directory record (46 + name) + end record (22).
    name = "padding.bin"
    overhead = 30 + 46 + 2 * len(name) + 22
    # The class entries' central directory records are written again at close; measure them.
    with zipfile.ZipFile(partial) as jar:
        directory = sum(46 + len(info.filename) for info in jar.infolist())
    pad = target - start - directory - overhead
    if pad < 0:
        sys.exit(f"{output}: {size_mib} MiB is too small for the classes")
    with zipfile.ZipFile(partial, "a", zipfile.ZIP_STORED) as jar:
        with jar.open(zipfile.ZipInfo(name), "w", force_zip64=False) as entry:
            left = pad
            while left:
                piece = os.urandom(min(CHUNK, left))
                entry.write(piece)
                left -= len(piece)
    os.replace(partial, output)


if __name__ == "__main__":
    main()
