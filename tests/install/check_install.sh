#!/usr/bin/env bash
# Installs the build tree into a temporary prefix and checks that the program
# and its manual page are in place and the page renders without warnings.
#
#   check_install.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
status=0
[ -x "$prefix/bin/qelini" ] || { echo "FAIL: bin/qelini missing or not executable"; status=1; }
page=$prefix/share/man/man1/qelini.1
[ -f "$page" ] || { echo "FAIL: share/man/man1/qelini.1 missing"; exit 1; }

if command -v groff >/dev/null; then
  warnings=$(groff -ww -z -man -Tutf8 "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "FAIL: groff warns: $warnings"; status=1; }
else
  echo "groff is missing: skipping the warning check"
fi
if command -v mandoc >/dev/null; then
  mandoc -T lint -W warning "$page" || status=1
fi
if command -v man >/dev/null; then
  rendered=$(MANWIDTH=80 man -l "$page" 2>"$prefix/man.err" | col -b)
  [ -s "$prefix/man.err" ] && { echo "FAIL: man -l says: $(cat "$prefix/man.err")"; status=1; }
  grep -q 'create the qel.ini settings file' <<<"$rendered" || { echo "FAIL: man -l rendered no NAME line"; status=1; }
  grep -q 'EXIT STATUS' <<<"$rendered" || { echo "FAIL: man -l rendered no EXIT STATUS section"; status=1; }
fi

# The installed program runs.
run=$(mktemp -d -p "$prefix")
(cd "$run" && printf '1 1000 3 60 1 4 1 1 1 0 1 1 0\n' | "$prefix/bin/qelini" >/dev/null) || { echo "FAIL: installed qelini exited $?"; status=1; }
[ "$(head -n 1 "$run/qel.ini")" = "gamemode 1" ] || { echo "FAIL: installed qelini wrote no gamemode line"; status=1; }
exit $status
