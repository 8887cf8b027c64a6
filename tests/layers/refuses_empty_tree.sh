#!/usr/bin/env bash
# Expects the layer check to fail, rather than pass, on a folder with no
# source in it (only a note), given by its full path or relatively, and on a
# folder that does not exist.
#   refuses_empty_tree.sh CMAKE CHECK_SCRIPT
set -u
cmake=$1 check=$2
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir "$tree/src" && echo 'no sources here' > "$tree/src/README" || exit 1

refused() {
  local expected=$1
  shift
  if (cd "$tree" && "$@") > "$tree/out" 2>&1; then
    echo "the check passed: $*"
    exit 1
  fi
  # cmake wraps a long message (a long temporary path) over lines.
  tr -s '[:space:]' ' ' < "$tree/out" | grep -qF "$expected" || { cat "$tree/out"; echo "no \"$expected\" from: $*"; exit 1; }
}
refused "nothing was checked" "$cmake" -DSOURCE_DIR="$tree/src" -P "$check"
refused "nothing was checked" "$cmake" -DSOURCE_DIR=src -P "$check"
refused "/missing to check the layers of" "$cmake" -DSOURCE_DIR=missing -P "$check"
refused "Say which folder to check" "$cmake" -P "$check"
