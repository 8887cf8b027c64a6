#!/usr/bin/env bash
# Runs the README's Quick start commands as printed, as root, from the top of
# the source tree, in a fresh HOME, with the expert answers on standard input
# for the dialogue the first one starts:
#
#   tests/install/check_quick_start.sh trial   the first command alone: it
#       must say where the program was built, write the expert qel.ini in
#       ~/qelini-trial and leave the source tree without one
#   tests/install/check_quick_start.sh all     every command of the Quick
#       start, one after another in one shell, as an admin pastes them: each
#       must succeed where the one before left the shell, and the tests pass
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
[ "$(id -u)" = 0 ] || { echo "SKIP: the Quick start is written for root"; exit 77; }
# Every line of an sh block of the Quick start, in order, one command each.
mapfile -t commands < <(sed -n '/^## Quick start/,/^## /p' "$root/README.md" |
  sed -n '/^```sh$/,/^```$/{/^```/d;p}')
[ ${#commands[@]} -ge 2 ] || { echo "FAIL: the Quick start holds ${#commands[@]} commands, not the build and the tests"; exit 1; }
case ${1:-} in
  trial) count=1 ;;
  all) count=${#commands[@]} ;;
  *)
    echo "usage: $0 trial|all" >&2
    exit 2
    ;;
esac
# One shell runs them in turn; after each, its status is checked in that same
# shell, so a command sees the directory and variables the earlier ones left.
script=
for ((i = 0; i < count; i++)); do
  echo "running: ${commands[i]}"
  script+="${commands[i]}"$'\n'
  script+="status=\$?; [ \$status = 0 ] || { echo \"FAIL: Quick start command $((i + 1)) ended with status \$status\"; exit 1; }"$'\n'
done
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
cd "$root"
rm -f qel.ini
status=0
HOME=$home bash -c "$script" <examples/expert.answers >"$home/output" 2>&1 || status=$?
[ $status = 0 ] || { tail -n 30 "$home/output"; echo "FAIL: the commands ended with status $status"; exit 1; }
grep -qx "Built $root/build/release/qelini" "$home/output" || { echo "FAIL: it did not say where qelini was built"; exit 1; }
cmp "$home/qelini-trial/qel.ini" tests/e2e/cases/example_expert/expected_qel.ini ||
  { echo "FAIL: ~/qelini-trial/qel.ini is not the expert answers' file"; exit 1; }
[ ! -e qel.ini ] || { echo "FAIL: the source tree got a qel.ini"; exit 1; }
echo "built, said so, and the dialogue wrote ~/qelini-trial/qel.ini"
if [ "$count" -gt 1 ]; then
  grep -x '100% tests passed, 0 tests failed out of [0-9]*' "$home/output" ||
    { tail -n 30 "$home/output"; echo "FAIL: the tests did not all pass"; exit 1; }
fi
