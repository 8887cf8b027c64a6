#!/usr/bin/env bash
# The exit status the Windows build reports to cmd.exe (ERRORLEVEL): 0 for a
# complete run, -1 when qel.ini cannot be created or written completely, as
# the file's close reports it there. Runs QELINI_BINARY under QELINI_EMULATOR
# (wine), as `ctest --preset windows` sets them; skipped without them.
set -u
if [ -z "${QELINI_EMULATOR:-}" ] || [ -z "${QELINI_BINARY:-}" ] || ! command -v "$QELINI_EMULATOR" >/dev/null; then
  echo "SKIP: needs the Windows build and wine (ctest --preset windows)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$QELINI_BINARY" "$work/qelini.exe"
cd "$work"
printf '1 1000 3 60 1 4 1 1 1 0 1 1 0\n' >answers.txt
status=0

errorlevel() {  # expected message
  local level
  level=$("$QELINI_EMULATOR" cmd /c 'qelini.exe <answers.txt >out.txt 2>err.txt & echo %ERRORLEVEL%' | tr -d '\r')
  [ "$level" = "$1" ] || { echo "FAIL: ERRORLEVEL $level, expected $1 ($2)"; status=1; }
  [ -z "$2" ] || tr -d '\r' <err.txt | grep -qF "$2" || { echo "FAIL: no '$2' on standard error: $(cat err.txt)"; status=1; }
}

errorlevel 0 ""
mv qel.ini complete.ini
mkdir qel.ini
errorlevel -1 "qelini: cannot create qel.ini in "
rmdir qel.ini
ln -s /dev/full qel.ini
errorlevel -1 "was not written completely: No space left on device"
rm qel.ini

# While one run writes qel.ini, others may read it but not open it to write.
( (sleep 8; cat answers.txt) | "$QELINI_EMULATOR" qelini.exe >first.txt 2>&1 ) &
first=$!
for _ in $(seq 50); do [ -e qel.ini ] && break; sleep 0.1; done
sleep 1
errorlevel -1 "qelini: cannot create qel.ini in "
wait $first || { echo "FAIL: the first run failed: $(cat first.txt)"; status=1; }
cmp -s qel.ini complete.ini || { echo "FAIL: the first run's qel.ini was disturbed"; status=1; }
[ $status = 0 ] && echo "ERRORLEVEL 0 for a complete run, -1 for a file that cannot be created, written or shared"
exit $status
