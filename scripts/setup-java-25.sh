#!/usr/bin/env bash
# A Java 25 runtime for the tests on a machine whose release packages none (Debian 12 stops at 17).
# Debian 13 packages one; it needs that release's C library, so both are unpacked side by side in
# one folder (never installed: the machine's apt configuration and packages stay as they are):
#
#   /opt/wendmoor-tests/java-25/usr/lib/x86_64-linux-gnu     Debian 13's C library and its loader
#   /opt/wendmoor-tests/java-25/usr/lib/jvm/java-25-openjdk-amd64   the runtime
#
# The runtime's programs are patched to start with that loader and find that C library first, so
# its own java runs as it stands. A process that loads the runtime's VM library itself (the
# launcher) needs the same patch: tests/system/conftest.py makes such a copy of the launcher.
#
# Nothing to do where a Java 25 or later runtime is under /usr/lib/jvm, or where the folder is
# already there and runs. The folder is made beside its place and renamed once it runs, so a
# broken half is never taken for a runtime. Needs root, patchelf and apt-get.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/steps.sh
source scripts/apt-archives.sh
umask 022

target=/opt/wendmoor-tests/java-25
suite=trixie
package=openjdk-25-jre-headless
multiarch=x86_64-linux-gnu
loader_name=ld-linux-x86-64.so.2

# The runtimes under /usr/lib/jvm whose release file names Java 25 or later, less those that
# WENDMOOR_TESTS_IGNORE_JDKS names (comma-separated beginnings of folder names, "temurin-25"),
# as the tests leave them out.
ignored() {
  local entry
  IFS=, read -ra entries <<<"${WENDMOOR_TESTS_IGNORE_JDKS:-}"
  for entry in "${entries[@]}"; do
    [ -n "$entry" ] && [[ "$1" == "$entry"* ]] && return 0
  done
  return 1
}
installed_java_25() {
  local release version
  for release in /usr/lib/jvm/*/release; do
    [ -f "$release" ] && [ -x "$(dirname "$release")/bin/java" ] || continue
    ! ignored "$(basename "$(dirname "$release")")" || continue
    version=$(sed -n 's/^JAVA_VERSION="\{0,1\}\([0-9]*\).*/\1/p' "$release")
    [ -n "$version" ] && [ "$version" -ge 25 ] && echo "$(dirname "$release")"
  done
  return 0
}

# The runtime's home inside a folder made by this script.
home_in() {
  local release
  for release in "$1"/usr/lib/jvm/*/release; do
    [ -f "$release" ] && [ ! -L "$(dirname "$release")" ] && { dirname "$release"; return 0; }
  done
  return 1
}

# True when the runtime in folder $1 starts and says it is Java 25 (run through that folder's own
# loader, so that it also answers before the folder is in its place).
runs_java_25() {
  local home
  home=$(home_in "$1") || return 1
  "$1/usr/lib/$multiarch/$loader_name" --library-path "$1/usr/lib/$multiarch:$home/lib" \
    "$home/bin/java" -version 2>&1 | grep '^openjdk version "25' >/dev/null
}

if [ -n "$(installed_java_25)" ]; then
  step "setup: Java 25 for the tests: $(installed_java_25 | head -n1) (nothing to fetch)"
  exit 0
fi
if [ "$(dpkg --print-architecture)" != amd64 ]; then
  step "setup: Java 25 for the tests: not made (only for amd64 machines)"
  exit 0
fi
if [ -d "$target" ] && [ -x "$(home_in "$target" 2>/dev/null)/bin/java" ] \
    && "$(home_in "$target")/bin/java" -version 2>&1 | grep '^openjdk version "25' >/dev/null; then
  step "setup: Java 25 for the tests: $(home_in "$target") (already there)"
  exit 0
fi
command -v patchelf >/dev/null || { echo "setup-java-25: patchelf is missing" >&2; exit 1; }

# The Debian mirror of the machine's own apt sources.
mirror=$(apt_archives | grep -m1 '/debian$' || true)
[ -n "$mirror" ] || { echo "setup-java-25: no Debian mirror in /etc/apt/sources.list*" >&2; exit 1; }

step "setup: Java 25 for the tests: fetching $package and its C library from $suite"
mkdir -p "$(dirname "$target")"
chmod 755 "$(dirname "$target")"
scratch=$(mktemp -d)
partial="$target.partial"
trap 'rm -rf "$scratch"' EXIT
rm -rf "$partial"

# apt with a configuration of its own: only the other release's lists, kept in the scratch folder.
mkdir -p "$scratch/lists/partial" "$scratch/cache/archives/partial" "$scratch/debs"
echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $suite main" \
  >"$scratch/sources.list"
scratch_apt() {
  apt-get -qq -o Dir::Etc::SourceList="$scratch/sources.list" -o Dir::Etc::SourceParts=/dev/null \
    -o Dir::Etc::Preferences=/dev/null -o Dir::Etc::PreferencesParts=/dev/null \
    -o Dir::State::Lists="$scratch/lists" -o Dir::Cache="$scratch/cache" \
    -o Dir::State::status=/var/lib/dpkg/status -o APT::Architectures=amd64 \
    -o Acquire::Languages=none "$@"
}
log="$scratch/apt.log"
if ! scratch_apt update >"$log" 2>&1 \
    || ! (cd "$scratch/debs" && scratch_apt download "$package" libc6) >>"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
for deb in "$scratch"/debs/*.deb; do
  dpkg -x "$deb" "$partial"
done

home=$(home_in "$partial")
# The package links some files to its configuration in /etc: the same files in this folder.
while IFS= read -r link; do
  dest=$(readlink "$link")
  # What the folder lacks (the certificates) stays a link to the machine's file.
  [ ! -e "$partial$dest" ] || ln -sfnr "$partial$dest" "$link"
done < <(find "$partial" -type l -lname '/*')

# Its programs start with Debian 13's loader and take its C library before the machine's; a run
# path (not a RUNPATH) reaches the libraries that the VM library needs, too.
libs="$target/usr/lib/$multiarch"
while IFS= read -r program; do
  patchelf --print-interpreter "$program" >/dev/null 2>&1 || continue
  patchelf --set-interpreter "$libs/$loader_name" --force-rpath \
    --set-rpath "\$ORIGIN/../lib:$libs" "$program"
done < <(find "$home/bin" "$home/lib" -maxdepth 1 -type f -perm -u+x)
chown -R root:root "$partial"
chmod -R go-w "$partial"

runs_java_25 "$partial" || { echo "setup-java-25: the unpacked runtime does not start" >&2; exit 1; }
rm -rf "$target"
mv "$partial" "$target"
"$(home_in "$target")/bin/java" -version 2>&1 | grep '^openjdk version "25' >/dev/null \
  || { echo "setup-java-25: $target does not start after the move" >&2; exit 1; }
step "setup: Java 25 for the tests: $(home_in "$target")"
