#!/usr/bin/env bash
# Installs a build tree into a temporary prefix, stripped, as the README says,
# and checks that the program, its manual page and the example answer files
# are in place, that the page renders without a warning, and that the
# installed program runs; then removes it with the uninstall target and checks
# that no file and none of the program's own folders are left. Exits 77
# (skipped) when groff or man, needed to check the page, are missing.
#
#   tests/install/check_install.sh BUILD_DIR
set -euo pipefail
build=$1
for tool in groff man gzip; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is missing (apt-get install groff-base man-db gzip)"; exit 77; }
done
prefix=$(mktemp -d)
run=$(mktemp -d)
trap 'rm -rf "$prefix" "$run"' EXIT

cmake --install "$build" --prefix "$prefix" --strip >/dev/null
status=0
fail() { echo "FAIL: $*"; status=1; }
[ -x "$prefix/bin/qelini" ] || fail "bin/qelini missing or not executable"
readelf -SW "$prefix/bin/qelini" | grep -q '\.symtab' && fail "bin/qelini is not stripped"
page=$prefix/share/man/man1/qelini.1.gz
[ -f "$page" ] || { echo "FAIL: share/man/man1/qelini.1.gz missing"; exit 1; }
for answers in normal expert tournament custom; do
  [ -f "$prefix/share/doc/qelini/examples/$answers.answers" ] || fail "share/doc/qelini/examples/$answers.answers missing"
done

warnings=$(gzip -dc "$page" | groff -ww -z -man -Tutf8 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "groff warns: $warnings"
# Spacing squeezed: groff versions justify lines (NAME's included) differently.
rendered=$(MANWIDTH=80 man -l "$page" 2>"$run/man.err" | col -b | tr -s ' \t' '  ')
[ -s "$run/man.err" ] && fail "man -l says: $(cat "$run/man.err")"
for heading in 'qelini - create the qel.ini settings file' OPTIONS 'EXIT STATUS' 'THE OLD SETTINGS' 'WHEN IT REFUSES TO WRITE'; do
  grep -q "$heading" <<<"$rendered" || fail "man -l rendered no '$heading'"
done
version=$("$prefix/bin/qelini" --version | head -n 1)
grep -qF "$version" <<<"$rendered" || fail "the manual page does not name $version"

(cd "$run" && "$prefix/bin/qelini" <"$prefix/share/doc/qelini/examples/expert.answers" >/dev/null) || fail "installed qelini exited $?"
[ "$(head -n 1 "$run/qel.ini")" = "gamemode 1" ] || fail "installed qelini wrote no gamemode line"

# A build of its own, not a part of the make that may be running the tests.
env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL cmake --build "$build" --target uninstall >/dev/null
left=$(cd "$prefix" && find . -type f -o -type l)
[ -z "$left" ] || fail "left after the uninstall target: $left"
[ ! -e "$prefix/share/doc/qelini" ] || fail "share/doc/qelini left after the uninstall target"
exit $status
