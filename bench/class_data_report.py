"""The class-data archive group's part of the benchmark report: a table per runtime with ratios
against `java -cp` paired within each round, the targets, peak resident sizes and a picture."""
import statistics

TARGET_WARM = 0.5    # warm start with the archive, against java -cp, for the real applications
TARGET_FIRST = 2.0   # first launch (the VM writes the archive), against java -cp
NAMES = ["java -cp", "ours", "ours, archive", "ours, archive, first launch",
         "java -cp, AOT cache", "java -cp, AOT cache, training",
         "java -cp, AutoCreateSharedArchive", "java -cp, AutoCreateSharedArchive, first"]


def groups(raw):
    """[(version, app)] in the order of the runs."""
    found = {tuple(p.name.split(".")[0].split("-")[1:3]) for p in raw.glob("classdata-*-*.round*.json")}
    order = {"hello": 0, "clojure": 1, "maven": 2}
    return sorted(found, key=lambda g: (int(g[0]), order.get(g[1], 9)))


def class_data(raw, report, load_times, load_rounds, paired, stats, spread, verdict):
    found = groups(raw)
    if not found:
        return None
    report.section("Class-data archive: real applications against java -cp (ms: median (min-max); "
                   "ratios: median of the ratios paired within each round)")
    rows, picture = [], []
    for version, app in found:
        pattern = f"classdata-{version}-{app}.round*.json"
        s = {name: stats(times) for name, times in load_times(raw, pattern).items()}
        rounds = load_rounds(raw, pattern)
        ratios = {}
        for name in NAMES:
            if name not in s:
                continue
            ratios[name] = paired(rounds, lambda r: r[name] / r["java -cp"])
            rows.append([f"Java {version}", app, name, spread(s[name]), s[name]["n"],
                         f"{ratios[name]:.3f}"])
        to_plain = paired(rounds, lambda r: r["ours, archive"] / r["ours"])
        report.summary[f"classdata {version} {app}"] = {
            "to_java": ratios, "archive_to_ours": to_plain,
            "java_ms": s["java -cp"]["median"] * 1000}
        picture.append((f"{app}, Java {version}", ratios))
    report.table(["runtime", "application", "command", "wall ms", "runs", "/ java -cp"], rows)
    for version, app in found:
        summary = report.summary[f"classdata {version} {app}"]
        warm, first = summary["to_java"]["ours, archive"], summary["to_java"]["ours, archive, first launch"]
        if app == "hello":
            report.note(f"Java {version}, hello world: with the archive / without "
                        f"{summary['archive_to_ours']:.3f} (target <= 1.00: "
                        f"{verdict(summary['archive_to_ours'] <= 1.0)})")
            continue
        report.note(f"Java {version}, {app}: warm {warm:.3f} x java -cp (target <= {TARGET_WARM}: "
                    f"{verdict(warm <= TARGET_WARM)}), first launch {first:.3f} x (target <= "
                    f"{TARGET_FIRST}: {verdict(first <= TARGET_FIRST)})")
    memory(raw, report)
    return picture


def memory(raw, report):
    path = raw / "classdata-memory.txt"
    if not path.exists():
        return
    kib = {}
    for line in path.read_text().splitlines():
        version, app, name, value = line.split("\t")
        if value.isdigit():
            kib.setdefault((version, app, name), []).append(int(value))
    report.section("Class-data archive: peak resident size (KiB, median)")
    rows = [[f"Java {v}", app, name, f"{statistics.median(values):.0f}"]
            for (v, app, name), values in kib.items()]
    report.table(["runtime", "application", "command", "max RSS KiB"], rows)


def svg(picture, path):
    """Horizontal bars: each command's time as a share of java -cp, per application and runtime."""
    if not picture:
        return
    shown = [("ours", "#7f7f7f"), ("ours, archive", "#1f77b4"),
             ("ours, archive, first launch", "#aec7e8"), ("java -cp, AOT cache", "#d62728"),
             ("java -cp, AOT cache, training", "#ff9896"),
             ("java -cp, AutoCreateSharedArchive", "#2ca02c")]
    bar, gap, left, right, top = 13, 14, 150, 60, 50
    rows = sum(len([n for n, _ in shown if n in ratios]) for _, ratios in picture)
    height = top + rows * bar + len(picture) * gap + 150
    width = 760
    top_ratio = max(4.0, max(r for _, ratios in picture for r in ratios.values()) * 1.05)
    scale = lambda ratio: left + ratio / top_ratio * (width - left - right)
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
           f'font-family="sans-serif" font-size="12">',
           f'<rect width="{width}" height="{height}" fill="white"/>',
           f'<text x="{left}" y="20" font-size="14">Start-up time as a share of java -cp '
           f'(paired median; lower is faster)</text>']
    y = top
    for label, ratios in picture:
        out.append(f'<text x="{left - 8}" y="{y + bar}" text-anchor="end">{label}</text>')
        for name, colour in shown:
            if name not in ratios:
                continue
            out.append(f'<rect x="{left}" y="{y}" width="{scale(ratios[name]) - left:.1f}" '
                       f'height="{bar - 2}" fill="{colour}"/>')
            out.append(f'<text x="{scale(ratios[name]) + 4:.1f}" y="{y + bar - 3}" '
                       f'font-size="10">{ratios[name]:.2f}</text>')
            y += bar
        y += gap
    for tick in range(0, int(top_ratio) + 1):
        x = scale(tick)
        out.append(f'<line x1="{x:.1f}" x2="{x:.1f}" y1="{top - 6}" y2="{y}" stroke="#ccc"/>')
        out.append(f'<text x="{x:.1f}" y="{top - 10}" text-anchor="middle">{tick} x</text>')
    x = scale(1.0)
    out.append(f'<line x1="{x:.1f}" x2="{x:.1f}" y1="{top - 6}" y2="{y}" stroke="black"/>')
    y += 10
    for index, (name, colour) in enumerate(shown):
        ly = y + (index // 2) * 18
        lx = left + (index % 2) * 290
        out.append(f'<rect x="{lx}" y="{ly}" width="14" height="10" fill="{colour}"/>')
        out.append(f'<text x="{lx + 20}" y="{ly + 10}">{name}</text>')
    out.append("</svg>")
    path.write_text("\n".join(out) + "\n")
