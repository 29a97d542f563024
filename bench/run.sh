#!/usr/bin/env bash
# Start-up benchmarks of the Linux launcher against the JDK's own launcher (`java -cp`) and against
# the floor (bench/floor: a program that only creates the VM and calls main), run side by side.
# Builds what it needs into build/bench/, prints a table and writes it with a picture and the raw
# hyperfine data into bench/results/.
#
# Environment:
#   BENCH_ROUNDS=N     rounds of each start-up group (default 30; the payload scale group takes
#                      half as many); a round runs every command of its group BENCH_RUNS times
#                      (default 2), in a rotated order, so that the load of a noisy machine hits all
#                      commands alike and each round gives a paired ratio
#   BENCH_RUNS=N       runs per command and round
#   BENCH_REPEATS=N    runs of the digest and packer commands and of each memory measurement (10)
#   BENCH_QUICK=1      a fast pass over fewer payload sizes with few runs, to try the harness
#   BENCH_SOURCE=head  build the committed HEAD (through git archive) instead of the work tree
#   BENCH_ONLY="a b"   run only these groups: warm cold scale users digest cachedir memory pack
#                      classdata routes
#   BENCH_CPUS=0-3     the CPUs the routes group pins every command to (taskset; default 0-3)
#
# The routes group (bench/routes.py) puts every route of a launch beside its reference in one
# run: warm starts with and without MD5-SUM at 1/100/500 MiB against java -cp and the floor, cold
# starts against cp + java -cp, the packer against cp (with its peak resident size) and Clojure's
# class-data archive against java -cp and the VM's own archive made by hand; wall and CPU ratios
# with their spread, in bench/results/routes.md and routes.svg.
#
# The users group needs root: it makes a second local account (wmbench) for the length of the run
# and runs its launches with setpriv; without root it is left out with a message.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

runs=${BENCH_RUNS:-2}
rounds=${BENCH_ROUNDS:-30}
repeats=${BENCH_REPEATS:-10}
sizes=(1 2 5 10 20 50 100 200 500)
cold_sizes=(1 10 100)
memory_sizes=(1 100 500)
if [ "${BENCH_QUICK:-}" = 1 ]; then
  runs=${BENCH_RUNS:-1}
  rounds=${BENCH_ROUNDS:-4}
  repeats=${BENCH_REPEATS:-3}
  sizes=(1 10 100 500)
fi
groups=${BENCH_ONLY:-warm cold scale users digest cachedir memory pack classdata routes}
wants() { [[ " $groups " == *" $1 "* ]]; }

for tool in hyperfine javac openssl python3 g++ cmake; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing (scripts/setup-machine.sh)" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "bench: /usr/bin/time is missing (package time)" >&2; exit 1; }

javac_path=$(readlink -f "$(command -v javac)")
jdk=$(dirname "$(dirname "$javac_path")")
libjvm=$jdk/lib/server/libjvm.so
[ -f "$libjvm" ] || { echo "bench: no $libjvm" >&2; exit 1; }

work=$repo/build/bench
results=$repo/bench/results
raw=$results/raw
mkdir -p "$work/tools" "$work/payloads" "$work/apps" "$raw"
rm -f "$raw"/*.json "$raw"/*.txt "$raw"/*.log

# --- Build -----------------------------------------------------------------------------------
source_dir=$repo
build=$work/linux
if [ "${BENCH_SOURCE:-}" = head ]; then
  source_dir=$work/head/src
  build=$work/head/linux
  rm -rf "$source_dir"
  mkdir -p "$source_dir"
  git archive HEAD | tar -x -C "$source_dir"
  echo "bench: building HEAD $(git rev-parse --short HEAD)"
fi
built="commit $(git rev-parse --short HEAD)"
[ "${BENCH_SOURCE:-}" != head ] && [ -n "$(git status --porcelain -uno)" ] && built="$built + work tree"
(cd "$source_dir" && cmake --preset linux -B "$build" -DWENDMOOR_BUILD_TESTS=OFF >/dev/null)
cmake --build "$build" >/dev/null || { cmake --build "$build" 2>&1 | tail -20; exit 1; }
launcher=$build/Wendmoor_d
packer=$build/wendmoor-pack

g++ -O2 -std=c++20 -I"$jdk/include" -I"$jdk/include/linux" bench/floor/floor.cpp -ldl \
  -o "$work/tools/wendmoor-floor"
g++ -O2 -std=c++20 -I"$source_dir" -I"$jdk/include" -I"$jdk/include/linux" \
  bench/digest/md5_driver.cpp "$build"/layers/libwendmoor_{payload,core,platform,formats}.a \
  "$build"/core/CMakeFiles/wendmoor_variant_console.dir/variant/console.cpp.o \
  -ldl -lpthread \
  -o "$work/tools/wendmoor-md5"
floor=$work/tools/wendmoor-floor
md5tool=$work/tools/wendmoor-md5

rm -rf "$work/classes"
"$jdk/bin/javac" --release 17 -d "$work/classes" bench/app/Main.java

# --- Payloads and launchers --------------------------------------------------------------------
# One launcher per payload size and variant: hello-s<size> as the packer makes it by default (the
# jar's MD5 as MD5-SUM), hello-d<size> packed with --no-md5-sum, so it computes the digest at each
# start. All share one machine root, whose cache folder then holds one file per launcher; no base
# name is a prefix of another, so none deletes another's file.
all_sizes=$(printf '%s\n' "${sizes[@]}" "${cold_sizes[@]}" "${memory_sizes[@]}" | sort -nu)
sysroot=$work/sysroot
rm -rf "$sysroot" "$work/apps"
mkdir -p "$sysroot/var/tmp" "$work/apps/bin"
ln -s "$jdk" "$work/apps/jre"
cache_dir=$sysroot/var/tmp/.corvane/cache
export WENDMOOR_SYSROOT=$sysroot
name_of() { printf 'hello-%s%03d' "$1" "$2"; }
for size in $all_sizes; do
  python3 bench/make_payload.py "$work/classes" "$work/payloads/app-$size.jar" "$size"
  "$packer" "$launcher" "$work/apps/bin/$(name_of s "$size")" --main-class Main \
    --jar "$work/payloads/app-$size.jar" >/dev/null
  "$packer" "$launcher" "$work/apps/bin/$(name_of d "$size")" --main-class Main \
    --jar "$work/payloads/app-$size.jar" --no-md5-sum >/dev/null
done
ours_s() { echo "$work/apps/bin/$(name_of s "$1")"; }
ours_d() { echo "$work/apps/bin/$(name_of d "$1")"; }
java_cp() { echo "$jdk/bin/java -cp $work/payloads/app-$1.jar Main"; }
floor_cmd() { echo "$floor $libjvm $work/payloads/app-$1.jar Main"; }

# Every launch must work before anything is timed; the first one also writes the cache file.
check() {
  local output
  if ! output=$("$@" 2>&1) || [[ "$output" != *"Hello, world"* ]]; then
    echo "bench: this launch does not work yet: $*" >&2
    echo "$output" | tail -15 >&2
    exit 1
  fi
}
for size in $all_sizes; do
  check $(ours_s "$size")
  check $(ours_d "$size")
done
check $(java_cp 1)
check $(floor_cmd 1)

# --- Helpers ---------------------------------------------------------------------------------
# hyperfine's own output (warnings about outliers) goes to a log; a failure shows its tail.
bench() {
  if ! hyperfine -N --style none "$@" >>"$raw/hyperfine.log" 2>&1; then
    echo "bench: hyperfine failed:" >&2
    tail -15 "$raw/hyperfine.log" >&2
    exit 1
  fi
}
# side_by_side GROUP ROUNDS NAME1 PREPARE1 CMD1 NAME2 PREPARE2 CMD2 ...: every command in each of
# the rounds, in a rotated order; PREPARE runs before each run of its command ("true" for none).
side_by_side() {
  local group=$1 group_rounds=$2
  shift 2
  local names=() prepares=() commands=()
  while [ $# -gt 0 ]; do
    names+=("$1")
    prepares+=("$2")
    commands+=("$3")
    shift 3
  done
  local count=${#names[@]} round
  for ((round = 0; round < group_rounds; round++)); do
    local args=() i k
    for ((i = 0; i < count; i++)); do
      k=$(((i + round) % count))
      args+=(-n "${names[k]}" --prepare "${prepares[k]}" "${commands[k]}")
    done
    bench --runs "$runs" --export-json "$raw/$group.round$round.json" "${args[@]}"
  done
}

# --- Groups ----------------------------------------------------------------------------------
if wants warm; then
  echo "bench: warm start (1 MiB payload)"
  side_by_side warm "$rounds" \
    "ours, packer defaults" true "$(ours_s 1)" \
    "ours, --no-md5-sum" true "$(ours_d 1)" \
    "java -cp" true "$(java_cp 1)" \
    "floor" true "$(floor_cmd 1)"
fi

if wants cold; then
  # Both kinds of launcher: with the packer's MD5-SUM text a warm start skips the digest that a
  # cold start computes; without one both compute it, and the extra is the writing alone.
  copy=$work/payload-copy.jar
  for size in "${cold_sizes[@]}"; do
    echo "bench: cold start ($size MiB payload)"
    side_by_side "cold-$size" "$rounds" \
      "cold, packer defaults" "find $cache_dir -name $(name_of s "$size").*.dat -delete" "$(ours_s "$size")" \
      "warm, packer defaults" true "$(ours_s "$size")" \
      "cold, --no-md5-sum" "find $cache_dir -name $(name_of d "$size").*.dat -delete" "$(ours_d "$size")" \
      "warm, --no-md5-sum" true "$(ours_d "$size")" \
      "cp" "rm -f $copy" "cp $work/payloads/app-$size.jar $copy"
    rm -f "$copy"
    check $(ours_s "$size")
    check $(ours_d "$size")
  done
fi

if wants scale; then
  for size in "${sizes[@]}"; do
    echo "bench: payload scale ($size MiB)"
    side_by_side "scale-$size" "$(((rounds + 1) / 2))" \
      "ours, packer defaults" true "$(ours_s "$size")" \
      "ours, --no-md5-sum" true "$(ours_d "$size")" \
      "java -cp" true "$(java_cp "$size")" \
      "floor" true "$(floor_cmd "$size")"
  done
fi

# Another user's launches and the per-user fallback, 100 MiB. In a machine root of their own the
# shared folders are made as an installer makes them (root, 1777) and hold the cache file of the
# first user, who launched first; the second user's launches find it, cannot trust a file its owner
# could swap, and run their own copy in their per-user folder. The fallback launches meet a shared
# cache folder that is a link and go to the per-user folder at once.
users_size=100
if wants users && [ "$(id -u)" != 0 ]; then
  echo "bench: users group left out: making the local accounts needs root" >&2
elif wants users; then
  echo "bench: another user and the per-user fallback ($users_size MiB)"
  # useradd and userdel give up at once while another process holds the passwd lock (a test run
  # making its accounts beside the bench): try again until the lock is free.
  with_passwd_lock() {
    local attempt
    for attempt in $(seq 100); do
      "$@" 2>/dev/null && return 0
      sleep 0.1
    done
    "$@"
  }
  for account in wmbencha wmbenchb; do
    id "$account" >/dev/null 2>&1 ||
      with_passwd_lock useradd --no-create-home --user-group --shell /usr/sbin/nologin "$account"
  done
  trap 'for a in wmbencha wmbenchb; do id "$a" >/dev/null 2>&1 && with_passwd_lock userdel "$a"; done; true' EXIT
  users_root=$work/sysroot-users
  rm -rf "$users_root" "$work/sysroot-fallback" "$work"/home-wmbench* "$work/user-cache"
  mkdir -p "$users_root/var/tmp/.corvane/cache" "$work/sysroot-fallback/var/tmp/.corvane" \
    "$work/user-cache"
  chmod 1777 "$users_root/var/tmp" "$users_root/var/tmp/.corvane" "$users_root/var/tmp/.corvane/cache" \
    "$work/sysroot-fallback/var/tmp" "$work/sysroot-fallback/var/tmp/.corvane"
  ln -s "$work/user-cache" "$work/sysroot-fallback/var/tmp/.corvane/cache"
  as_user() {
    mkdir -p "$work/home-$1"
    chown "$1:$1" "$work/home-$1"
    echo "setpriv --reuid=$1 --regid=$1 --clear-groups env HOME=$work/home-$1 WENDMOOR_SYSROOT=$users_root"
  }
  as_first=$(as_user wmbencha)
  as_second=$(as_user wmbenchb)
  fallback="env WENDMOOR_SYSROOT=$work/sysroot-fallback XDG_CACHE_HOME=$work/user-cache"
  check $as_first $(ours_s $users_size)
  check $as_second $(ours_s $users_size)
  check $fallback $(ours_s $users_size)
  side_by_side users "$rounds" \
    "first user, packer defaults" true "$as_first $(ours_s $users_size)" \
    "second user, packer defaults" true "$as_second $(ours_s $users_size)" \
    "second user, java -cp" true "$as_second $(java_cp $users_size)" \
    "per-user fallback, packer defaults" true "$fallback $(ours_s $users_size)" \
    "java -cp" true "$(java_cp $users_size)"
fi

if wants digest; then
  echo "bench: digest (200 MiB)"
  digest_file=$work/payloads/app-200.jar
  [ -f "$digest_file" ] || python3 bench/make_payload.py "$work/classes" "$digest_file" 200
  ours_digest=$("$md5tool" "$digest_file" | awk '{print $2}')
  openssl_digest=$(openssl md5 "$digest_file" | awk '{print $2}')
  if [ "${ours_digest^^}" != "${openssl_digest^^}" ]; then
    echo "bench: digests differ: ours $ours_digest, openssl $openssl_digest" >&2
    exit 1
  fi
  bench --warmup 1 --runs "$repeats" --export-json "$raw/digest.json" \
    -n "ComputeMd5Hex" "$md5tool $digest_file" \
    -n "openssl md5" "openssl md5 $digest_file"
  for ((i = 0; i < repeats; i++)); do
    "$md5tool" --time "$digest_file" 2>&1 >/dev/null
  done >"$raw/digest-inprocess.txt"
  stat -c %s "$digest_file" >"$raw/digest-size.txt"
  # The same MD5 routines without any file: OpenSSL's own throughput figure for 16 KiB blocks.
  openssl speed -seconds 3 -bytes 16384 -evp md5 2>/dev/null | tail -1 >"$raw/digest-speed.txt"
fi

if wants cachedir; then
  echo "bench: cache folder scale"
  args=()
  for files in 0 1000 10000; do
    root=$work/sysroot-files-$files
    rm -rf "$root"
    mkdir -p "$root/var/tmp/.corvane/cache"
    # Unrelated files: other applications' cache files, none of whose names begins with ours.
    (cd "$root/var/tmp/.corvane/cache" && seq -f "other-app-%05g.0123456789ABCDEF.dat" 1 "$files" | xargs -r touch)
    WENDMOOR_SYSROOT=$root check $(ours_s 1)
    args+=("$files files" true "env WENDMOOR_SYSROOT=$root $(ours_s 1)")
  done
  side_by_side cachedir "$rounds" "${args[@]}"
fi

if wants memory; then
  echo "bench: peak resident size"
  measure_rss() {
    local name=$1
    shift
    for ((i = 0; i < repeats; i++)); do
      /usr/bin/time -f "%M" -o "$work/rss.txt" "$@" >/dev/null 2>&1
      printf '%s\t%s\n' "$name" "$(tail -1 "$work/rss.txt")"
    done >>"$raw/memory.txt"
  }
  : >"$raw/memory.txt"
  for size in "${memory_sizes[@]}"; do
    measure_rss "ours, packer defaults, $size MiB" $(ours_s "$size")
    measure_rss "ours, --no-md5-sum, $size MiB" $(ours_d "$size")
    measure_rss "floor, $size MiB" $(floor_cmd "$size")
    measure_rss "java -cp, $size MiB" $(java_cp "$size")
  done
  if [ "$(id -u)" = 0 ] && wants users; then
    measure_rss "second user, packer defaults, $users_size MiB" $as_second $(ours_s $users_size)
    measure_rss "second user, java -cp, $users_size MiB" $as_second $(java_cp $users_size)
    measure_rss "per-user fallback, packer defaults, $users_size MiB" $fallback $(ours_s $users_size)
  fi
  # The same launcher without its debug information, as a vendor would ship it.
  strip -o "$work/Wendmoor_d.stripped" "$build/Wendmoor_d.image"
  "$packer" "$work/Wendmoor_d.stripped" "$work/apps/bin/hello-t001" --main-class Main \
    --resource "CLASS-PATH=$source_dir/resources/class-path.txt" \
    --jar "$work/payloads/app-1.jar" >/dev/null
  check "$work/apps/bin/hello-t001"
  measure_rss "ours, packer defaults, stripped, 1 MiB" "$work/apps/bin/hello-t001"
fi

if wants pack; then
  echo "bench: packer (100 MiB jar)"
  # The packer makes its output durable before moving it into place, so cp is shown both ways.
  packed=$work/packed-100
  bench --warmup 1 --runs "$repeats" --export-json "$raw/pack.json" \
    -n "wendmoor-pack" --prepare "rm -f $packed" \
    "$packer $launcher $packed --main-class Main --jar $work/payloads/app-100.jar" \
    -n "cp" --prepare "rm -f $packed" "cp $work/payloads/app-100.jar $packed" \
    -n "cp and sync" --prepare "rm -f $packed" \
    "bash -c 'cp $work/payloads/app-100.jar $packed && sync $packed'"
  rm -f "$packed"
fi

if wants classdata; then
  # Real applications with and without the class-data archive, on each JDK the machine has.
  source bench/class_data_bench.sh
  class_data_group "$(((rounds + 2) / 3))"
fi

if wants routes; then
  echo "bench: every route side by side"
  python3 bench/routes.py --launcher "$launcher" --packer "$packer" --floor "$floor" \
    --jdk "$jdk" --classes "$work/classes" --work "$work/routes" --results "$results" \
    --rounds "$rounds" --cpus "${BENCH_CPUS:-0-3}" \
    $([ "${BENCH_QUICK:-}" = 1 ] && echo --sizes 1,100)
  rm -rf "$work/routes/payloads" "$work/routes/apps" "$work/routes/sysroot"
fi

{
  echo "$built"
  echo "jdk $("$jdk/bin/java" -version 2>&1 | head -1)"
  echo "cpu $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //') x $(nproc)"
  echo "runs $runs rounds $rounds"
} >"$raw/context.txt"
python3 bench/report.py "$raw" "$results"
