#!/usr/bin/env bash
# Runs one fuzz target of the fuzz preset's build on its committed seeds and
# dictionary. New inputs go to a scratch folder (the seeds are only read);
# libFuzzer's logs and any crash file go to build/fuzz/logs/TARGET/, which git
# ignores.
#
#   fuzz/run.sh dialogue|file|settings SECONDS [libFuzzer options...]
#
# e.g. fuzz/run.sh dialogue 3600 -jobs=8 -workers=8
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
name=${1:-}
case $name in
  dialogue) target=qelini_fuzzer ;;
  file) target=qelini_file_fuzzer ;;
  settings) target=qelini_settings_fuzzer ;;
  *) echo "usage: fuzz/run.sh dialogue|file|settings SECONDS [libFuzzer options...]" >&2; exit 2 ;;
esac
seconds=${2:?usage: fuzz/run.sh dialogue|file|settings SECONDS [libFuzzer options...]}
shift 2
binary=$root/build/fuzz/fuzz/$target
[ -x "$binary" ] || { echo "build the fuzz preset first: cmake --preset fuzz && cmake --build --preset fuzz" >&2; exit 2; }

logs=$root/build/fuzz/logs/$name
mkdir -p "$logs"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$logs"
max_len=()
# The file target needs inputs long enough for records of many blocks.
[ "$name" = file ] && max_len=(-max_len=6144)
"$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "${max_len[@]}" \
  -dict="$root/fuzz/qelini.dict" -artifact_prefix="$logs/" "$@" "$scratch" "$root/fuzz/corpus/$name"
