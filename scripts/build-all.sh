#!/usr/bin/env bash
# Builds the five launchers (four for Windows, one for Linux), the packer, the unit tests and the Windows test fixtures.
set -euo pipefail
cd "$(dirname "$0")/.."
for preset in linux win64 win32; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done
