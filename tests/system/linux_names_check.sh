#!/bin/bash
# With the names only Linux defines undefined (O_PATH, O_TMPFILE, the open
# file description locks, leases, AT_EMPTY_PATH), every file of the system
# layer but the _linux ones still compiles: what rests on Linux is named so.
# And without open file description locks alone, the opening compiles.
#   linux_names_check.sh COMPILER SOURCE_DIR
compiler=$1
source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Included after <fcntl.h>, whose guard keeps them undefined for the file.
printf '#undef %s\n' O_PATH O_TMPFILE F_OFD_SETLK F_OFD_GETLK F_SETLEASE AT_EMPTY_PATH > "$work/linux_names.h"
printf '#undef %s\n' F_OFD_SETLK F_OFD_GETLK > "$work/lock_names.h"

# Compiles FILE with the names of UNDEFINE undefined; the outcome in $work.
compile() {
    local file=$1 undefine=$2 outcome
    outcome="$work/$(basename "$file").$(basename "$undefine")"
    if "$compiler" -std=c++20 -fsyntax-only -I"$source_dir" -include fcntl.h -include "$undefine" "$file" \
        2> "$outcome.errors"; then
        echo compiles > "$outcome"
    else
        echo fails > "$outcome"
    fi
}

files=()
for file in "$source_dir"/system/*.cpp; do
    case $file in *_windows.cpp) continue ;; esac
    files+=("$file")
    compile "$file" "$work/linux_names.h" &
done
compile "$source_dir/system/settings_opening_linux.cpp" "$work/lock_names.h" &
wait

status=0
linux_failed=0
for file in "${files[@]}"; do
    [ "$(cat "$work/$(basename "$file").linux_names.h")" = fails ] || continue
    case $file in
        *_linux.cpp) linux_failed=$((linux_failed + 1)) ;;
        *) echo "FAIL: ${file#"$source_dir"/} needs a name only Linux defines"; status=1 ;;
    esac
done
if [ "$linux_failed" -eq 0 ]; then
    echo "FAIL: no _linux file failed, so the names were not undefined"
    status=1
fi
if [ "$(cat "$work/settings_opening_linux.cpp.lock_names.h")" != compiles ]; then
    echo "FAIL: the opening needs open file description locks"
    cat "$work/settings_opening_linux.cpp.lock_names.h.errors"
    status=1
fi
[ "$status" -ne 0 ] || echo "only _linux files need the Linux names ($linux_failed of them fail without them)"
exit "$status"
