#!/usr/bin/env bash
# Runs a command of the README's Quick start as printed, as root, from the
# top of the source tree, in a fresh HOME:
#
#   tests/install/check_quick_start.sh trial   the build and the dialogue in
#       ~/qelini-trial, with the expert answers on standard input: it must
#       say where the program was built, write the expert qel.ini there and
#       leave the source tree without one
#   tests/install/check_quick_start.sh tests   the build with every test
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
[ "$(id -u)" = 0 ] || { echo "SKIP: the Quick start is written for root"; exit 77; }
quick_start=$(sed -n '/^## Quick start/,/^## Get it/p' "$root/README.md")
printed() {  # the one command line that has PATTERN
  local found
  found=$(grep -x -E "apt-get update && .*$1.*" <<<"$quick_start" || true)
  [ "$(grep -c . <<<"$found")" = 1 ] || { echo "FAIL: no single Quick start command with '$1'"; exit 1; }
  echo "$found"
}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
cd "$root"
case ${1:-} in
  trial)
    command=$(printed 'preset release')
    echo "running: $command"
    status=0
    HOME=$home bash -c "$command" <examples/expert.answers >"$home/output" 2>&1 || status=$?
    [ $status = 0 ] || { tail -n 30 "$home/output"; echo "FAIL: the command ended with status $status"; exit 1; }
    grep -qx "Built $root/build/release/qelini" "$home/output" || { echo "FAIL: it did not say where qelini was built"; exit 1; }
    cmp "$home/qelini-trial/qel.ini" tests/e2e/cases/example_expert/expected_qel.ini ||
      { echo "FAIL: ~/qelini-trial/qel.ini is not the expert answers' file"; exit 1; }
    [ ! -e qel.ini ] || { echo "FAIL: the source tree got a qel.ini"; exit 1; }
    echo "built, said so, and the dialogue wrote ~/qelini-trial/qel.ini"
    ;;
  tests)
    command=$(printed 'preset dev')
    echo "running: $command"
    HOME=$home bash -c "$command" </dev/null
    ;;
  *)
    echo "usage: $0 trial|tests" >&2
    exit 2
    ;;
esac
