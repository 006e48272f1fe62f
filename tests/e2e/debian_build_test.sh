#!/usr/bin/env bash
# Builds and tests the program as a Debian packager does, then makes and checks its package:
# in a copy of the project's files without git (as from a source tarball), configured in
# obj-<triplet> inside the sources (debhelper's build folder) with Unix Makefiles,
# CMAKE_BUILD_TYPE=None, the prefix /usr and the flags of dpkg-buildflags (every hardening
# feature on); the whole ctest suite runs there, and tests/e2e/package_test.sh on its package.
# With --end-to-end-only the unit test binary is left out of the build
# (CANAL_UNIT_TESTS=OFF), for a caller that runs them in another optimised build of the same
# sources: ctest then runs the end-to-end tests of the built program and of its installation.
#
#   debian_build_test.sh [--end-to-end-only] [JOBS]
#
# Needs dpkg-dev and the test packages (scripts/setup test).
set -euo pipefail
unit_tests=ON
if [[ ${1:-} == --end-to-end-only ]]; then
  unit_tests=OFF
  shift
fi
jobs=${1:-6}
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source_dir=$work/canal

# The project's files: those git knows (committed or not, never ignored ones), or, outside a
# checkout, every file but the build trees'.
mkdir -p "$source_dir"
if git -C "$root" rev-parse --show-toplevel >/dev/null 2>&1; then
  (cd "$root" && git ls-files -z --cached --others --exclude-standard |
    xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh |
    tar --null -cf - -T -) | tar -xf - -C "$source_dir"
else
  (cd "$root" && tar --exclude='./build*' --exclude='./obj-*' -cf - .) | tar -xf - -C "$source_dir"
fi

build=$source_dir/obj-$(dpkg-architecture -qDEB_HOST_GNU_TYPE)
cd "$source_dir"  # the flags map the folder they are read in to "." in the debugging data
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
# CMake reads no CPPFLAGS: debhelper hands them over with the compiler's flags.
export CXXFLAGS="$CXXFLAGS $CPPFLAGS" CFLAGS="$CFLAGS $CPPFLAGS"

echo "== configure $build"
cmake -S . -B "$build" -G 'Unix Makefiles' -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_VERBOSE_MAKEFILE=OFF -DCANAL_UNIT_TESTS=$unit_tests >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; exit 1; }
echo "== build"
make -C "$build" -j "$jobs" >"$work/build.log" 2>&1 || { tail -50 "$work/build.log"; exit 1; }
echo "== test"
(cd "$build" && ctest -j "$jobs" --output-on-failure)
echo "== package"
"$root/tests/e2e/package_test.sh" "$build"
