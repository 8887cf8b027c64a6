#!/usr/bin/env bash
# Runs PROGRAM ARGS... as the account nobody in a mount namespace without
# /proc, as in a chroot: neither /proc nor root's power to link any open file
# is there. Used as QELINI_EMULATOR; needs root. Exits with 125 and says so
# on standard error when this system cannot make such a namespace.
program=$1
shift
unavailable() {
  echo "without_proc.sh: no mount namespace without /proc here: $1" >&2
  exit 125
}
unshare --mount --propagation private true 2>/dev/null || unavailable "unshare --mount fails"
copy=$(mktemp /tmp/qelini-without-proc-XXXXXX) || exit 125
trap 'rm -f "$copy"' EXIT
cp "$program" "$copy" && chmod 755 "$copy" || exit 125
unshare --mount --propagation private sh -c \
  'if mountpoint -q /proc; then umount -l /proc || exit 125; fi
   exec setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups "$0" "$@"' \
  "$copy" "$@"
