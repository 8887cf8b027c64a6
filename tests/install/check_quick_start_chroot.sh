#!/usr/bin/env bash
# Runs the Quick start commands as printed, one after another in one shell, on
# a fresh Debian of another release: debootstrap makes it in a temporary
# folder (from the same mirror as apt), the source tree of HEAD is unpacked in
# /root/qelini inside it, and check_quick_start.sh all runs there as root. Needs root and debootstrap; exits 77
# (skipped) without them.
#
#   tests/install/check_quick_start_chroot.sh SUITE    (for example trixie)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
suite=$1
[ "$(id -u)" = 0 ] || { echo "SKIP: a chroot needs root"; exit 77; }
command -v debootstrap >/dev/null || { echo "SKIP: debootstrap is missing"; exit 77; }
mirror=$(sed -n 's/^URIs: *\([^ ]*debian\)$/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1)
mirror=${mirror:-http://deb.debian.org/debian}
system=$(mktemp -d /var/tmp/qelini-"$suite".XXXXXX)
chmod 755 "$system"  # the new system's /, which every account must traverse
mounted=()
cleanup() {
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount "${mounted[i]}" || true; done
  rm -rf --one-file-system "$system"
}
trap cleanup EXIT
debootstrap "$suite" "$system" "$mirror" >"$system.log" 2>&1 || { tail -n 20 "$system.log"; rm -f "$system.log"; exit 1; }
rm -f "$system.log"
for fs in proc sys dev dev/pts; do
  case $fs in
    proc) mount -t proc proc "$system/proc" ;;
    sys) mount -t sysfs sys "$system/sys" ;;
    *) mount --bind "/$fs" "$system/$fs" ;;
  esac
  mounted+=("$system/$fs")
done
cp /etc/resolv.conf "$system/etc/resolv.conf"
mkdir "$system/root/qelini"
git -C "$root" archive HEAD | tar -x -C "$system/root/qelini"
echo "Debian $(cat "$system/etc/debian_version") ($suite), fresh from debootstrap"
chroot "$system" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
  bash -c 'cd /root/qelini && tests/install/check_quick_start.sh all' \
  >"$system/root/quick_start.log" 2>&1 || { tail -n 40 "$system/root/quick_start.log"; exit 1; }
grep -E '^(running:|built, said so|100% tests passed)' "$system/root/quick_start.log"
