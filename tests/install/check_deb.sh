#!/usr/bin/env bash
# Builds the Debian package from a build tree, installs it with dpkg, runs the
# installed qelini from PATH on a piped preset stream, checks qel.ini and the
# manual page, and removes the package again. Needs root.
#
#   check_deb.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)

(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/qelini_*_amd64.deb)
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
dpkg-deb -f "$deb" Package Version Maintainer Depends Section | sed 's/^/  /'

work=$(mktemp -d)
cleanup() { dpkg -r qelini >/dev/null 2>&1 || true; rm -rf "$work"; }
trap cleanup EXIT

dpkg -i "$deb" >/dev/null
status=0
[ "$(command -v qelini)" = /usr/bin/qelini ] || { echo "FAIL: qelini is not /usr/bin/qelini on PATH"; status=1; }
[ -f /usr/share/man/man1/qelini.1 ] || { echo "FAIL: no manual page installed"; status=1; }
(cd "$work" && printf '1 1000 3 60 1 4 1 1 1 0 1 1 0\n' | qelini >/dev/null) || { echo "FAIL: installed qelini exited $?"; status=1; }
cmp -s "$work/qel.ini" "$root/tests/e2e/cases/example_expert/expected_qel.ini" || { echo "FAIL: qel.ini differs"; status=1; }

dpkg -r qelini >/dev/null
[ ! -e /usr/bin/qelini ] || { echo "FAIL: /usr/bin/qelini left after removal"; status=1; }
[ $status = 0 ] && echo "package installed, ran from PATH, wrote qel.ini, removed"
exit $status
