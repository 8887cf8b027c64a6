#!/usr/bin/env bash
# Builds the Debian source and binary packages the way the README says, from
# a fresh clone of this repository's HEAD in WORK_DIR/qelini: the orig
# tarball by git archive, then dpkg-buildpackage -us -uc. The packages land
# in WORK_DIR, the build's output in WORK_DIR/build.log; a line of it with a
# warning fails the build. BUILD_UMASK, when set, is the umask of the build
# (the clone is made under the caller's).
#
#   tests/install/build_debian_package.sh WORK_DIR [DPKG-BUILDPACKAGE OPTION...]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$1
shift
mkdir -p "$work"
git clone -q "$root" "$work/qelini"
cd "$work/qelini"
version=$(dpkg-parsechangelog -S Version)
upstream=${version%-*}
# The orig tarball, as the README makes it.
git archive --prefix="qelini-$upstream/" -o "../qelini_$upstream.orig.tar.gz" HEAD -- . ':(exclude)debian'
[ -z "${BUILD_UMASK:-}" ] || umask "$BUILD_UMASK"
if ! dpkg-buildpackage -us -uc "$@" >"$work/build.log" 2>&1; then
  tail -n 40 "$work/build.log"
  echo "FAIL: dpkg-buildpackage $* (the whole output is in $work/build.log)"
  exit 1
fi
# The build's own output stays free of warnings (a word in a command line,
# such as --no-warn-unused-cli, is not one).
if grep -n -i -E 'warning[: ]' "$work/build.log"; then
  echo "FAIL: the package build printed warnings ($work/build.log)"
  exit 1
fi
echo "built $(cd "$work" && ls qelini*_"$version"_*.deb | paste -sd' ') in $work"
