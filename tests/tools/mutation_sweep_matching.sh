#!/bin/bash
# The sweep's list of named survivors is matched by file, line text and
# mutation, not by line number; the Windows files make no mutants; an entry
# that is not four fields is refused. Run on a planted checkout with --list,
# which builds nothing.
set -u
sweep=$1
top=$(mktemp -d) && trap 'rm -rf "$top"' EXIT || exit 1
mkdir -p "$top/src/system" "$top/tools"
printf '%s\n' '// the limit' '' 'bool within(int a, int b) {' '  return a < b;' '}' > "$top/src/system/limit.cpp"
printf '%s\n' 'bool within(int a, int b) {' '  return a < b;' '}' > "$top/src/system/limit_windows.cpp"
# Listed when the comparison stood on line 2; one entry for a line that is gone.
printf '%s\t%s\t%s\t%s\n' \
  src/system/limit.cpp 'return a < b;' '< -> <=' 'moved two lines down, still matched' \
  src/system/limit.cpp 'return a > b;' '> -> >=' 'the line is gone' > "$top/tools/mutation-survivors.tsv"

fail() { echo "FAIL: $*"; echo "$out"; exit 1; }
out=$("$sweep" "$top" --list 2>&1) || fail "--list exits $?"
expected="src/system/limit.cpp:4:12 < -> <=
not a survivor any more: src/system/limit.cpp	return a > b;	> -> >="
[ "$out" = "$expected" ] || fail "--list printed otherwise than expected"

out=$("$sweep" "$top" --list --only limit_windows 2>&1) || fail "--list --only exits $?"
[ -z "$out" ] || fail "a Windows file made mutants"

printf '%s\t%s\t%s\n' src/system/limit.cpp 'return a < b;' '< -> <=' > "$top/tools/mutation-survivors.tsv"
out=$("$sweep" "$top" --list 2>&1) && fail "an entry without its reason was accepted"
grep -q 'mutation-survivors.tsv:1: not four tab-separated fields' <<< "$out" || fail "the refusal does not name the entry"
echo PASS
