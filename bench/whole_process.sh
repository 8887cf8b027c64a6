#!/usr/bin/env bash
# Whole-process benchmark: wall time of whole runs of a built qelini with
# hyperfine, next to the reference program (bench/reference_run.c, built by
# the bench preset) and /bin/true on the same machine, and peak memory with
# /usr/bin/time -v.
#
#   bench/whole_process.sh [QELINI ...]    (default: build/release/qelini)
#
# Several binaries (the static file and the package's dynamic one, say) are
# timed side by side; the medians are printed, the whole measurements are
# kept in build/bench/whole_process-*.json. Needs hyperfine and GNU time (apt-get install hyperfine
# time); results go to build/bench/whole_process.json as well.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -gt 0 ] || set -- "$root/build/release/qelini"
for tool in hyperfine /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (apt-get install hyperfine time)"; exit 77; }
done
binaries=()
for binary in "$@"; do
  [ -x "$binary" ] || { echo "no program at $binary: build it first" >&2; exit 2; }
  binaries+=("$(realpath "$binary")")
done

reference=$root/build/bench/bench/qelini_reference_run
kept_copy=$root/build/bench/bench/qelini_kept_copy_run
same_calls=$root/build/bench/bench/qelini_same_calls_run
in_turn=$root/build/bench/bench/qelini_in_turn
for program in "$reference" "$kept_copy" "$same_calls" "$in_turn"; do
  [ -x "$program" ] || { echo "no reference program at $program: cmake --preset bench && cmake --build --preset bench" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
later=' 1000 3 60 1 4 1 1 1 0 1 1 0'
printf '1%s\n' "$later" >"$work/preset"
{ printf x; for _ in $(seq 10000); do printf ' 1000 100 1.25 1.25 ok 0'; done; printf ' 1000 100 1.25 1.25 ok 1%s\n' "$later"; } >"$work/passes"
{ printf '1 '; head -c 100000000 /dev/zero | tr '\0' a; printf ' 3 60 1 4 1 1 1 0 1 1 0\n'; } >"$work/word100"
mkdir -p "$work/run" "$root/build/bench"
cd "$work/run"

echo "machine: $(nproc) cores, $(uname -sr)"
for binary in "${binaries[@]}"; do
  echo "$binary: $(file -b "$binary" | cut -d, -f1-2,4 | tr -s ' ')"
done

# Median wall time of each command in a hyperfine JSON export, in ms, and
# its ratio to the first command's (the reference).
medians() {
  sed -n 's/.*"command": "\(.*\)",/\1/p; s/.*"median": \([0-9.e-]*\),.*/\1/p' "$1" | paste - - |
    awk -F'\t' 'NR == 1 { first = $2 } { printf "  %-60s median %.3f ms  %.2fx\n", $1, $2 * 1000, $2 / first }'
}
# One comparison against a floor (a static C program of a preset run's
# system calls: $floor, the reference unless set; none for the start alone)
# and /bin/true: label, the command line of each program after the program
# itself, then hyperfine's options.
compare() {
  local label=$1 arguments=$2
  shift 2
  local json="$root/build/bench/whole_process-${label// /_}.json"
  local commands=(-n /bin/true "/bin/true $arguments")
  [ "$label" = "${label#start}" ] && commands=(-n "$(basename "${floor:-$reference}")" "'${floor:-$reference}' $arguments" "${commands[@]}")
  for binary in "${binaries[@]}"; do commands+=(-n "$binary" "'$binary' $arguments"); done
  echo "== $label"
  hyperfine "$@" --warmup 100 --runs 3000 --export-json "$json" "${commands[@]}" >/dev/null 2>&1
  medians "$json"
}
# The start alone, without a shell: nothing to redirect.
compare "start, --version, no shell" "--version" -N
# The reference writes, opens, reads and writes what a preset run does.
# A preset run; hyperfine subtracts the cost of the shell that redirects.
compare "preset run, qel.ini created anew" "<'$work/preset' >/dev/null" --prepare 'rm -f qel.ini qel.ini.old'
# An empty qel.ini holds nothing to keep: it is opened and written as the
# reference does. (A run over the file the last run left keeps a copy first:
# the next comparison.)
compare "preset run, existing empty qel.ini" "<'$work/preset' >/dev/null" --prepare ': >qel.ini'

# The same next to the floor that keeps the old settings as a run does.
floor=$kept_copy compare "preset run, existing qel.ini kept in qel.ini.old" "<'$work/preset' >/dev/null"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  shm=$(mktemp -d /dev/shm/qelini-bench-XXXXXX)
  (cd "$shm" && compare "preset run in tmpfs, existing empty qel.ini" "<'$work/preset' >/dev/null" --prepare ': >qel.ini' &&
    floor=$kept_copy compare "preset run in tmpfs, existing qel.ini kept in qel.ini.old" "<'$work/preset' >/dev/null")
  rm -rf "$shm"
fi

# The kept copy again, the programs in turn: one run of each per round, so
# that a load that changes meanwhile weighs on all alike. Each is copied into
# the scratch directory first: how a file came into the page cache (written by
# the linker, or by one write) changes what a start costs by several percent.
echo "== preset run, existing qel.ini kept in qel.ini.old, in turn (2000 rounds)"
in_turn_programs=()
cp "$kept_copy" "$work/floor-kept_copy_run"
cp "$same_calls" "$work/floor-same_calls_run"
in_turn_programs+=("$work/floor-kept_copy_run" "$work/floor-same_calls_run")
for i in "${!binaries[@]}"; do
  cp "${binaries[$i]}" "$work/qelini-$i"
  in_turn_programs+=("$work/qelini-$i")
done
"$in_turn" 2000 "$work/preset" "${in_turn_programs[@]}"
for i in "${!binaries[@]}"; do echo "  qelini-$i: ${binaries[$i]}"; done

binary=${binaries[0]}
hyperfine -i --warmup 1 --runs 5 -n "10,000 rejected passes" "'$binary' <'$work/passes' >/dev/null" \
  -n "100 MB answer word" "'$binary' <'$work/word100' >/dev/null 2>&1"

peak() {  # label input
  printf '%-32s peak RSS %s KiB\n' "$1" \
    "$(/usr/bin/time -v "$binary" <"$2" 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): //p')"
}
printf '%-32s peak RSS %s KiB\n' "/bin/true" "$(/usr/bin/time -v /bin/true 2>&1 | sed -n 's/.*Maximum resident set size (kbytes): //p')"
peak "preset run" "$work/preset"
peak "10,000 rejected passes" "$work/passes"
peak "100 MB answer word" "$work/word100"
