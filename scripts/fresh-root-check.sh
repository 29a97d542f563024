#!/usr/bin/env bash
# Runs the README's test command the way a new machine gets it: in a fresh Debian 12 root built
# with debootstrap, once per round, each round in a root of its own. A test that passes only on a
# machine that already holds something (a second JDK, a warm cache, an account left behind) fails
# here. Needs root and debootstrap; the packages come from the Debian mirror that this machine's
# apt sources name.
#
#   sudo bash scripts/fresh-root-check.sh                  # two rounds, one after the other
#   sudo bash scripts/fresh-root-check.sh --rounds 1 --keep
#   sudo taskset -c 0,1 bash scripts/fresh-root-check.sh   # as on a machine of two cores
#
# The repository's tracked and new (not ignored) files are copied into each root as they stand in
# the work tree; PYTEST_ADDOPTS is passed on (PYTEST_ADDOPTS="--durations=0" shows what each test
# costs). Each round's output goes to <work>/round-N.log; the script ends with the status of
# the first round that failed, or 0.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)

rounds=2
keep=0
work=""
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds="$2"; shift 2 ;;
    --keep) keep=1; shift ;;           # leave the roots in place for a look afterwards
    --work) work="$2"; shift 2 ;;      # where the roots and logs go (default: a new folder in /var/tmp)
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done
[ "$(id -u)" -eq 0 ] || { echo "fresh-root-check: needs root (debootstrap, chroot, mounts)" >&2; exit 2; }
command -v debootstrap >/dev/null || { echo "fresh-root-check: install debootstrap first" >&2; exit 2; }

source scripts/apt-archives.sh
mirror=$(apt_archives | grep -m1 '/debian$' || true)
security=$(apt_archives | grep -m1 '/debian-security$' || true)
[ -n "$mirror" ] || { echo "fresh-root-check: no Debian mirror in /etc/apt/sources.list*" >&2; exit 2; }

[ -n "$work" ] || work=$(mktemp -d /var/tmp/wendmoor-fresh.XXXXXX)
mkdir -p "$work"
echo "fresh-root-check: mirror $mirror, work folder $work, $rounds round(s), $(nproc) processor(s)"

mounted=()
root=""
cleanup() {
  local i
  if [ -n "$root" ] && [ -d "$root" ]; then
    # Ends what the round left running inside its root (wineserver, Xvfb), found by its root folder.
    local pid
    for pid in $(ls /proc | grep -E '^[0-9]+$'); do
      [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$root" ] && kill -9 "$pid" 2>/dev/null || true
    done
  fi
  for (( i=${#mounted[@]}-1; i>=0; i-- )); do umount -l "${mounted[$i]}" 2>/dev/null || true; done
  mounted=()
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mount_into() { # type-or-bind source target
  mkdir -p "$3"
  if [ "$1" = bind ]; then mount --bind "$2" "$3"; else mount -t "$1" "$2" "$3"; fi
  mounted+=("$3")
}

status=0
base_tarball="$work/bookworm-minbase.tgz"
for round in $(seq 1 "$rounds"); do
  root="$work/root-$round"
  log="$work/round-$round.log"
  start=$(date +%s)
  echo "fresh-root-check: round $round: building the root in $root"
  rm -rf --one-file-system "$root"
  # The base system is downloaded once and unpacked anew for every round.
  if [ ! -f "$base_tarball" ]; then
    debootstrap --variant=minbase --make-tarball="$base_tarball" bookworm "$work/tarball-tmp" "$mirror" >"$work/debootstrap.log" 2>&1 \
      || { echo "fresh-root-check: debootstrap failed (see $work/debootstrap.log)" >&2; exit 1; }
    rm -rf "$work/tarball-tmp"
  fi
  debootstrap --variant=minbase --unpack-tarball="$base_tarball" bookworm "$root" "$mirror" >>"$work/debootstrap.log" 2>&1 \
    || { echo "fresh-root-check: debootstrap failed (see $work/debootstrap.log)" >&2; exit 1; }
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  # What a new machine's apt has: the release, its updates and, where this machine has them,
  # the security updates.
  {
    echo "deb $mirror bookworm main"
    echo "deb $mirror bookworm-updates main"
    [ -z "$security" ] || echo "deb $security bookworm-security main"
  } >"$root/etc/apt/sources.list"
  mount_into proc proc "$root/proc"
  mount_into sysfs sysfs "$root/sys"
  mount_into bind /dev "$root/dev"
  mount_into devpts devpts "$root/dev/pts"
  mount_into tmpfs tmpfs "$root/dev/shm"

  mkdir -p "$root/src/wendmoor"
  git -C "$repo" ls-files -z --cached --others --exclude-standard \
    | (cd "$repo" && tar --null --no-recursion -T - -cf - 2>/dev/null) | tar -xf - -C "$root/src/wendmoor"
  echo "fresh-root-check: round $round: running the test command (log: $log)"
  set +e
  chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root TERM=dumb LANG=C.UTF-8 ${PYTEST_ADDOPTS:+PYTEST_ADDOPTS="$PYTEST_ADDOPTS"} /bin/bash -c \
    'cd /src/wendmoor && bash scripts/setup-machine.sh && bash scripts/test-all.sh' >"$log" 2>&1
  rc=$?
  set -e
  echo "fresh-root-check: round $round: exit $rc after $(( $(date +%s) - start )) s"
  tail -n 15 "$log" | sed 's/^/  | /'
  [ "$status" -ne 0 ] || status=$rc
  cleanup
  [ "$keep" -eq 1 ] || rm -rf --one-file-system "$root"
done
root=""
[ "$keep" -eq 1 ] || rm -f "$base_tarball"
exit "$status"
