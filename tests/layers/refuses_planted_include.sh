#!/usr/bin/env bash
# Plants an include of INCLUDED in a copy of src/INTO and expects the layer
# check to refuse the tree, naming that include, whether the check is given
# the folder by its full path or relative to where cmake runs. INCLUDED is a
# header of the sources ("dialogue/console.hpp" is planted as written so)
# or, in angle brackets, any other (<unistd.h>).
#   refuses_planted_include.sh SRC CMAKE CHECK_SCRIPT INTO INCLUDED
set -u
src=$1 cmake=$2 check=$3 into=$4 included=$5
case $included in
  "<"*) directive="#include $included" ;;
  *) directive="#include \"$included\"" ;;
esac
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
cp -r "$src" "$tree/src" || exit 1

check_by_full_path() { "$cmake" -DSOURCE_DIR="$tree/src" -P "$check"; }
check_by_relative_path() { (cd "$tree" && "$cmake" -DSOURCE_DIR=src -P "$check"); }

for way in check_by_full_path check_by_relative_path; do
  $way > "$tree/out" 2>&1 || { cat "$tree/out"; echo "$way: the check refuses the tree as it is"; exit 1; }
done
printf '%s\n' "$directive" >> "$tree/src/$into"
for way in check_by_full_path check_by_relative_path; do
  if $way > "$tree/out" 2>&1; then
    echo "$way: the check let $into have $directive"
    exit 1
  fi
  grep -qF "$into: $directive" "$tree/out" || { cat "$tree/out"; echo "$way: the refusal does not name $directive"; exit 1; }
done
