#!/usr/bin/env bash
# A warm launch in a shared cache folder that another user filled with files named like the
# application's stale cache files (<base>.<n>.dat), against the same launch in a folder without
# them: the stale search looks at a bounded number of entries, so the two should stay close.
#
# Each launch runs with a VM option the JVM refuses at once, so it ends right after the cache
# step. Run as root (the planted files belong to another user, uid 65534).
#
# usage: bench/crowded_cache_bench.sh [build dir, default build] [planted files, default 300000]
set -euo pipefail
build="$(cd "${1:-${WENDMOOR_BUILD_DIR:-build}}" && pwd)"
count="${2:-300000}"
jdk="$(dirname "$(dirname "$(readlink -f "$(command -v javac)")")")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/app/bin" "$work/sysroot/var/tmp" "$work/jar/t"
chmod 1777 "$work/sysroot/var/tmp"
ln -s "$jdk" "$work/app/jre"
export WENDMOOR_SYSROOT="$work/sysroot"
printf 'package t; public class M { public static void main(String[] a) {} }\n' >"$work/jar/t/M.java"
"$jdk/bin/javac" -d "$work/jar" "$work/jar/t/M.java"
"$jdk/bin/jar" cf "$work/app.jar" -C "$work/jar" t
"$build/linux/wendmoor-pack" "$build/linux/Wendmoor_d" "$work/app/bin/App" --main-class t.M \
    --jar "$work/app.jar" --vm-options "-XX:+NoSuchOptionAtAll"
"$work/app/bin/App" >/dev/null 2>&1 || true # the first launch places the cache file
runs=(--warmup 3 --runs 15 -N -i --export-json)
mean() { python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["mean"]*1000)' "$1"; }
hyperfine "${runs[@]}" "$work/empty.json" "$work/app/bin/App" >/dev/null 2>&1
cache="$work/sysroot/var/tmp/.corvane/cache"
python3 - "$cache" "$count" <<'PY'
import os, sys
folder, count = sys.argv[1], int(sys.argv[2])
for n in range(count):
    path = os.path.join(folder, f"App.{n}.dat")
    os.close(os.open(path, os.O_CREAT | os.O_WRONLY, 0o644))
    os.chown(path, 65534, 65534)
PY
hyperfine "${runs[@]}" "$work/crowded.json" "$work/app/bin/App" >/dev/null 2>&1
empty=$(mean "$work/empty.json")
crowded=$(mean "$work/crowded.json")
printf 'warm launch, no planted files    %8.1f ms\n' "$empty"
printf 'warm launch, %d planted files %8.1f ms (%.2f x)\n' "$count" "$crowded" \
    "$(python3 -c "print($crowded / $empty)")"
