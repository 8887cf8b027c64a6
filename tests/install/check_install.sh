#!/usr/bin/env bash
# Installs a build tree into a temporary prefix and checks that the program,
# its manual page and the example answer files are in place, that the page
# renders without a warning, and that the installed program runs. Exits 77
# (skipped) when groff or man, needed to check the page, are missing.
#
#   tests/install/check_install.sh BUILD_DIR
set -euo pipefail
build=$1
for tool in groff man gzip; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is missing (apt-get install groff-base man-db gzip)"; exit 77; }
done
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
status=0
fail() { echo "FAIL: $*"; status=1; }
[ -x "$prefix/bin/qelini" ] || fail "bin/qelini missing or not executable"
page=$prefix/share/man/man1/qelini.1.gz
[ -f "$page" ] || { echo "FAIL: share/man/man1/qelini.1.gz missing"; exit 1; }
for answers in normal expert tournament custom; do
  [ -f "$prefix/share/doc/qelini/examples/$answers.answers" ] || fail "share/doc/qelini/examples/$answers.answers missing"
done

warnings=$(gzip -dc "$page" | groff -ww -z -man -Tutf8 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "groff warns: $warnings"
# Spacing squeezed: groff versions justify lines (NAME's included) differently.
rendered=$(MANWIDTH=80 man -l "$page" 2>"$prefix/man.err" | col -b | tr -s ' \t' '  ')
[ -s "$prefix/man.err" ] && fail "man -l says: $(cat "$prefix/man.err")"
for heading in 'qelini - create the qel.ini settings file' OPTIONS 'EXIT STATUS' 'THE OLD SETTINGS' 'WHEN IT REFUSES TO WRITE'; do
  grep -q "$heading" <<<"$rendered" || fail "man -l rendered no '$heading'"
done
version=$("$prefix/bin/qelini" --version)
grep -qF "$version" <<<"$rendered" || fail "the manual page does not name $version"

run=$(mktemp -d -p "$prefix")
(cd "$run" && "$prefix/bin/qelini" <"$prefix/share/doc/qelini/examples/expert.answers" >/dev/null) || fail "installed qelini exited $?"
[ "$(head -n 1 "$run/qel.ini")" = "gamemode 1" ] || fail "installed qelini wrote no gamemode line"
exit $status
