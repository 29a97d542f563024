#!/usr/bin/env bash
# Installs everything the builds, the demo and the tests need on a fresh Debian 12 machine.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
  build-essential cmake ninja-build clang clang-format libclang-rt-14-dev \
  googletest libgtest-dev libbenchmark-dev \
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix mingw-w64-tools \
  wine wine64 wine32:i386 xvfb xauth x11-utils locales \
  icoutils osslsigncode openssl libssl-dev \
  default-jdk-headless python3 python3-pytest python3-pytest-xdist \
  hyperfine time imagemagick clojure maven >/dev/null
