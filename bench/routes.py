#!/usr/bin/env python3
"""Every route of a launch side by side, in one run: warm starts with and without MD5-SUM, cold
starts, the packer and the class-data archive, each against its reference (java -cp, the bare
JNI embedder bench/floor, cp, the VM's own dynamic archive made by hand).

Each group runs its commands in rounds; within a round every command runs once in a rotated
order, so the load of a shared machine hits all of them alike, and every round gives one paired
ratio per row. A row shows the median of those ratios with their interquartile range, for the
wall time and for the CPU time (user + system of the process and its children, from wait4),
which a loaded machine disturbs far less. Writes routes.md, routes.json and routes.svg.

usage: routes.py --launcher L --packer P --floor F --jdk HOME --classes DIR --work DIR
                 --results DIR [--rounds N] [--sizes 1,100,500] [--cpus 0-3] [--only g1,g2]
                 [--pe-launcher EXE]
       routes.py --draw routes.json   (the figure again, on standard output)
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import time
import zipfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
CLOJURE = Path("/usr/share/java/clojure-1.11.jar")


class Runner:
    def __init__(self, cpus, env):
        self.prefix = ["taskset", "-c", cpus] if cpus and shutil.which("taskset") else []
        self.env = env

    def measure(self, command, expect=None):
        """(wall seconds, CPU seconds, peak RSS KiB) of one run; fails on a bad run."""
        start = time.perf_counter()
        process = subprocess.Popen(self.prefix + command, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL, env=self.env)
        output = process.stdout.read()
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.perf_counter() - start
        process.returncode = os.waitstatus_to_exitcode(status)
        if process.returncode != 0 or (expect and expect.encode() not in output):
            sys.exit(f"routes: this command failed: {' '.join(map(str, command))}\n"
                     f"{output.decode(errors='replace')[-800:]}")
        return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def side_by_side(runner, rounds, commands):
    """commands: {name: (prepare or None, command, expected output)}. Returns
    {name: [(wall, cpu, rss), ...]} with one entry per round."""
    names = list(commands)
    samples = {name: [] for name in names}
    for round_ in range(rounds):
        for i in range(len(names)):
            name = names[(i + round_) % len(names)]
            prepare, command, expect = commands[name]
            if prepare:
                prepare()
            samples[name].append(runner.measure(command, expect))
    return samples


def quartiles(values):
    values = sorted(values)
    if len(values) < 4:
        return values[0], values[-1]
    q = statistics.quantiles(values, n=4)
    return q[0], q[2]


def ratio_row(label, samples, ours, reference, goal, extra=None):
    """Per-round ratios of ours over reference (reference may be a list: summed per round)."""
    refs = reference if isinstance(reference, list) else [reference]
    row = {"route": label, "goal": goal}
    for kind, index in (("wall", 0), ("cpu", 1)):
        ratios = [s[index] / sum(samples[r][k][index] for r in refs)
                  for k, s in enumerate(samples[ours])]
        low, high = quartiles(ratios)
        row[kind] = {"median": statistics.median(ratios), "q1": low, "q3": high}
    row["ours_ms"] = 1000 * statistics.median(s[0] for s in samples[ours])
    row["reference_ms"] = 1000 * statistics.median(
        sum(samples[r][k][0] for r in refs) for k in range(len(samples[ours])))
    if extra:
        row.update(extra)
    return row


def build_apps(args, work, sizes):
    """Payloads of each size and a launcher per payload and variant: s = packer defaults (the
    jar's MD5 as MD5-SUM), d = --no-md5-sum."""
    apps = work / "apps"
    shutil.rmtree(apps, ignore_errors=True)
    (apps / "bin").mkdir(parents=True)
    (apps / "jre").symlink_to(args.jdk)
    jars = {}
    for size in sizes:
        jar = work / "payloads" / f"app-{size}.jar"
        jar.parent.mkdir(parents=True, exist_ok=True)
        subprocess.run([sys.executable, HERE / "make_payload.py", args.classes, jar, str(size)],
                       check=True)
        jars[size] = jar
        for variant, extra in (("s", []), ("d", ["--no-md5-sum"])):
            subprocess.run([args.packer, args.launcher, apps / "bin" / f"r{variant}{size:03d}",
                            "--main-class", "Main", "--jar", jar, *extra],
                           check=True, stdout=subprocess.DEVNULL)
    return apps / "bin", jars


def main():
    parser = argparse.ArgumentParser()
    for name in ("launcher", "packer", "floor", "jdk", "classes", "work", "results"):
        parser.add_argument("--" + name, required=True, type=Path)
    parser.add_argument("--rounds", type=int, default=21)
    parser.add_argument("--sizes", default="1,100,500")
    parser.add_argument("--cpus", default="")
    parser.add_argument("--only", default="warm,nomd5,cold,pack,archive")
    parser.add_argument("--pe-launcher", type=Path, default=None,
                        help="a Windows launcher for the packer rows (default: the win64 build "
                             "beside the packer's)")
    args = parser.parse_args()
    groups = set(args.only.split(","))
    sizes = [int(s) for s in args.sizes.split(",")]
    work = args.work.resolve()
    work.mkdir(parents=True, exist_ok=True)
    args.results.mkdir(parents=True, exist_ok=True)
    sysroot, user_cache = work / "sysroot", work / "user-cache"
    shutil.rmtree(sysroot, ignore_errors=True)
    shutil.rmtree(user_cache, ignore_errors=True)
    (sysroot / "var" / "tmp").mkdir(parents=True)
    env = dict(os.environ, WENDMOOR_SYSROOT=str(sysroot), XDG_CACHE_HOME=str(user_cache))
    for name in ("TRACE", "_JAVA_LAUNCHER_DEBUG", "JAVA_TOOL_OPTIONS"):
        env.pop(name, None)
    runner = Runner(args.cpus, env)
    java = str(args.jdk / "bin" / "java")
    libjvm = str(args.jdk / "lib" / "server" / "libjvm.so")
    bin_dir, jars = build_apps(args, work, sizes)
    hello = "Hello, world"
    ours = lambda variant, size: [str(bin_dir / f"r{variant}{size:03d}")]
    cache = sysroot / "var" / "tmp" / ".corvane" / "cache"

    def drop_cache_file(variant, size):
        def drop():
            for path in cache.glob(f"r{variant}{size:03d}.*.dat"):
                path.unlink()
            memo = user_cache / ".corvane" / "cache" / f"r{variant}{size:03d}.digest-memo"
            memo.unlink(missing_ok=True)
        return drop

    for size in sizes:  # the first start of each writes its cache file (and memo)
        for variant in "sd":
            runner.measure(ours(variant, size), hello)
    rows = []
    load_before = os.getloadavg()

    if "warm" in groups or "nomd5" in groups:
        for size in sizes:
            print(f"routes: warm start, {size} MiB", flush=True)
            samples = side_by_side(runner, args.rounds, {
                "defaults": (None, ours("s", size), hello),
                "no-md5-sum": (None, ours("d", size), hello),
                "java -cp": (None, [java, "-cp", str(jars[size]), "Main"], hello),
                "floor": (None, [str(args.floor), libjvm, str(jars[size]), "Main"], hello),
            })
            rows.append(ratio_row(f"warm, defaults, {size} MiB / java -cp", samples, "defaults",
                                  "java -cp", 0.97))
            rows.append(ratio_row(f"warm, defaults, {size} MiB / bare embedder", samples,
                                  "defaults", "floor", 1.03))
            rows.append(ratio_row(f"warm, --no-md5-sum, {size} MiB / defaults", samples,
                                  "no-md5-sum", "defaults", 1.05))

    if "cold" in groups:
        size = 100 if 100 in sizes else sizes[-1]
        copy = work / "payload-copy.jar"
        print(f"routes: cold start, {size} MiB", flush=True)
        samples = side_by_side(runner, args.rounds, {
            "cold, defaults": (drop_cache_file("s", size), ours("s", size), hello),
            "cold, --no-md5-sum": (drop_cache_file("d", size), ours("d", size), hello),
            "cp": (lambda: copy.unlink(missing_ok=True), ["cp", str(jars[size]), str(copy)], None),
            "java -cp": (None, [java, "-cp", str(jars[size]), "Main"], hello),
        })
        copy.unlink(missing_ok=True)
        rows.append(ratio_row(f"cold, defaults, {size} MiB / cp + java -cp", samples,
                              "cold, defaults", ["cp", "java -cp"], 1.5))
        rows.append(ratio_row(f"cold, --no-md5-sum, {size} MiB / cp + java -cp", samples,
                              "cold, --no-md5-sum", ["cp", "java -cp"], 1.5))
        for variant in "sd":
            runner.measure(ours(variant, size), hello)

    if "pack" in groups:
        # The packer flushes OUTPUT to disk before it moves it into place, which cp does not:
        # cp + sync is the like-for-like reference, md5sum the floor of the default MD5-SUM.
        pe_launcher = args.pe_launcher or args.packer.resolve().parent.parent / "win64" / \
            "Wendmoor_d.exe"
        launchers = {"Linux launcher": args.launcher}
        if pe_launcher.is_file():
            launchers["PE32+ launcher"] = pe_launcher
        for size in [s for s in sizes if s >= 100]:
            print(f"routes: packer, {size} MiB", flush=True)
            packed, copy = work / "packed", work / "copied"
            commands = {
                "cp": (lambda: copy.unlink(missing_ok=True), ["cp", str(jars[size]), str(copy)],
                       None),
                "cp + sync": (lambda: copy.unlink(missing_ok=True),
                              ["sh", "-c", f"cp '{jars[size]}' '{copy}' && sync '{copy}'"], None),
                "md5sum": (None, ["md5sum", str(jars[size])], None),
            }
            for kind, launcher in launchers.items():
                commands[kind] = (lambda: packed.unlink(missing_ok=True),
                                  [str(args.packer), str(launcher), str(packed), "--main-class",
                                   "Main", "--jar", str(jars[size])], None)
            samples = side_by_side(runner, max(3, args.rounds // 3), commands)
            for kind in launchers:
                rss = {"rss_mib": max(s[2] for s in samples[kind]) / 1024, "rss_goal_mib": 64}
                rows.append(ratio_row(f"packer ({kind}), {size} MiB / cp", samples, kind, "cp",
                                      3.0, rss))
                rows.append(ratio_row(f"packer ({kind}), {size} MiB / cp + sync", samples, kind,
                                      "cp + sync", None, rss))
            rows.append(ratio_row(f"md5sum of the jar, {size} MiB / cp", samples, "md5sum", "cp",
                                  None))
            packed.unlink(missing_ok=True)
            copy.unlink(missing_ok=True)

    if "archive" in groups and CLOJURE.is_file():
        print("routes: Clojure with the class-data archive", flush=True)
        rows.extend(archive_rows(args, runner, work, java))

    load_after = os.getloadavg()
    summary = {"rows": rows, "rounds": args.rounds, "cpus": args.cpus or "all",
               "load": [load_before, load_after], "jdk": str(args.jdk)}
    (args.results / "routes.json").write_text(json.dumps(summary, indent=1))
    table = markdown(summary)
    (args.results / "routes.md").write_text(table)
    (args.results / "routes.svg").write_text(svg(rows))
    print(table)


def manifest_class_path(jar):
    """The jars a jar's manifest names on its Class-Path line, as the VM reads them."""
    with zipfile.ZipFile(jar) as archive:
        text = archive.read("META-INF/MANIFEST.MF").decode("utf-8")
    joined = text.replace("\r\n", "\n").replace("\n ", "")  # continuation lines
    for line in joined.splitlines():
        if line.startswith("Class-Path:"):
            return line[len("Class-Path:"):].split()
    return []


def archive_rows(args, runner, work, java):
    """Clojure warm with our archive against java -cp, against the VM's own dynamic archive over
    the same jars made by hand, and the launch that writes our archive."""
    manifest_jars = manifest_class_path(CLOJURE)
    class_path = ":".join([str(CLOJURE), *[j for j in manifest_jars if Path(j).exists()]])
    bin_dir = work / "apps" / "bin"
    plain, archived = bin_dir / "clj-plain", bin_dir / "clj-cds"
    subprocess.run([args.packer, args.launcher, plain, "--main-class", "clojure.main", "--jar",
                    CLOJURE, "--md5-sum", "ROUTES-CLJ"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run([args.packer, plain, archived, "--class-data-archive"], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    program = ["-e", "(println (+ 1 2))"]
    hand = work / "clojure-hand.jsa"
    hand.unlink(missing_ok=True)
    runner.measure([java, f"-XX:ArchiveClassesAtExit={hand}", "-Xlog:cds=off",
                    "-Xlog:cds+dynamic=off", "-cp", class_path, "clojure.main", *program], "3")
    archives = work / "user-cache" / ".corvane" / "class-data"
    runner.measure([str(archived), *program], "3")  # writes our archive

    def drop_archive():
        for path in archives.glob("clj-cds.*"):
            path.unlink()

    samples = side_by_side(runner, max(5, args.rounds // 2), {
        "java -cp": (None, [java, "-cp", str(CLOJURE), "clojure.main", *program], "3"),
        "hand-made archive": (None, [java, f"-XX:SharedArchiveFile={hand}", "-Xlog:cds=off",
                                     "-cp", class_path, "clojure.main", *program], "3"),
        "ours, archive": (None, [str(archived), *program], "3"),
        "ours, first launch": (drop_archive, [str(archived), *program], "3"),
    })
    runner.measure([str(archived), *program], "3")
    return [
        ratio_row("Clojure warm, archive / java -cp (JDK 17)", samples, "ours, archive",
                  "java -cp", None),
        ratio_row("Clojure warm, archive / hand-made archive", samples, "ours, archive",
                  "hand-made archive", 1.02),
        ratio_row("Clojure, the launch that writes the archive / java -cp", samples,
                  "ours, first launch", "java -cp", 1.5),
    ]


def cell(ratio):
    return f"{ratio['median']:.2f} ({ratio['q1']:.2f}-{ratio['q3']:.2f})"


def markdown(summary):
    lines = ["| route | wall ratio (IQR) | CPU ratio (IQR) | ours / reference, ms | goal |",
             "|---|---|---|---|---|"]
    for row in summary["rows"]:
        goal = "" if row["goal"] is None else f"≤ {row['goal']:.2f}"
        if "rss_mib" in row:
            goal += f"; peak RSS {row['rss_mib']:.0f} MiB (≤ {row['rss_goal_mib']})"
        lines.append(f"| {row['route']} | {cell(row['wall'])} | {cell(row['cpu'])} | "
                     f"{row['ours_ms']:.0f} / {row['reference_ms']:.0f} | {goal} |")
    before, after = summary["load"]
    lines.append("")
    lines.append(f"{summary['rounds']} paired rounds per group, CPUs {summary['cpus']}; "
                 f"load average {before[0]:.1f} before, {after[0]:.1f} after; {summary['jdk']}.")
    return "\n".join(lines) + "\n"


def svg(rows):
    """Horizontal bars: the wall and CPU ratio of each row, its interquartile range as a
    whisker, and the goal as a tick."""
    bar, gap, left, width = 9, 10, 390, 380
    scale_max = max(2.0, min(6.0, max(max(r["wall"]["q3"], r["cpu"]["q3"]) for r in rows)))
    x = lambda v: left + width * min(v, scale_max) / scale_max
    height = 40 + len(rows) * (2 * bar + gap) + 30
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{left + width + 20}" '
           f'height="{height}" font-family="sans-serif" font-size="11">',
           '<rect width="100%" height="100%" fill="white"/>',
           f'<text x="10" y="18" font-size="13">Every route against its reference '
           f'(ratio; 1 = the same; bars: wall, CPU; whiskers: IQR; red tick: goal)</text>']
    for v in range(int(scale_max) + 1):
        out.append(f'<line x1="{x(v):.1f}" y1="28" x2="{x(v):.1f}" y2="{height - 25}" '
                   f'stroke="#ddd"/>')
        out.append(f'<text x="{x(v) - 3:.1f}" y="{height - 10}">{v}</text>')
    y = 36
    for row in rows:
        out.append(f'<text x="{left - 6}" y="{y + bar + 4}" text-anchor="end">'
                   f'{row["route"].replace("&", "&amp;")}</text>')
        for kind, colour in (("wall", "#4a7ab0"), ("cpu", "#9cc3e6")):
            r = row[kind]
            out.append(f'<rect x="{left}" y="{y}" width="{x(r["median"]) - left:.1f}" '
                       f'height="{bar - 1}" fill="{colour}"/>')
            mid = y + (bar - 1) / 2
            out.append(f'<line x1="{x(r["q1"]):.1f}" y1="{mid}" x2="{x(r["q3"]):.1f}" '
                       f'y2="{mid}" stroke="black"/>')
            if r["median"] > scale_max:  # beyond the scale: the value is written on the bar
                out.append(f'<text x="{x(scale_max) - 4}" y="{y + bar - 1}" font-size="9" '
                           f'text-anchor="end" fill="white">{r["median"]:.1f}</text>')
            y += bar
        if row["goal"] is not None:
            out.append(f'<line x1="{x(row["goal"]):.1f}" y1="{y - 2 * bar - 1}" '
                       f'x2="{x(row["goal"]):.1f}" y2="{y + 1}" stroke="red" stroke-width="2"/>')
        y += gap
    out.append("</svg>")
    return "\n".join(out) + "\n"


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--draw":  # routes.py --draw routes.json
        print(svg(json.loads(Path(sys.argv[2]).read_text())["rows"]), end="")
    else:
        main()
