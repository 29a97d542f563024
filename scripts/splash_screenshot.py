#!/usr/bin/env python3
"""Makes docs/images/splash.png: the win64 launcher packed with a demo picture shows it under Wine
on a fresh Xvfb display, and the middle of the screen is photographed while the stand-in VM's
main waits. Needs the built tree (bash scripts/build-all.sh), wine, Xvfb and ImageMagick."""
import math
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(REPO / "tests" / "system"))
from splash_support import png  # noqa: E402

BUILD = REPO / "build"
WIDTH, HEIGHT = 360, 200


def demo_pixel(x, y):
    """A blue-to-teal gradient with rounded, fully transparent corners."""
    radius = 24
    cx = min(max(x, radius), WIDTH - 1 - radius)
    cy = min(max(y, radius), HEIGHT - 1 - radius)
    if math.hypot(x - cx, y - cy) > radius:
        return (0, 0, 0, 0)
    t = x / WIDTH
    stripe = 255 if 60 <= y < 66 and 40 <= x < WIDTH - 40 else 0
    return (int(20 + 30 * t) | stripe, int(60 + 120 * t) | stripe, int(160 + 60 * t) | stripe, 255)


def main():
    work = Path(tempfile.mkdtemp(prefix="splash-shot-"))
    xvfb = None
    try:
        app = work / "app"
        (app / "bin").mkdir(parents=True)
        shutil.copytree(BUILD / "win64" / "stubjre", app / "jre")
        jar = work / "app.jar"
        with zipfile.ZipFile(jar, "w") as archive:
            archive.writestr("com/example/Main.class", "sleep 6000\n")
        picture = work / "splash.png"
        picture.write_bytes(png(WIDTH, HEIGHT, demo_pixel))
        exe = app / "bin" / "app.exe"
        subprocess.run([BUILD / "linux" / "wendmoor-pack", BUILD / "win64" / "Wendmoor.exe", exe,
                        "--main-class", "com.example.Main", "--jar", jar, "--splash", picture],
                       check=True, stdout=subprocess.DEVNULL)
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                                 "800x500x24", "-nolisten", "tcp"], pass_fds=(write_end,),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        display = ":" + os.read(read_end, 32).decode().strip()
        env = dict(os.environ, WINEPREFIX=str(work / "prefix"), DISPLAY=display,
                   WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
        subprocess.run(["wineboot", "-i"], env=env, check=True, timeout=300,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=env, timeout=120)
        launch = subprocess.Popen(["wine", str(exe)], env=env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        time.sleep(3)
        shot = work / "screen.png"
        subprocess.run(["import", "-display", display, "-window", "root", shot], check=True)
        launch.wait(timeout=60)
        left, top = (800 - WIDTH) // 2 - 40, (500 - HEIGHT) // 2 - 40
        out = REPO / "docs" / "images" / "splash.png"
        subprocess.run(["convert", shot, "-crop", f"{WIDTH + 80}x{HEIGHT + 80}+{left}+{top}",
                        "+repage", "-strip", out], check=True)
        print(out.relative_to(REPO))
    finally:
        if xvfb:
            xvfb.terminate()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
