#!/usr/bin/env bash
# A wine prefix of the user nobody's own, for the runs of the Windows build
# that must not have root's powers: wine runs only in a prefix that belongs
# to the user running it.
#   unprivileged_wineprefix.sh make DIR     creates it (skipped without wine,
#                                           root or the user nobody)
#   unprivileged_wineprefix.sh remove DIR   ends its wineserver, removes it
set -u
dir=$2
as_nobody() { setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups env WINEPREFIX="$dir" "$@"; }
case $1 in
  make)
    if [ -z "${QELINI_EMULATOR:-}" ] || ! command -v "$QELINI_EMULATOR" >/dev/null; then
      echo "SKIP: needs the Windows build and wine (ctest --preset windows)"
      exit 77
    fi
    if [ "$(id -u)" != 0 ] || ! id nobody >/dev/null 2>&1; then
      echo "SKIP: needs the tests to run as root, with the user nobody beside it"
      exit 77
    fi
    rm -rf "$dir"
    mkdir -m 700 "$dir" && chown nobody "$dir" || exit 1
    as_nobody "$QELINI_EMULATOR" wineboot --init >/dev/null 2>&1
    as_nobody wineserver -w
    [ -f "$dir/system.reg" ] || { echo "FAIL: wineboot made no prefix in $dir"; exit 1; }
    ;;
  remove)
    if [ -d "$dir" ]; then
      as_nobody wineserver -k 2>/dev/null
      rm -rf "$dir"
    fi
    ;;
  *)
    echo "usage: $0 make|remove DIR" >&2
    exit 2
    ;;
esac
