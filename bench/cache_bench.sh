#!/usr/bin/env bash
# The class cache's cost on Linux: the warm path (the cache file exists and is checked against the
# payload) and the cold path (the payload is hashed and written, then moved into place), for
# payloads of 1, 10 and 100 MB, beside cp and md5sum / openssl md5 of the same file.
#
# Each launch runs the whole launcher with a VM option that the JVM refuses at once, so the launch
# ends right after the cache step; "fixed" is the same launch with no cache work at all (a digest
# text and an installed file, no payload), and the cache's own cost is a launch minus "fixed".
#
# usage: bench/cache_bench.sh [build dir, default build]   (needs hyperfine and a JDK)
set -euo pipefail
build="$(cd "${1:-${WENDMOOR_BUILD_DIR:-build}}" && pwd)"
jdk="$(dirname "$(dirname "$(readlink -f "$(command -v javac)")")")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/app/bin" "$work/sysroot"
ln -s "$jdk" "$work/app/jre"
export WENDMOOR_SYSROOT="$work/sysroot"
cache="$work/sysroot/var/tmp/.corvane/cache"
runs=(--warmup 2 --runs 10 -N --export-json)

mean() { python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["mean"])' "$1"; }
bench() { # name, json, command...
    local name=$1 json=$2; shift 2
    hyperfine "${runs[@]}" "$json" -i "$@" >/dev/null 2>&1
    printf '%-28s %9.1f ms\n' "$name" "$(python3 -c "print($(mean "$json")*1000)")"
}

# The fixed cost of a launch that does no cache work.
"$build/linux/wendmoor-pack" "$build/linux/Wendmoor_d" "$work/app/bin/Fixed" --main-class t.M \
    --md5-sum INSTALLED --vm-options -XX:+NoSuchBenchOption
"$work/app/bin/Fixed" >/dev/null 2>&1 || true
head -c 1024 /dev/zero >"$cache/Fixed.INSTALLED.dat"
bench "launch without cache work" "$work/fixed.json" "$work/app/bin/Fixed"
fixed=$(mean "$work/fixed.json")

printf '\n%-8s %10s %10s %10s %10s %12s %12s\n' payload warm cold cp md5sum warm/md5sum cold/cp+md5
for mb in 1 10 100; do
    payload="$work/payload-$mb.bin"
    head -c $((mb * 1024 * 1024)) /dev/urandom >"$payload"
    exe="$work/app/bin/App$mb"
    "$build/linux/wendmoor-pack" "$build/linux/Wendmoor_d" "$exe" --main-class t.M \
        --jar "$payload" --vm-options -XX:+NoSuchBenchOption
    file="$cache/App$mb.$(md5sum "$payload" | cut -c1-32 | tr a-f A-F).dat"
    "$exe" >/dev/null 2>&1 || true
    test -f "$file"
    hyperfine "${runs[@]}" "$work/warm.json" -i "$exe" >/dev/null 2>&1
    hyperfine "${runs[@]}" "$work/cold.json" -i --prepare "rm -f '$file'" "$exe" >/dev/null 2>&1
    hyperfine "${runs[@]}" "$work/cp.json" --prepare "rm -f '$work/copy'" \
        "cp '$payload' '$work/copy'" >/dev/null 2>&1
    hyperfine "${runs[@]}" "$work/md5.json" "md5sum '$payload'" >/dev/null 2>&1
    hyperfine "${runs[@]}" "$work/ossl.json" "openssl md5 '$payload'" >/dev/null 2>&1
    python3 - "$mb" "$fixed" "$work" <<'PY'
import json, sys
mb, fixed, work = sys.argv[1], float(sys.argv[2]), sys.argv[3]
m = {k: json.load(open(f"{work}/{k}.json"))["results"][0]["mean"] for k in ("warm", "cold", "cp", "md5", "ossl")}
warm, cold = m["warm"] - fixed, m["cold"] - fixed
md5 = min(m["md5"], m["ossl"])
print(f"{mb + ' MB':8} {warm*1e3:8.1f}ms {cold*1e3:8.1f}ms {m['cp']*1e3:8.1f}ms {md5*1e3:8.1f}ms "
      f"{warm/md5:12.2f} {cold/(m['cp']+md5):12.2f}")
PY
done
echo
echo "warm/cold: a launch minus the launch without cache work; md5sum: the faster of md5sum and"
echo "openssl md5; warm/md5sum and cold/cp+md5 are the ratios of the cache's cost to the tools'."
