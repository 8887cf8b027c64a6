#!/usr/bin/env bash
# Checks that a built qelini has the hardening every Linux build promises,
# and that no compile flag claims a property the linked program lacks.
#
#   tests/install/check_hardening.sh static BUILD_DIR
#       the static PIE of the release preset: readelf (PIE in FLAGS_1, bind
#       now, GNU_RELRO) and BUILD_DIR/compile_commands.json (every source
#       file with -fstack-protector-strong, -fPIE or -fPIC, _FORTIFY_SOURCE)
#   tests/install/check_hardening.sh dynamic BINARY BUILD_LOG
#       the packaged program: hardening-check --nocfprotection, and the
#       compile lines of the package build's log
#   tests/install/check_hardening.sh windows EXE
#       qelini.exe: ASLR (dynamic base, high-entropy addresses, relocations
#       kept), DEP (NX compatible), and only DLLs that every Windows has
set -euo pipefail
status=0
fail() { echo "FAIL: $*"; status=1; }

# Every compile command (one per line on stdin) carries the flags.
check_compile_commands() {  # WHAT
  local commands
  commands=$(cat)
  local count
  count=$(grep -c . <<<"$commands" || true)
  [ "$count" -gt 0 ] || { fail "$1: no compile command found"; return; }
  local complete=yes
  for flag in -fstack-protector-strong -D_FORTIFY_SOURCE= '-fPIE|-fPIC'; do
    local lacking
    lacking=$(grep -v -E -e "(^| )($flag)" <<<"$commands" || true)
    [ -z "$lacking" ] || { fail "$1: compiled without $flag: $(head -n 1 <<<"$lacking")"; complete=no; }
  done
  [ $complete = no ] || echo "$1: $count compile commands, each with -fstack-protector-strong, -D_FORTIFY_SOURCE and -fPIE/-fPIC"
  cf_protection=$(grep -c -e '-fcf-protection' <<<"$commands" || true)
}

# -fcf-protection holds only when the linked program carries the property.
check_cf_protection_claim() {  # BINARY
  if [ "$cf_protection" -gt 0 ] && ! readelf -nW "$1" | grep -q 'x86 feature: IBT, SHSTK'; then
    fail "$1: compiled with -fcf-protection, but the linked program has no IBT and SHSTK property"
  fi
}

case ${1:-} in
  static)
    build=$2
    binary=$build/qelini
    file -b "$binary" | grep -q 'static-pie linked' || fail "$binary is not a static PIE: $(file -b "$binary")"
    dynamic=$(readelf -dW "$binary")
    grep -E '\(FLAGS_1\).*\bPIE\b' <<<"$dynamic" >/dev/null || fail "$binary: no PIE in FLAGS_1"
    grep -E '\(FLAGS\).*\bBIND_NOW\b|\(FLAGS_1\).*\bNOW\b' <<<"$dynamic" >/dev/null || fail "$binary: not bound now"
    readelf -lW "$binary" | grep -q GNU_RELRO || fail "$binary: no GNU_RELRO segment"
    [ -f "$build/compile_commands.json" ] || { fail "no $build/compile_commands.json"; exit 1; }
    check_compile_commands "$build" < <(sed -n 's/^ *"command": "\(.*\)",$/\1/p' "$build/compile_commands.json")
    check_cf_protection_claim "$binary"
    [ $status = 0 ] && echo "$binary: static PIE, FLAGS_1 PIE and NOW, BIND_NOW, GNU_RELRO"
    ;;
  dynamic)
    binary=$2
    report=$(hardening-check --nocfprotection "$binary" || true)
    echo "$report"
    for property in 'Position Independent Executable' 'Stack protected' 'Read-only relocations' 'Immediate binding'; do
      grep -q "^ $property: yes" <<<"$report" || fail "$binary: $property is not yes"
    done
    # A program whose every call of a fortifiable function has a size the
    # compiler cannot know is reported with "only unprotected functions":
    # it was compiled with _FORTIFY_SOURCE (the log says so), there was
    # nothing to fortify.
    grep -q -E '^ Fortify Source functions: (yes|no, only unprotected functions found!)' <<<"$report" ||
      fail "$binary: fortify source missing"
    check_compile_commands "$3" < <(grep -E '(^|&& )/usr/bin/(c|g)\+\+ .* -c ' "$3")
    check_cf_protection_claim "$binary"
    ;;
  windows)
    exe=$2
    headers=$(x86_64-w64-mingw32-objdump -p "$exe")
    # The characteristics, one a line after DllCharacteristics.
    characteristics=$(sed -n '/^DllCharacteristics/,/^[^[:space:]]/p' <<<"$headers")
    for characteristic in DYNAMIC_BASE NX_COMPAT HIGH_ENTROPY_VA; do
      grep -q -x -E "[[:space:]]+$characteristic" <<<"$characteristics" || fail "$exe: no $characteristic"
    done
    # A dynamic base is only moved when the relocations are kept.
    x86_64-w64-mingw32-objdump -h "$exe" | grep -q -E ' \.reloc ' || fail "$exe: no .reloc section, so no ASLR"
    dlls=$(sed -n 's/.*DLL Name: //p' <<<"$headers" | sort -u | paste -sd' ')
    for dll in $dlls; do
      case ${dll,,} in
        kernel32.dll | msvcrt.dll | advapi32.dll | user32.dll | api-ms-win-*) ;;
        *) fail "$exe needs $dll, which Windows does not bring" ;;
      esac
    done
    [ $status = 0 ] && echo "$exe: dynamic base, high-entropy VA, NX compatible; imports $dlls"
    ;;
  *)
    echo "usage: $0 static BUILD_DIR | dynamic BINARY BUILD_LOG | windows EXE" >&2
    exit 2
    ;;
esac
exit $status
