#!/usr/bin/env bash
# Runs PROGRAM ARGS... as the account nobody in a mount namespace without
# /proc, as in a chroot: neither /proc nor root's power to link any open file
# is there. Used as QELINI_EMULATOR; needs root.
program=$1
shift
copy=$(mktemp /tmp/qelini-without-proc-XXXXXX) || exit 125
trap 'rm -f "$copy"' EXIT
cp "$program" "$copy" && chmod 755 "$copy" || exit 125
unshare --mount --propagation private sh -c \
  'umount -l /proc && exec setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups "$0" "$@"' \
  "$copy" "$@"
