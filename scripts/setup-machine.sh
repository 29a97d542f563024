#!/usr/bin/env bash
# Installs everything the builds, the demo and the tests need on a fresh Debian 12 machine. Prints
# one line per step, and while apt works a line for every tenth of its download and installation.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/steps.sh
export DEBIAN_FRONTEND=noninteractive
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo

packages=(
  build-essential cmake ninja-build clang clang-format libclang-rt-14-dev llvm
  googletest libgtest-dev libbenchmark-dev
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix mingw-w64-tools
  wine wine64 wine32:i386 xvfb xauth x11-utils locales
  icoutils osslsigncode openssl libssl-dev
  default-jdk-headless python3 python3-pytest python3-pytest-xdist
  hyperfine time imagemagick clojure maven patchelf strace
)

# apt's machine-readable status (download and install percentages) as one line per tenth.
apt_progress() {
  awk -F: '
    $1 == "dlstatus" || $1 == "pmstatus" {
      tenth = int($3 / 10)
      if ($1 != phase || tenth > last) {
        phase = $1; last = tenth
        printf "   %s %d%%\n", ($1 == "dlstatus" ? "downloading" : "installing"), tenth * 10
        fflush()
      }
    }'
}

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  step "setup: adding the i386 architecture (for 32-bit Wine)"
  $SUDO dpkg --add-architecture i386
fi
step "setup: updating the package lists"
$SUDO apt-get update -qq
step "setup: installing ${#packages[@]} packages and what they need (a few minutes on a fresh machine)"
# apt's own output goes nowhere unless it fails; its status lines go to the progress filter.
apt_log=$(mktemp)
if ! $SUDO apt-get install -y -qq --no-install-recommends -o APT::Status-Fd=3 "${packages[@]}" \
    3>&1 >"$apt_log" 2>&1 | apt_progress; then
  cat "$apt_log" >&2
  rm -f "$apt_log"
  exit 1
fi
rm -f "$apt_log"
# Debian 12 packages no Java 25; the tests of its features get one beside the system.
$SUDO bash scripts/setup-java-25.sh
step "setup: done"
