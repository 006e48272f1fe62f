#!/usr/bin/env bash
# The version line that the build writes (cmake/write_build_info.cmake), for sources in and out
# of git checkouts, and that it rewrites its file only when the line changes.
#
#   build_info_test.sh CMAKE WRITE_BUILD_INFO.cmake
set -u
cmake=$1 script=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0 passes=0
git() { command git -c user.name=canal -c user.email=canal@localhost -c init.defaultBranch=main "$@"; }

# line_of SOURCE_DIR BUILD_TYPE [BUG_REPORTS]: the version lines written for those sources, as
# the C++ string has them ("\n" between the lines), then the bug address on a line of its own.
line_of() {
  "$cmake" -DSOURCE_DIR="$1" -DOUTPUT="$work/build_info.cpp" -DVERSION=2.3.4 -DBUILD_TYPE="$2" \
    -DGIT="$(type -P git)" -DBUG_REPORTS="${3:-me@example.org}" -P "$script" || return
  sed -n 's/.*return "\(.*\)";.*/\1/p' "$work/build_info.cpp"
}

expect() {  # expect NAME ACTUAL WANTED
  if [[ $2 == "$3" ]]; then
    echo "ok   $1"; passes=$((passes + 1))
  else
    echo "FAIL $1: '$2' (want '$3')"; failures=$((failures + 1))
  fi
}

mkdir -p "$work/tarball" "$work/repo/sub"
echo one >"$work/repo/file"
git -C "$work/repo" init -q && git -C "$work/repo" add file && git -C "$work/repo" commit -qm one
head=$(git -C "$work/repo" rev-parse --short HEAD)

expect outside-git "$(line_of "$work/tarball" Release)" "canal 2.3.4\\ncommit unknown, Release build
me@example.org"
expect no-build-type "$(line_of "$work/tarball" '')" "canal 2.3.4\\ncommit unknown
me@example.org"
expect distribution-build "$(line_of "$work/tarball" None)" "canal 2.3.4\\ncommit unknown
me@example.org"
expect checkout "$(line_of "$work/repo" Debug)" "canal 2.3.4\\ncommit $head, Debug build
me@example.org"
expect inside-another-checkout "$(line_of "$work/repo/sub" Debug)" \
  "canal 2.3.4\\ncommit unknown, Debug build
me@example.org"
echo two >"$work/repo/file"
expect dirty "$(line_of "$work/repo" Debug)" "canal 2.3.4\\ncommit $head-dirty, Debug build
me@example.org"
git -C "$work/repo" commit -qam two && git -C "$work/repo" tag -a -m v1 'v1"x'
expect tag-quoted "$(line_of "$work/repo" 'My "Type"' 'A "B" \ <c@d>')" \
  "canal 2.3.4\\ncommit v1_x, My__Type_ build"$'\n''A \"B\" \\ <c@d>'

# The same line again leaves the file alone, so that nothing is compiled again.
touch -d '2001-01-01' "$work/build_info.cpp"
line_of "$work/repo" 'My "Type"' 'A "B" \ <c@d>' >/dev/null
expect unchanged-not-rewritten "$(date -r "$work/build_info.cpp" +%Y)" 2001

echo "$passes passed, $failures failed"
[[ $failures -eq 0 ]]
