#!/usr/bin/env bash
# Builds the sanitizer build and runs every fuzz target: first over its kept regression inputs and
# its seed corpus, then a fuzzing run of its own. Fails on any finding; the input that caused it
# is left in build/asan/fuzz-findings/<target>/ (keep it in tests/fuzz/regressions/<target>/ once
# the fault is fixed).
#
#   bash tests/fuzz/run.sh                 # replay, then 10 seconds per target (the test command)
#   bash tests/fuzz/run.sh --seconds 30    # replay, then 30 seconds per target
#   bash tests/fuzz/run.sh --minutes 10    # the long run: 10 minutes per target
#   bash tests/fuzz/run.sh --replay        # replay only
#   bash tests/fuzz/run.sh --only fuzz_pe_reader --minutes 1
#
# The targets run side by side, as many at once as there are processors. The corpus that a run
# grows stays in build/asan/fuzz-corpus/<target>/ (seeded from tests/fuzz/corpus/<target>/), so a
# later run goes on from there; the repository's seeds are never changed.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=10
replay_only=0
only=""
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --minutes) seconds=$(( $2 * 60 )); shift 2 ;;
    --replay) replay_only=1; shift ;;
    --only) only="$2"; shift 2 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done

cmake --preset asan >/dev/null
cmake --build --preset asan >/dev/null

build=build/asan
targets=()
for binary in "$build"/fuzz/fuzz_*; do
  name=$(basename "$binary")
  [ -z "$only" ] || [ "$only" = "$name" ] || continue
  targets+=("$name")
done
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz target built" >&2; exit 1; }

# The targets' scratch files go into one folder for this run, on the memory file system where
# there is one, removed at the end: a target ended by its time limit cannot remove its own.
scratch=$(mktemp -d "${TMPDIR:-/dev/shm}/wendmoor-fuzz-run.XXXXXX" 2>/dev/null || mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch"

logs="$build/fuzz-logs/${seconds}s"
mkdir -p "$logs"
failed=0

# Every kept input and seed once; any sanitizer report or abort fails the step.
for name in "${targets[@]}"; do
  inputs=()
  for folder in tests/fuzz/regressions/"$name" tests/fuzz/corpus/"$name"; do
    [ -d "$folder" ] && inputs+=("$folder"/*)
  done
  [ ${#inputs[@]} -gt 0 ] || continue
  if ! "$build/fuzz/$name" -close_fd_mask=3 "${inputs[@]}" >"$logs/$name.replay.log" 2>&1; then
    echo "FAIL $name: a kept input fails again (see $logs/$name.replay.log)" >&2
    failed=1
  fi
done
[ "$failed" -eq 0 ] || exit 1
echo "fuzz replay: ${#targets[@]} targets, every kept input passes"
[ "$replay_only" -eq 0 ] || exit 0

run_one() {
  local name="$1"
  local corpus="$build/fuzz-corpus/$name" findings="$build/fuzz-findings/$name"
  mkdir -p "$corpus" "$findings"
  [ -d "tests/fuzz/corpus/$name" ] && cp -n tests/fuzz/corpus/"$name"/* "$corpus"/ 2>/dev/null
  "$build/fuzz/$name" "$corpus" -max_total_time="$seconds" -close_fd_mask=3 \
    -max_len=8192 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/" >"$logs/$name.log" 2>&1
}

pids=()
slots=$(nproc)
for name in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$slots" ]; do sleep 1; done
  run_one "$name" &
  pids+=("$!")
done
for i in "${!targets[@]}"; do
  name="${targets[$i]}"
  if wait "${pids[$i]}"; then status=ok; else status=FINDING; failed=1; fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$logs/$name.log")
  cov=$(grep -o 'cov: [0-9]*' "$logs/$name.log" | tail -1)
  printf '%-22s %-8s %12s runs  %s\n' "$name" "$status" "${runs:-?}" "${cov:-}"
  [ "$status" = ok ] || echo "  see $logs/$name.log and $build/fuzz-findings/$name/" >&2
done
exit "$failed"
