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
exec "$wine" "$@"
