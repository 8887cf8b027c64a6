#!/usr/bin/env bash
# Runs the qelini binary once in a fresh empty directory and compares what it
# did with the fixtures of one case folder, byte for byte.
#
#   run_case.sh BINARY CASE_DIR
#
# The case folder holds:
#   stdin              bytes piped to the program (no file: /dev/null)
#   expected_stdout    standard output
#   expected_stderr    standard error (no file: it must be empty)
#   expected_status    the exit status
#   expected_qel.ini   qel.ini afterwards (no file: not compared)
#   expected_files     names in the directory afterwards, one per line
#                      (no file: just qel.ini)
#   setup              bash run in the directory before the program
#   unprivileged       present: run as a user without root's powers, as
#                      permission failures mean nothing to root
#
# Environment: QELINI_EMULATOR, when set, is put before the binary (wine for a
# Windows build); QELINI_CRLF=1 expects every line end of qel.ini, standard
# output and standard error as CR LF (Windows text files and console);
# QELINI_RECORD=1 writes what the run did into the case folder as its new
# expected files instead of comparing (review the diff before committing).
# Exit status 77 means skipped.
set -u

binary=$(realpath "$1")
case_dir=$(cd "$2" && pwd)
fail() { echo "FAIL: $*" >&2; status=1; }
status=0

work=$(mktemp -d)
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
run_dir=$work/run
mkdir "$run_dir"
program=$work/$(basename "$binary")
cp "$binary" "$program"

run_as=()
if [ -e "$case_dir/unprivileged" ] && [ "$(id -u)" = 0 ]; then
  if ! command -v setpriv >/dev/null; then
    echo "SKIP: running as root and setpriv is missing to drop privileges" >&2
    exit 77
  fi
  chmod 755 "$work" && chown nobody "$run_dir"
  run_as=(setpriv --reuid=nobody --regid=nogroup --clear-groups --inh-caps=-all)
fi

if [ -f "$case_dir/setup" ]; then
  # Read by this shell, so the case folder need not be readable by the user run as.
  (cd "$run_dir" && "${run_as[@]}" bash -s <"$case_dir/setup") || { echo "setup failed" >&2; exit 1; }
fi

stdin_file=/dev/null
[ -f "$case_dir/stdin" ] && stdin_file=$case_dir/stdin

(cd "$run_dir" && exec "${run_as[@]}" ${QELINI_EMULATOR:-} "$program" <"$stdin_file" >"$work/stdout" 2>"$work/stderr")
actual_status=$?

if [ "${QELINI_RECORD:-0}" = 1 ]; then
  echo "$actual_status" >"$case_dir/expected_status"
  cp "$work/stdout" "$case_dir/expected_stdout"
  if [ -s "$work/stderr" ]; then cp "$work/stderr" "$case_dir/expected_stderr"; else rm -f "$case_dir/expected_stderr"; fi
  if [ -f "$run_dir/qel.ini" ] && [ ! -L "$run_dir/qel.ini" ]; then cp "$run_dir/qel.ini" "$case_dir/expected_qel.ini"; fi
  if [ "$(ls -A "$run_dir")" != qel.ini ]; then ls -A "$run_dir" >"$case_dir/expected_files"; fi
  exit 0
fi

# The fixture as expected here: LF, or CR LF for a Windows build.
expected() {
  if [ "${QELINI_CRLF:-0}" = 1 ]; then
    sed -z 's/\n/\r\n/g' "$1" >"$work/$2.expected"
  else
    cp "$1" "$work/$2.expected"
  fi
  echo "$work/$2.expected"
}

expected_status=$(cat "$case_dir/expected_status")
[ "$actual_status" = "$expected_status" ] || fail "exit status $actual_status, expected $expected_status"

expected_stdout=$(expected "$case_dir/expected_stdout" stdout)
if ! cmp -s "$work/stdout" "$expected_stdout"; then
  fail "standard output differs"
  diff <(od -c "$expected_stdout") <(od -c "$work/stdout") | head -n 20 >&2
fi

expected_stderr=/dev/null
[ -f "$case_dir/expected_stderr" ] && expected_stderr=$(expected "$case_dir/expected_stderr" stderr)
if ! cmp -s "$work/stderr" "$expected_stderr"; then
  fail "standard error differs"
  diff "$expected_stderr" "$work/stderr" | head -n 10 >&2
fi

if [ -f "$case_dir/expected_qel.ini" ]; then
  expected_ini=$(expected "$case_dir/expected_qel.ini" qel.ini)
  if ! cmp -s "$run_dir/qel.ini" "$expected_ini"; then
    fail "qel.ini differs"
    diff <(od -c "$expected_ini") <(od -c "$run_dir/qel.ini") | head -n 20 >&2
  fi
fi

expected_files=$work/expected_files
if [ -f "$case_dir/expected_files" ]; then cp "$case_dir/expected_files" "$expected_files"; else echo qel.ini >"$expected_files"; fi
if ! diff <(ls -A "$run_dir") "$expected_files" >/dev/null; then
  fail "directory holds: $(ls -A "$run_dir" | tr '\n' ' ')"
fi

exit $status
