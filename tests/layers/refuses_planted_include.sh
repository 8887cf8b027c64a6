#!/usr/bin/env bash
# Plants `#include "INCLUDED"` in a copy of src/INTO and expects the layer
# check to refuse the tree, naming that include.
#   refuses_planted_include.sh SRC CMAKE CHECK_SCRIPT INTO INCLUDED
set -u
src=$1 cmake=$2 check=$3 into=$4 included=$5
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
cp -r "$src" "$tree/src" || exit 1
"$cmake" -DSOURCE_DIR="$tree/src" -P "$check" || { echo "the check refuses the tree as it is"; exit 1; }
printf '#include "%s"\n' "$included" >> "$tree/src/$into"
if "$cmake" -DSOURCE_DIR="$tree/src" -P "$check" > "$tree/out" 2>&1; then
  echo "the check let $into include $included"
  exit 1
fi
grep -qF "$into: #include \"$included\" reaches outside" "$tree/out" || { cat "$tree/out"; exit 1; }
