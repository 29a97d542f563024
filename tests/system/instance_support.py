"""Helpers of the single-instance and update-client tests: the Java test application that
records its hand-offs, the stand-in update client at its fixed place, and the other side of the
hand-off channel (a raw socket peer on Linux)."""
import hashlib
import os
import shutil
import socket
import struct
import subprocess
import time
from pathlib import Path

from conftest import (BUILD, LINUX_LAUNCHER, build_jar, clean_env, jdk_homes, pack,
                      private_runtime)

HANDOFF_TAG = 0xCAFE

# A single-instance application: main and every initSingleApplication call append one line
# "<kind> <count>\t<arg>\t<arg>..." to $SINGLE_RECORD (initSingleApplication after sleeping
# $SINGLE_INIT_SLEEP_MS); main then waits until $SINGLE_WAIT hand-offs arrived (at most
# $SINGLE_TIMEOUT_MS) and returns.
SINGLE_APP = {
    "t/Single.java": """package t;
import java.nio.charset.StandardCharsets;
import java.nio.file.*;
public class Single {
    static final Object lock = new Object();
    static int handoffs = 0;
    static void record(String kind, String[] a) throws Exception {
        StringBuilder line = new StringBuilder(kind + " " + a.length);
        for (String s : a) line.append('\\t').append(s);
        line.append('\\n');
        synchronized (lock) {
            Files.write(Paths.get(System.getenv("SINGLE_RECORD")), line.toString().getBytes(StandardCharsets.UTF_8),
                        StandardOpenOption.CREATE, StandardOpenOption.APPEND);
        }
    }
    public static void initSingleApplication(String[] a) throws Exception {
        Thread.sleep(Long.parseLong(System.getenv().getOrDefault("SINGLE_INIT_SLEEP_MS", "0")));
        record("init", a);
        synchronized (lock) { handoffs++; lock.notifyAll(); }
    }
    public static void main(String[] a) throws Exception {
        record("main", a);
        int wanted = Integer.parseInt(System.getenv().getOrDefault("SINGLE_WAIT", "0"));
        long end = System.currentTimeMillis() + Long.parseLong(System.getenv().getOrDefault("SINGLE_TIMEOUT_MS", "30000"));
        synchronized (lock) {
            while (handoffs < wanted && System.currentTimeMillis() < end)
                lock.wait(Math.max(1, end - System.currentTimeMillis()));
        }
        System.out.println("main done after " + handoffs);
    }
}
""",
    "t/Plain.java": """package t;
public class Plain {
    public static void main(String[] a) throws Exception {
        Single.record("main", a);
        Thread.sleep(Long.parseLong(System.getenv().getOrDefault("PLAIN_SLEEP_MS", "0")));
    }
}
""",
}


def read_records(path):
    """The lines of a record file as (kind, [args]) pairs."""
    if not Path(path).exists():
        return []
    records = []
    for line in Path(path).read_text(encoding="utf-8").splitlines():
        head, *args = line.split("\t")
        kind, count = head.split(" ")
        assert int(count) == len(args), line
        records.append((kind, args))
    return records


def wait_for(predicate, timeout=60, what="condition"):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError(f"timed out waiting for {what}")


def single_app_jar(tmp_path):
    return build_jar(tmp_path, SINGLE_APP, "single.jar")


def linux_single_app(tmp_path, jar, main_class="t.Single", name="single", update_path=None,
                     pack_options=()):
    """A packed Linux launcher with a private JRE (the machine's JDK 17) running main_class."""
    app_dir = tmp_path / name
    (app_dir / "bin").mkdir(parents=True)
    os.symlink(private_runtime(jdk_homes()[0]), app_dir / "jre")
    launcher = app_dir / "bin" / name
    options = ["--main-class", main_class, "--jar", jar,
               "--md5-sum", hashlib.md5(Path(jar).read_bytes()).hexdigest().upper()]
    if update_path is not None:
        # Raw bytes, so that texts the launcher must refuse can be packed too.
        text = tmp_path / f"{name}-update-path.txt"
        text.write_bytes(update_path.encode())
        options += ["--resource", f"UPDATE-PATH={text}"]
    pack(LINUX_LAUNCHER, launcher, *options, *pack_options)
    return launcher


def make_sysroot(path):
    """A machine root like a real one: the machine-wide data folder exists."""
    (Path(path) / "var" / "tmp").mkdir(parents=True, exist_ok=True)
    return Path(path)


def linux_env(sysroot, record, **extra):
    return clean_env(WENDMOOR_SYSROOT=sysroot, LANG="C.UTF-8", LC_ALL="C.UTF-8",
                     SINGLE_RECORD=record, **extra)


def start(args, env):
    return subprocess.Popen([str(a) for a in args], env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)


def finish(proc, timeout=120):
    out, err = proc.communicate(timeout=timeout)
    return proc.returncode, out.decode("utf-8", "replace"), err.decode("utf-8", "replace")


def instance_socket_path(sysroot, main_class):
    return Path(sysroot) / "tmp" / f"wendmoor-{os.geteuid()}" / main_class


def send_raw(sysroot, main_class, tag, block, announced_size=None):
    """Sends one record the way a second instance does and waits for the receiver's answer."""
    size = len(block) if announced_size is None else announced_size
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as peer:
        peer.connect(str(instance_socket_path(sysroot, main_class)))
        peer.sendall(struct.pack("<QI", tag, size) + block)
        peer.shutdown(socket.SHUT_WR)
        peer.settimeout(60)
        return peer.recv(1)


def args_block(args):
    """The hand-off block: count, each text with one NUL, five zero bytes."""
    texts = b"".join(a.encode() + b"\0" for a in args)
    return struct.pack("<i", len(args)) + texts + b"\0" * 5


# ---------------------------------------------------------------------------------------------
# The stand-in update client.

def update_client_build(target):
    exe = "Larkrun_d.exe" if target != "linux" else "Larkrun_d"
    return BUILD / target / "tests" / "fixtures" / "updateclient" / exe


def install_linux_update_client(sysroot):
    place = Path(sysroot) / "opt" / "Larkspire" / "Larkrun_d"
    place.parent.mkdir(parents=True, exist_ok=True)
    shutil.copy2(update_client_build("linux"), place)
    return place


def wine_update_client_place(wine):
    return wine.drive_c / "Program Files (x86)" / "Larkspire" / "Larkrun_d.exe"


def install_wine_update_client(wine, target="win64"):
    place = wine_update_client_place(wine)
    place.parent.mkdir(parents=True, exist_ok=True)
    shutil.copy2(update_client_build(target), place)
    return place


def remove_wine_update_client(wine):
    folder = wine_update_client_place(wine).parent
    if folder.exists():
        shutil.rmtree(folder)


def read_client_record(path):
    """One entry per client start: the command line (Windows) or the words (Linux, tab-joined)."""
    if not Path(path).exists():
        return []
    return Path(path).read_bytes().decode("utf-8").split("\n")[:-1]


# ---------------------------------------------------------------------------------------------
# Windows builds under Wine with the stand-in VM.

def instance_peer(target="win64"):
    return BUILD / target / "tests" / "fixtures" / "updateclient" / "instance_peer.exe"


def wine_stub_app(wine, tmp_path, target, launcher, main_class, script, name="app"):
    """<tmp>/<name>-<target>/bin/<name>.exe with the stand-in JRE beside it, running a stub main
    class of that name and script."""
    from stubjvm_support import install_private_jre, make_stub_jar

    app = tmp_path / f"{name}-{target}"
    (app / "bin").mkdir(parents=True)
    install_private_jre(app, target)
    jar = make_stub_jar(tmp_path / f"{name}-{target}.jar", {main_class.replace(".", "/"): script})
    return pack(launcher, app / "bin" / f"{name}.exe", "--main-class", main_class, "--jar", jar)


def wine_start(wine, exe, *args, env):
    return subprocess.Popen(["wine", str(exe), *[str(a) for a in args]], env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def wine_finish(proc, timeout=120):
    code, out, err = finish(proc, timeout)
    return code, out.replace("\r\n", "\n"), err.replace("\r\n", "\n")
