"""Helpers of the class cache tests: launcher copies with a payload, the cache folder, digests."""
import hashlib
import os
from pathlib import Path

from conftest import LINUX_LAUNCHER, clean_env, jdk_homes, pack, private_runtime, run

DIGEST_ALPHABET = set("0123456789ABCDEF")

# A tiny application: prints a line, or exits through System.exit when given a status.
HELLO_SOURCES = {
    "t/Hello.java": """package t;
public class Hello {
    public static void main(String[] a) {
        System.out.println("hello from the cache");
        if (a.length > 0) System.exit(Integer.parseInt(a[0]));
    }
}
""",
}


def md5_text(data):
    return hashlib.md5(data).hexdigest().upper()


def cache_folder(app_data):
    return Path(app_data) / ".corvane" / "cache"


def cache_files(app_data):
    folder = cache_folder(app_data)
    return sorted(p.name for p in folder.iterdir()) if folder.is_dir() else []


class LinuxApp:
    """A launcher copy <dir>/bin/<name> with its private runtime <dir>/jre and a machine root."""

    def __init__(self, tmp_path, jar, name="App", pack_options=(), with_jar=True):
        self.dir = tmp_path / name
        (self.dir / "bin").mkdir(parents=True)
        os.symlink(private_runtime(jdk_homes()[0]), self.dir / "jre")
        self.launcher = self.dir / "bin" / name
        self.jar = Path(jar)
        self.root = tmp_path / "sysroot"
        self.root.mkdir(exist_ok=True)
        self.repack(pack_options, with_jar)

    def repack(self, pack_options=(), with_jar=True, jar=None):
        if jar is not None:
            self.jar = Path(jar)
        options = ["--main-class", "t.Hello", *pack_options]
        if with_jar:
            options += ["--jar", self.jar]
        if self.launcher.exists():
            self.launcher.unlink()
        pack(LINUX_LAUNCHER, self.launcher, *options)

    @property
    def app_data(self):
        return self.root / "var" / "tmp"

    @property
    def folder(self):
        return cache_folder(self.app_data)

    def path_for(self, digest):
        return self.folder / f"{self.launcher.name}.{digest}.dat"

    def env(self, **extra):
        return clean_env(WENDMOOR_SYSROOT=self.root, TRACE=1, _JAVA_LAUNCHER_DEBUG=1, **extra)

    def launch(self, *args, env=None):
        return run([self.launcher, *args], env=env or self.env())

    def start(self, *args):
        import subprocess
        return subprocess.Popen([str(self.launcher), *args], env=self.env(),
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def returned_path(result):
    """The cache file path that SaveCache returned, from its debug trace line."""
    marker = "SaveCache return: File = '"
    line = next(l for l in result.stderr.splitlines() if marker in l)
    return line.split(marker, 1)[1].rstrip("'")
