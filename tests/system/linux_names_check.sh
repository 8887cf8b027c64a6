#!/bin/bash
# With the names only Linux defines undefined (O_PATH, O_TMPFILE, the open
# file description locks, leases, AT_EMPTY_PATH), every file of the system
# layer but the _linux ones still compiles: what rests on Linux is named so.
#   linux_names_check.sh COMPILER SOURCE_DIR
compiler=$1
source_dir=$2
undefine=$(mktemp --suffix=.h)
trap 'rm -f "$undefine"' EXIT
# Included after <fcntl.h>, whose guard keeps them undefined for the file.
cat > "$undefine" <<'NAMES'
#undef O_PATH
#undef O_TMPFILE
#undef F_OFD_SETLK
#undef F_OFD_GETLK
#undef F_SETLEASE
#undef AT_EMPTY_PATH
NAMES

status=0
linux_failed=0
for file in "$source_dir"/system/*.cpp; do
    case $file in *_windows.cpp) continue ;; esac
    if "$compiler" -std=c++20 -fsyntax-only -I"$source_dir" -include fcntl.h -include "$undefine" "$file" \
        2> /dev/null; then
        continue
    fi
    case $file in
        *_linux.cpp) linux_failed=$((linux_failed + 1)) ;;
        *) echo "FAIL: ${file#"$source_dir"/} needs a name only Linux defines"; status=1 ;;
    esac
done
# Without open file description locks alone, the opening still compiles: who
# holds a lock is then unknown.
printf '#undef F_OFD_SETLK\n#undef F_OFD_GETLK\n' > "$undefine"
if ! "$compiler" -std=c++20 -fsyntax-only -I"$source_dir" -include fcntl.h -include "$undefine" \
    "$source_dir"/system/settings_opening_linux.cpp; then
    echo "FAIL: the opening needs open file description locks"
    status=1
fi
if [ "$linux_failed" -eq 0 ]; then
    echo "FAIL: no _linux file failed, so the names were not undefined"
    status=1
fi
[ "$status" -ne 0 ] || echo "only _linux files need the Linux names ($linux_failed of them fail without them)"
exit "$status"
