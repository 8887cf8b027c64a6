#!/usr/bin/env bash
# Checks the Debian packages that build_debian_package.sh made in PACKAGE_DIR:
# lintian --pedantic finds no error and no warning on the .changes, the .dsc
# and each .deb (but initial-upload-closes-no-bugs: there is no bug to close);
# the packaged program is hardened; the -dbgsym package holds its debug
# symbols under its build ID. Installed with dpkg, qelini runs from PATH with
# its manual page, README and example answer files in place, the autopkgtest passes
# on it (the null runner: on this machine), and once removed nothing is
# left. An already installed qelini is saved first (dpkg-repack) and put
# back, so the machine ends as it was. Needs root, dpkg, lintian and
# autopkgtest; exits 77 (skipped) without them.
#
#   tests/install/check_deb.sh PACKAGE_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
packages=$(cd "$1" && pwd)

skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" = 0 ] || skip "installing a package needs root"
for tool in dpkg dpkg-deb lintian autopkgtest hardening-check; do
  command -v $tool >/dev/null || skip "$tool is missing (apt-get install dpkg lintian autopkgtest devscripts)"
done
changes=$(ls "$packages"/qelini_*.changes 2>/dev/null | head -n 1) || true
[ -n "$changes" ] || { echo "FAIL: no .changes in $packages: run tests/install/build_debian_package.sh first"; exit 1; }
deb=$(ls "$packages"/qelini_*.deb | head -n 1)
dbgsym=$(ls "$packages"/qelini-dbgsym_*.deb 2>/dev/null | head -n 1) || true
dsc=$(ls "$packages"/qelini_*.dsc | head -n 1)
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
dpkg-deb -f "$deb" Package Version Maintainer Depends Section | sed 's/^/  /'

status=0
fail() { echo "FAIL: $*"; status=1; }

for file in "$changes" "$dsc" "$deb" ${dbgsym:+"$dbgsym"}; do
  findings=$(lintian --pedantic -I --suppress-tags initial-upload-closes-no-bugs "$file" 2>&1 |
             grep -v 'running with root privileges' || true)
  if grep -q '^[EW]:' <<<"$findings"; then fail "lintian $(basename "$file"): $findings"; fi
  echo "lintian $(basename "$file"): ${findings:-nothing}" | sed '2,$s/^/  /'
done

unpacked=$(mktemp -d)
work=$(mktemp -d)
trap 'rm -rf "$unpacked" "$work"' EXIT
dpkg-deb -x "$deb" "$unpacked"
"$here/check_hardening.sh" dynamic "$unpacked/usr/bin/qelini" "$packages/build.log" || status=1
build_id=$(readelf -nW "$unpacked/usr/bin/qelini" | sed -n 's/.*Build ID: //p')
if [ -z "$dbgsym" ]; then
  fail "no qelini-dbgsym package"
elif ! grep -q "usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug$" <<<"$(dpkg-deb -c "$dbgsym")"; then
  fail "qelini-dbgsym holds no debug file for the build ID $build_id"
else
  echo "qelini-dbgsym: the debug symbols of build ID $build_id"
fi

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
  rm -rf "$unpacked" "$work"
}
trap restore EXIT

dpkg -i "$deb" >/dev/null
[ "$(command -v qelini)" = /usr/bin/qelini ] || fail "qelini is not /usr/bin/qelini on PATH"
file -b /usr/bin/qelini | grep -q 'dynamically linked' || fail "the packaged qelini is not dynamically linked"
[ "$(qelini --version | head -n 1)" = "qelini $(dpkg-deb -f "$deb" Version | sed 's/-[^-]*$//')" ] ||
  fail "qelini --version says $(qelini --version | head -n 1)"
[ -f /usr/share/man/man1/qelini.1.gz ] || fail "no compressed manual page"
for answers in normal expert tournament custom; do
  [ -f /usr/share/doc/qelini/examples/$answers.answers ] || fail "examples/$answers.answers missing"
done
# The package stands alone: the admin's guide, which the manual page names.
[ -f /usr/share/doc/qelini/README.md.gz ] || fail "no /usr/share/doc/qelini/README.md.gz"
zcmp /usr/share/doc/qelini/README.md.gz "$packages/qelini/README.md" >/dev/null || fail "the packaged README is not the tree's"
man -l /usr/share/man/man1/qelini.1.gz 2>/dev/null | grep -q '/usr/share/doc/qelini/README.md.gz' ||
  fail "the manual page does not name the packaged README"
mkdir "$work/run"
(cd "$work/run" && qelini </usr/share/doc/qelini/examples/expert.answers >/dev/null) || fail "installed qelini exited $?"
cmp -s "$work/run/qel.ini" "$root/tests/e2e/cases/example_expert/expected_qel.ini" || fail "qel.ini differs"

# The autopkgtest, on the package just installed, from the source package.
if autopkgtest --no-built-binaries "$dsc" -- null >"$work/autopkgtest.log" 2>&1; then
  grep -q -E '^golden-cases +PASS' "$work/autopkgtest.log" || { cat "$work/autopkgtest.log"; fail "no PASS of golden-cases"; }
  grep -E '^running [0-9]+ golden cases|tests passed' "$work/autopkgtest.log"
  echo "autopkgtest: golden-cases PASS"
else
  cat "$work/autopkgtest.log"
  fail "autopkgtest failed"
fi

dpkg -r qelini >/dev/null
[ ! -e /usr/bin/qelini ] || fail "/usr/bin/qelini left after removal"
[ ! -e /usr/share/doc/qelini ] || fail "/usr/share/doc/qelini left after removal"
[ $status = 0 ] && echo "lintian clean; hardened; installed, ran from PATH, wrote qel.ini, passed its autopkgtest, removed"
exit $status
