#!/usr/bin/env bash
# Packing a 100 MB jar into each launcher: wall time and peak memory of wendmoor-pack beside a
# plain cp of the same jar. Usage: bench/pack_bench.sh [BUILD_DIR] (default build).
set -euo pipefail
build="${1:-build}"
packer="$build/linux/wendmoor-pack"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

head -c $((100 * 1024 * 1024)) /dev/urandom >"$work/app.jar"
cat "$work/app.jar" >/dev/null # warm the page cache for both contenders

measure() { # label, command...
    local label="$1"
    shift
    /usr/bin/time -v "$@" 2>"$work/time.txt" >/dev/null
    local wall rss
    wall="$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt")"
    rss="$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")"
    printf '%-28s wall %8s   peak RSS %7d KiB\n' "$label" "$wall" "$rss"
}

measure "cp 100 MB" cp "$work/app.jar" "$work/copy.jar"
for launcher in "$build/win64/Wendmoor_d.exe" "$build/win32/Wendmoor.exe" "$build/linux/Wendmoor_d"; do
    [ -e "$launcher" ] || continue
    measure "pack $(basename "$launcher")" "$packer" "$launcher" "$work/out" \
        --main-class com.example.Bench --jar "$work/app.jar"
    rm -f "$work/out"
done
