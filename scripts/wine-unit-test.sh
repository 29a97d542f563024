#!/usr/bin/env bash
# CTest's emulator for the Windows builds' unit tests: runs one test program under Wine in a
# prefix of the build tree's own (made on first use), without a display.
#   wine-unit-test.sh <wine command> <prefix folder> <program> [arguments...]
set -euo pipefail
wine=$1
prefix=$2
shift 2
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$prefix"
  # Concurrent first uses make the prefix once.
  flock "$prefix.lock" sh -c "[ -f '$prefix/system.reg' ] || wineboot -i >/dev/null 2>&1"
fi
# Wine itself now and then dies by a signal on a loaded machine after the program's work is done
# (seen between a test's end and GoogleTest's closing lines). CTest runs one test per program: a
# crash after that test was reported passed, with no failure reported, is said on standard error
# and not counted; any other crash or failure stands.
# On a busy machine Wine now and then cannot create the process at all: its start program says so
# and not a line of the program appears. Such a start is made again.
output=$(mktemp)
trap 'rm -f "$output"' EXIT
for attempt in 1 2 3; do
  set +e
  "$wine" "$@" 2>&1 | tee "$output"
  status=${PIPESTATUS[0]}
  set -e
  if ! { head -c 200 "$output" | grep -q '^Application could not be started' &&
         grep -q 'ShellExecuteEx failed: Internal error\.' "$output"; }; then
    break
  fi
  echo "wine-unit-test: Wine could not start the program (attempt $attempt)" >&2
done
if [ "$status" -gt 128 ] && grep -q '^\[       OK \]' "$output" && ! grep -q '^\[  FAILED  \]' "$output"; then
  echo "wine-unit-test: Wine ended by signal $((status - 128)) after its test passed" >&2
  exit 0
fi
exit "$status"
