#!/usr/bin/env python3
"""Turns the raw measurements of bench/run.sh into the results table (printed and written as
results.md), a summary.json and the picture startup-vs-payload.svg.

usage: report.py RAW_DIR RESULTS_DIR
"""
import json
import math
import statistics
import sys
from pathlib import Path

import class_data_report

MIB = 1 << 20
DEFAULTS, NO_MD5_SUM = "ours, packer defaults", "ours, --no-md5-sum"
# The targets: a warm start with the packer's defaults against java -cp at every payload size,
# its peak resident size over java -cp's, and the second user's launch at 100 MiB.
WARM_TO_JAVA = 1.03
RSS_OVER_JAVA_KIB = 3 * 1024
OTHER_USER_TO_JAVA = 1.3
OTHER_USER_RSS_OVER_JAVA_KIB = 16 * 1024


def load_times(raw, pattern):
    """{command name: [seconds, ...]} pooled over every file matching pattern."""
    pooled = {}
    for path in sorted(raw.glob(pattern)):
        for result in json.loads(path.read_text())["results"]:
            pooled.setdefault(result["command"], []).extend(result["times"])
    return pooled


def load_rounds(raw, pattern):
    """[{command name: median seconds within that round}] for each file matching pattern."""
    rounds = []
    for path in sorted(raw.glob(pattern)):
        results = json.loads(path.read_text())["results"]
        rounds.append({r["command"]: statistics.median(r["times"]) for r in results})
    return rounds


def load_group(raw, pattern):
    """(rounds, {command name: stats}) of one side-by-side group; (None, None) when it did not run."""
    pooled = load_times(raw, pattern)
    if not pooled:
        return None, None
    return load_rounds(raw, pattern), {name: stats(times) for name, times in pooled.items()}


def paired(rounds, value):
    """The median over the rounds of value(round): ratios taken within a round, where all
    commands met the same load, before the load of different rounds is compared."""
    values = [value(r) for r in rounds]
    return statistics.median(values) if values else float("nan")


def stats(times):
    return {"median": statistics.median(times), "min": min(times), "max": max(times), "n": len(times)}


def ms(seconds):
    return f"{seconds * 1000:.1f}"


def spread(s):
    return f"{ms(s['median'])} ({ms(s['min'])}-{ms(s['max'])})"


def verdict(ok):
    return "met" if ok else "NOT MET"


class Report:
    def __init__(self):
        self.lines = []
        self.summary = {}

    def section(self, title):
        self.lines += ["", f"## {title}", ""]

    def table(self, header, rows):
        widths = [max(len(str(cell)) for cell in column) for column in zip(header, *rows)]
        fmt = lambda cells: "| " + " | ".join(str(c).ljust(w) for c, w in zip(cells, widths)) + " |"
        self.lines.append(fmt(header))
        self.lines.append("|" + "|".join("-" * (w + 2) for w in widths) + "|")
        self.lines += [fmt(row) for row in rows]

    def note(self, text):
        self.lines += ["", text]


def warm(raw, report):
    rounds, s = load_group(raw, "warm.round*.json")
    if not s:
        return
    java, floor = s["java -cp"]["median"], s["floor"]["median"]
    report.section("Warm start, 1 MiB payload (ms: median (min-max); ratios of the medians, and "
                   f"in brackets the median of {len(rounds)} paired ratios per round)")
    rows = []
    for name in [DEFAULTS, NO_MD5_SUM, "java -cp", "floor"]:
        median = s[name]["median"]
        to_java = paired(rounds, lambda r: r[name] / r["java -cp"])
        to_floor = paired(rounds, lambda r: r[name] / r["floor"])
        rows.append([name, spread(s[name]), s[name]["n"], f"{median / java:.3f} [{to_java:.3f}]",
                     f"{median / floor:.3f} [{to_floor:.3f}]"])
    report.table(["command", "wall ms", "runs", "/ java -cp", "/ floor"], rows)
    report.note("Verdicts use the paired ratios.")
    for name in [DEFAULTS, NO_MD5_SUM]:
        to_floor = paired(rounds, lambda r: r[name] / r["floor"])
        to_java = paired(rounds, lambda r: r[name] / r["java -cp"])
        target = "" if name != DEFAULTS else \
            f" (target <= {WARM_TO_JAVA:.2f}: {verdict(to_java <= WARM_TO_JAVA)})"
        report.note(f"{name}: ours/floor {to_floor:.3f}, ours/java {to_java:.3f}{target}")
        report.summary[f"warm {name}"] = {"median_ms": s[name]["median"] * 1000,
                                          "to_floor": to_floor, "to_java": to_java}
    report.summary["warm java -cp median_ms"] = java * 1000
    report.summary["warm floor median_ms"] = floor * 1000


def cold(raw, report):
    sizes = sorted({int(p.name.split(".")[0].split("-")[1]) for p in raw.glob("cold-*.json")})
    if not sizes:
        return
    report.section("Cold start against warm start and cp of the payload (ms: median (min-max))")
    rows = []
    for size in sizes:
        s = {name: stats(times) for name, times in load_times(raw, f"cold-{size}.*json").items()}
        for variant in ["packer defaults", "--no-md5-sum"]:
            cold_name, warm_name = f"cold, {variant}", f"warm, {variant}"
            if cold_name not in s:
                continue
            extra = s[cold_name]["median"] - s[warm_name]["median"]
            ratio = paired(load_rounds(raw, f"cold-{size}.*json"),
                           lambda r: (r[cold_name] - r[warm_name]) / r["cp"])
            rows.append([f"{size} MiB", variant, spread(s[cold_name]), spread(s[warm_name]), ms(extra),
                         spread(s["cp"]), f"{ratio:.2f}", verdict(ratio <= 1.0)])
            report.summary[f"cold {size} MiB {variant}"] = {
                "cold_ms": s[cold_name]["median"] * 1000, "warm_ms": s[warm_name]["median"] * 1000,
                "cp_ms": s["cp"]["median"] * 1000, "extra_to_cp": ratio}
    report.table(["payload", "launcher", "cold", "warm", "extra", "cp of payload",
                  "extra / cp (paired)", "<= 1.0"], rows)


def scale(raw):
    series = {}
    for size in {int(p.name.split(".")[0].split("-")[1]) for p in raw.glob("scale-*.json")}:
        for name, times in load_times(raw, f"scale-{size}.*json").items():
            series.setdefault(name, {})[size] = stats(times)
    return series


def scale_table(raw, series, report):
    if not series:
        return
    names = [DEFAULTS, NO_MD5_SUM, "java -cp", "floor"]
    sizes = sorted(next(iter(series.values())))
    report.section("Payload scale, warm start (ms: median (min-max))")
    rows = []
    worst = 0.0
    for size in sizes:
        row = [f"{size} MiB"] + [spread(series[n][size]) for n in names]
        rounds = load_rounds(raw, f"scale-{size}.*json")
        ratios = [paired(rounds, lambda r: r[n] / r["java -cp"]) for n in names[:2]]
        worst = max(worst, ratios[0])
        row += [f"{ratio:.3f}" for ratio in ratios]
        rows.append(row)
    report.table(["payload"] + names + ["defaults / java (paired)", "--no-md5-sum / java (paired)"],
                 rows)
    report.note(f"packer defaults / java -cp at the worst size {worst:.3f} "
                f"(target <= {WARM_TO_JAVA:.2f} at every size: {verdict(worst <= WARM_TO_JAVA)})")
    report.summary["scale defaults / java worst"] = worst
    report.summary["scale"] = {n: {str(k): v["median"] * 1000 for k, v in series[n].items()} for n in names}


def digest(raw, report):
    path = raw / "digest.json"
    if not path.exists():
        return
    size = int((raw / "digest-size.txt").read_text())
    s = {name: stats(times) for name, times in load_times(raw, path.name).items()}
    ours = size / s["ComputeMd5Hex"]["median"] / MIB
    theirs = size / s["openssl md5"]["median"] / MIB
    report.section(f"Digest of a {size / MIB:.0f} MiB file (whole process, ms: median (min-max))")
    rows = [["ComputeMd5Hex (mapped file)", spread(s["ComputeMd5Hex"]), f"{ours:.0f}"],
            ["openssl md5", spread(s["openssl md5"]), f"{theirs:.0f}"]]
    inprocess = [int(line) for line in (raw / "digest-inprocess.txt").read_text().split()]
    if inprocess:
        inside = size / (statistics.median(inprocess) / 1e6) / MIB
        rows.append(["ComputeMd5Hex alone (in process)", f"{statistics.median(inprocess) / 1000:.1f}", f"{inside:.0f}"])
    speed = (raw / "digest-speed.txt").read_text().split()
    if len(speed) >= 2 and speed[-1].endswith("k"):
        rows.append(["openssl speed -evp md5 (16 KiB blocks)", "", f"{float(speed[-1][:-1]) * 1000 / MIB:.0f}"])
    report.table(["digest", "wall ms", "MiB/s"], rows)
    ratio = ours / theirs
    report.note(f"throughput ours/openssl md5 {ratio:.3f} (target >= 0.95: {verdict(ratio >= 0.95)})")
    report.summary["digest"] = {"ours_mib_s": ours, "openssl_mib_s": theirs, "ratio": ratio}


def cachedir(raw, report):
    rounds, s = load_group(raw, "cachedir.round*.json")
    if not s:
        return
    base = s["0 files"]["median"]
    report.section("Warm start with unrelated files in the cache folder, packer defaults, 1 MiB")
    rows = [[name, spread(s[name]), f"{s[name]['median'] / base:.3f}",
             f"{paired(rounds, lambda r: r[name] / r['0 files']):.3f}"]
            for name in ["0 files", "1000 files", "10000 files"]]
    report.table(["cache folder", "wall ms", "/ 0 files", "paired"], rows)
    ratio = paired(rounds, lambda r: r["10000 files"] / r["0 files"])
    report.note(f"10,000 files / none {ratio:.3f} (target <= 1.05: {verdict(ratio <= 1.05)})")
    report.summary["cachedir 10000/0"] = ratio


def memory(raw, report):
    path = raw / "memory.txt"
    if not path.exists():
        return
    kib = {}
    for line in path.read_text().splitlines():
        name, value = line.split("\t")
        kib.setdefault(name, []).append(int(value))
    med = {name: statistics.median(values) for name, values in kib.items()}
    report.section("Peak resident size (/usr/bin/time, KiB: median (min-max))")
    rows = []
    for name, values in kib.items():
        size = name.rsplit(", ", 1)[1]
        java = med.get(f"second user, java -cp, {size}" if name.startswith("second user")
                       else f"java -cp, {size}")
        over = "" if java is None or "java -cp" in name else f"{med[name] - java:+.0f}"
        rows.append([name, f"{med[name]:.0f} ({min(values)}-{max(values)})", over])
    report.table(["command", "max RSS KiB", "over java -cp KiB"], rows)
    for name in med:
        size = name.rsplit(", ", 1)[1]
        if name.startswith(DEFAULTS + ", ") and "stripped" not in name:
            limit, java = RSS_OVER_JAVA_KIB, med.get(f"java -cp, {size}")
        elif name.startswith("second user, packer defaults"):
            limit, java = OTHER_USER_RSS_OVER_JAVA_KIB, med.get(f"second user, java -cp, {size}")
        else:
            continue
        if java is None:
            continue
        over = med[name] - java
        report.note(f"{name}: {over:+.0f} KiB over java -cp (target <= +{limit}: "
                    f"{verdict(over <= limit)})")
        report.summary[f"memory {name} over java KiB"] = over


def users(raw, report):
    rounds, s = load_group(raw, "users.round*.json")
    if not s:
        return
    report.section("Another user and the per-user fallback, 100 MiB (ms: median (min-max))")
    against = {"first user, packer defaults": "second user, java -cp",
               "second user, packer defaults": "second user, java -cp",
               "second user, java -cp": "java -cp",
               "per-user fallback, packer defaults": "java -cp", "java -cp": "java -cp"}
    rows = [[name, spread(s[name]), against[name],
             f"{paired(rounds, lambda r: r[name] / r[against[name]]):.3f}"] for name in against]
    report.table(["command", "wall ms", "against", "ratio (paired)"], rows)
    for name, limit in [("second user, packer defaults", OTHER_USER_TO_JAVA),
                        ("per-user fallback, packer defaults", OTHER_USER_TO_JAVA)]:
        ratio = paired(rounds, lambda r: r[name] / r[against[name]])
        report.note(f"{name} / java -cp {ratio:.3f} (target <= {limit:.2f}: {verdict(ratio <= limit)})")
        report.summary[f"users {name} / java"] = ratio


def text_chart(series):
    """The same picture as text, for the README: one bar per command and payload size."""
    names = [DEFAULTS, NO_MD5_SUM, "java -cp", "floor"]
    sizes = sorted(series["floor"])
    top = max(series[n][size]["median"] for n in names for size in sizes)
    width = 50
    lines = ["warm start, median ms (one # per " + f"{top * 1000 / width:.0f} ms)"]
    for size in sizes:
        for name in names:
            value = series[name][size]["median"]
            bar = "#" * max(1, round(value / top * width))
            lines.append(f"{size:>4} MiB  {name:<22} {bar} {value * 1000:.0f}")
        lines.append("")
    return "\n".join(lines).rstrip() + "\n"


def pack(raw, report):
    path = raw / "pack.json"
    if not path.exists():
        return
    s = {name: stats(times) for name, times in load_times(raw, path.name).items()}
    report.section("Packer on a 100 MiB jar (ms: median (min-max))")
    ratio = s["wendmoor-pack"]["median"] / s["cp"]["median"]
    rows = [[name, spread(s[name]), f"{s[name]['median'] / s['cp']['median']:.2f}"]
            for name in ["wendmoor-pack", "cp", "cp and sync"] if name in s]
    report.table(["command", "wall ms", "/ cp"], rows)
    report.summary["pack / cp"] = ratio


def svg(series, path):
    """Start-up time against payload size, log-scaled x axis."""
    if not series:
        return
    names = [(DEFAULTS, "#1f77b4"), (NO_MD5_SUM, "#d62728"),
             ("java -cp", "#2ca02c"), ("floor", "#7f7f7f")]
    width, height, left, right, top, bottom = 720, 440, 70, 200, 30, 50
    sizes = sorted(series["floor"])
    top_ms = max(v["median"] for n, _ in names for v in series[n].values()) * 1000 * 1.1
    x0, x1 = math.log10(sizes[0]), math.log10(sizes[-1])
    px = lambda size: left + (math.log10(size) - x0) / ((x1 - x0) or 1) * (width - left - right)
    py = lambda value: height - bottom - value / top_ms * (height - top - bottom)
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
           f'font-family="sans-serif" font-size="12">',
           f'<rect width="{width}" height="{height}" fill="white"/>',
           f'<text x="{left}" y="18" font-size="14">Warm start-up time against payload size</text>']
    step = 10 ** math.floor(math.log10(top_ms / 4))
    step *= 5 if top_ms / step > 20 else 2 if top_ms / step > 8 else 1
    tick = 0.0
    while tick <= top_ms:
        out.append(f'<line x1="{left}" x2="{width - right}" y1="{py(tick):.1f}" y2="{py(tick):.1f}" stroke="#ddd"/>')
        out.append(f'<text x="{left - 6}" y="{py(tick) + 4:.1f}" text-anchor="end">{tick:g}</text>')
        tick += step
    for size in sizes:
        out.append(f'<text x="{px(size):.1f}" y="{height - bottom + 16}" text-anchor="middle">{size}</text>')
    out.append(f'<text x="{(left + width - right) / 2}" y="{height - 12}" text-anchor="middle">payload (MiB, log scale)</text>')
    out.append(f'<text transform="translate(18,{(top + height - bottom) / 2}) rotate(-90)" text-anchor="middle">median wall time (ms)</text>')
    out.append(f'<line x1="{left}" x2="{left}" y1="{top}" y2="{height - bottom}" stroke="black"/>')
    out.append(f'<line x1="{left}" x2="{width - right}" y1="{height - bottom}" y2="{height - bottom}" stroke="black"/>')
    for index, (name, colour) in enumerate(names):
        points = " ".join(f"{px(s):.1f},{py(series[name][s]['median'] * 1000):.1f}" for s in sizes)
        out.append(f'<polyline points="{points}" fill="none" stroke="{colour}" stroke-width="2"/>')
        for s in sizes:
            out.append(f'<circle cx="{px(s):.1f}" cy="{py(series[name][s]["median"] * 1000):.1f}" r="3" fill="{colour}"/>')
        y = top + 20 + index * 20
        out.append(f'<line x1="{width - right + 15}" x2="{width - right + 35}" y1="{y}" y2="{y}" stroke="{colour}" stroke-width="2"/>')
        out.append(f'<text x="{width - right + 40}" y="{y + 4}">{name}</text>')
    out.append("</svg>")
    path.write_text("\n".join(out) + "\n")


def main():
    raw, results = Path(sys.argv[1]), Path(sys.argv[2])
    report = Report()
    context = (raw / "context.txt").read_text().strip().splitlines() if (raw / "context.txt").exists() else []
    report.lines += ["# Wendmoor start-up benchmarks", ""] + [f"- {line}" for line in context]
    warm(raw, report)
    cold(raw, report)
    series = scale(raw)
    scale_table(raw, series, report)
    users(raw, report)
    digest(raw, report)
    cachedir(raw, report)
    memory(raw, report)
    pack(raw, report)
    picture = class_data_report.class_data(raw, report, load_times, load_rounds, paired, stats,
                                           spread, verdict)
    if picture:
        class_data_report.svg(picture, results / "class-data-archive.svg")
        report.note("Picture: class-data-archive.svg")
    if series:
        svg(series, results / "startup-vs-payload.svg")
        (results / "startup-vs-payload.txt").write_text(text_chart(series))
        report.note("Picture: startup-vs-payload.svg (as text: startup-vs-payload.txt)")
    text = "\n".join(report.lines) + "\n"
    (results / "results.md").write_text(text)
    (results / "summary.json").write_text(json.dumps(report.summary, indent=2) + "\n")
    print(text)


if __name__ == "__main__":
    main()
