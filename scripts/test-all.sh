#!/usr/bin/env bash
# Builds everything and runs every test: unit tests (CTest) and system tests (pytest), the Windows
# builds under Wine inside Xvfb, then the sanitizer build's tests and the fuzz targets. Each part
# begins with a line "== [m:ss] <part>" (README, Tests: the parts and their times).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/steps.sh
step "build: the linux, win64 and win32 presets"
bash scripts/build-all.sh
step "unit tests (CTest, linux build)"
ctest --preset linux
step "unit tests (CTest, win64 and win32 builds under Wine)"
ctest --preset win64
ctest --preset win32
workers=$(( $(nproc) < 8 ? $(nproc) : 8 ))
# WENDMOOR_PYTEST_BASETEMP keeps concurrent runs on one machine out of each other's temporary folders.
basetemp=()
if [ -n "${WENDMOOR_PYTEST_BASETEMP:-}" ]; then
  mkdir -p "$WENDMOOR_PYTEST_BASETEMP"
  basetemp=(--basetemp "$WENDMOOR_PYTEST_BASETEMP/system")
fi
step "system tests (pytest, $workers workers: Linux, and Windows builds under Wine)"
/usr/bin/python3 -m pytest -q -n "$workers" "${basetemp[@]}" tests/system
# The sanitizer build over the unit tests, the Linux system tests and the fuzz targets.
bash scripts/asan-tests.sh
step "done: every test passed"
