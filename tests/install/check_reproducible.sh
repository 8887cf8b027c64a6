#!/usr/bin/env bash
# Builds the release program and the Debian packages twice, from clones at two
# paths of different lengths, one after the other, under umask 022 and 077,
# with no SOURCE_DATE_EPOCH given (the second package build without its tests,
# which must not change what is shipped), and compares every result with cmp.
# The clones are made under the usual umask: the source package records the
# modes of the files checked out, as dpkg-source reads them.
# A mismatch is shown with diffoscope when it is installed. The first build's
# packages stay in WORK_DIR/first, its release build in
# WORK_DIR/first/qelini/build/release, for the checks after this one.
#
#   tests/install/check_reproducible.sh WORK_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$1
unset SOURCE_DATE_EPOCH

build() {  # NAME UMASK DEB_BUILD_OPTIONS
  (
    DEB_BUILD_OPTIONS=$3 BUILD_UMASK=$2 "$here/build_debian_package.sh" "$work/$1"
    umask "$2"
    cd "$work/$1/qelini"
    cmake --workflow --preset release >"$work/$1/release.log" 2>&1 || { cat "$work/$1/release.log"; exit 1; }
  )
}
build first 022 "parallel=2"
build second-build-elsewhere 077 "nocheck parallel=2"

status=0
compare() {  # PATH relative to each build's folder
  local a=$work/first/$1 b=$work/second-build-elsewhere/$1
  if cmp "$a" "$b"; then
    echo "same: $1"
  else
    status=1
    if command -v diffoscope >/dev/null; then diffoscope "$a" "$b" || true; fi
  fi
}
for file in qelini/build/release/qelini qelini/build/release/qelini.1.gz; do compare "$file"; done
for file in $(cd "$work/first" && ls ./*.orig.tar.gz ./*.debian.tar.xz ./*.dsc ./*.deb); do compare "${file#./}"; done
[ $status = 0 ] && echo "reproducible: the release program, its manual page and every package are byte-identical"
exit $status
