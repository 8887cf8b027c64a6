#!/usr/bin/env bash
# Whole-process benchmark: the built qelini on a preset stream, on a
# 10,000-pass stream and on huge inputs, next to /bin/true on the same
# machine; wall time and peak RSS per run, and the write calls of one custom
# pass.
#
#   bench/whole_process.sh [BUILD_DIR]   (default: build-bench)
#
# Needs the bench preset built (for spawn_timer); strace is optional.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-bench}" && pwd)
qelini=$build/qelini
timer=$build/bench/spawn_timer
[ -x "$qelini" ] && [ -x "$timer" ] || { echo "build the bench preset first: cmake --preset bench && cmake --build --preset bench" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
later=' 1000 3 60 1 4 1 1 1 0 1 1 0'
printf '1%s\n' "$later" >"$work/preset"
{ printf x; for _ in $(seq 10000); do printf ' 1000 100 1.25 1.25 ok 0'; done; printf ' 1000 100 1.25 1.25 ok 1%s\n' "$later"; } >"$work/passes"
word_input() { { printf '1 '; head -c "$1" /dev/zero | tr '\0' a; printf ' 3 60 1 4 1 1 1 0 1 1 0\n'; } >"$2"; }
word_input 10000000 "$work/word10"
word_input 100000000 "$work/word100"

echo "machine: $(nproc) cores, $(uname -sr)"
echo "qelini: $(file -b "$qelini" | cut -d, -f1-2,4 | tr -s ' ')"
mkdir "$work/run"
cd "$work/run"
measure() {  # label runs input [--remove]
  local label=$1 runs=$2 input=$3
  shift 3
  printf '%-44s ' "$label"
  "$timer" "$@" "$runs" "$input" "$qelini"
}
printf '%-44s ' "/bin/true"; "$timer" 2000 "$work/preset" /bin/true
measure "preset run, qel.ini created anew" 2000 "$work/preset" --remove qel.ini
measure "preset run, existing qel.ini emptied" 2000 "$work/preset"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  shm=$(mktemp -d /dev/shm/qelini-bench-XXXXXX)
  (cd "$shm" && printf '%-44s ' "preset run in tmpfs, qel.ini emptied" && "$timer" 2000 "$work/preset" "$qelini")
  rm -rf "$shm"
fi
measure "10,000 rejected passes" 5 "$work/passes"
measure "10 MB word" 5 "$work/word10"
measure "100 MB word" 5 "$work/word100"

if command -v strace >/dev/null; then
  # One custom pass: write calls on standard output and on qel.ini.
  printf 'x 1000 100 1.25 1.25 ok 1%s\n' "$later" >"$work/one_pass"
  strace -e trace=write -o "$work/trace" "$qelini" <"$work/one_pass" >/dev/null
  # Line ends shown with end_line, and reads: the flush points of the run.
  console_writes=$(grep -c '^write(1,' "$work/trace" || true)
  file_writes=$(grep -c '^write(3,' "$work/trace" || true)
  echo "one custom run: $console_writes write calls on standard output, $file_writes on qel.ini"
  { printf x; for _ in $(seq 100); do printf ' 1000 100 1.25 1.25 ok 0'; done; printf ' 1000 100 1.25 1.25 ok 1%s\n' "$later"; } >"$work/hundred"
  strace -e trace=write -o "$work/trace" "$qelini" <"$work/hundred" >/dev/null
  echo "101 passes: qel.ini written in blocks of $(grep '^write(3,' "$work/trace" | sed 's/.*= //' | sort | uniq -c | tr -s ' ' | paste -sd, -) bytes (count size)"
fi
