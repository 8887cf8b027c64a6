#!/usr/bin/env bash
# Checks the Debian package of a package-preset build: lintian finds no error
# or warning; installed with dpkg, qelini runs from PATH with its manual page
# and example answer files in place; removed again, nothing is left. An
# already installed qelini is saved first (dpkg-repack) and put back, so the
# machine ends as it was. Needs root, dpkg and lintian; exits 77 (skipped)
# without them.
#
#   tests/install/check_deb.sh [BUILD_DIR]    (default: build/package)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/package}" && pwd)

skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" = 0 ] || skip "installing a package needs root"
for tool in dpkg dpkg-deb lintian; do
  command -v $tool >/dev/null || skip "$tool is missing (apt-get install dpkg lintian)"
done
deb=$(ls "$build"/qelini_*.deb 2>/dev/null | head -n 1) || true
[ -n "$deb" ] || { echo "FAIL: no package in $build: run cmake --workflow --preset package first"; exit 1; }
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
dpkg-deb -f "$deb" Package Version Maintainer Depends Section | sed 's/^/  /'

status=0
fail() { echo "FAIL: $*"; status=1; }

# lintian exits 0 with only informational tags; errors and warnings fail.
findings=$(lintian --fail-on error,warning "$deb" 2>&1 | grep -v 'running with root privileges' || true)
lintian --fail-on error,warning "$deb" >/dev/null 2>&1 || fail "lintian: $findings"
[ -z "$findings" ] || echo "lintian says: $findings"

work=$(mktemp -d)
saved=
if dpkg-query -W -f='${Status}' qelini 2>/dev/null | grep -q 'install ok installed'; then
  command -v dpkg-repack >/dev/null || skip "qelini is installed and dpkg-repack is missing to save it"
  (cd "$work" && dpkg-repack qelini >/dev/null)
  saved=$(ls "$work"/qelini_*.deb)
  echo "saved the installed qelini as $(basename "$saved")"
fi
restore() {
  dpkg -r qelini >/dev/null 2>&1 || true
  if [ -n "$saved" ]; then dpkg -i "$saved" >/dev/null && echo "put the saved qelini back"; fi
  rm -rf "$work"
}
trap restore EXIT

dpkg -i "$deb" >/dev/null
[ "$(command -v qelini)" = /usr/bin/qelini ] || fail "qelini is not /usr/bin/qelini on PATH"
file -b /usr/bin/qelini | grep -q 'dynamically linked' || fail "the packaged qelini is not dynamically linked"
[ "$(qelini --version)" = "qelini $(dpkg-deb -f "$deb" Version)" ] || fail "qelini --version says $(qelini --version)"
[ -f /usr/share/man/man1/qelini.1.gz ] || fail "no compressed manual page"
for answers in normal expert tournament custom; do
  [ -f /usr/share/doc/qelini/examples/$answers.answers ] || fail "examples/$answers.answers missing"
done
mkdir "$work/run"
(cd "$work/run" && qelini </usr/share/doc/qelini/examples/expert.answers >/dev/null) || fail "installed qelini exited $?"
cmp -s "$work/run/qel.ini" "$root/tests/e2e/cases/example_expert/expected_qel.ini" || fail "qel.ini differs"

dpkg -r qelini >/dev/null
[ ! -e /usr/bin/qelini ] || fail "/usr/bin/qelini left after removal"
[ $status = 0 ] && echo "lintian clean; installed, ran from PATH, wrote qel.ini, removed"
exit $status
