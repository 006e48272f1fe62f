#!/usr/bin/env bash
# End-to-end runs of the built program: command line, exit statuses, stop line, pictures.
set -u
canal=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

check() {  # check NAME EXPECTED_STATUS STDERR_PATTERN -- ARGS...
  local name=$1 expected=$2 pattern=$3
  shift 4
  "$canal" "$@" >"$work/out" 2>"$work/err" </dev/null
  local status=$?
  if [[ $status -ne $expected ]] ||
    { [[ -n $pattern ]] && ! grep -qE -- "$pattern" "$work/err" "$work/out"; }; then
    echo "FAIL $name: status $status (want $expected), output:"; cat "$work/out" "$work/err"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

check help 0 'usage:' -- --help
# The version line: the project's version and build type as this build tree has them, and the
# commit the sources are at (HEAD, dirty or not) or "unknown" outside a git checkout.
root=$(cd "$(dirname "$0")/../.." && pwd -P)
cache=$(dirname "$canal")/CMakeCache.txt
version='[0-9.]+' build_type=', [A-Za-z]+'
if [[ -f $cache ]]; then
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$cache")
  build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=\(..*\)/, \1/p' "$cache")
fi
commit=unknown
if [[ $(git -C "$root" rev-parse --show-toplevel 2>/dev/null) == "$root" ]]; then
  commit="$(git -C "$root" describe --always)(-dirty)?"
fi
check version 0 "^canal $version \\(commit $commit$build_type\\)\$" -- --version
check unknown-option 2 'unknown option --bogus' -- --bogus
check bad-key-escape 2 'at character 3: unknown escape' -- --headless --keys 'ab\q'
check unknown-key-name 2 'unknown key \{F13\}' -- --headless --keys '{F13}'
check bad-until 2 '--until needs' -- --headless --until soon
check until-needs-headless 2 'need --headless' -- --until 5
check menu-stops-at-0 3 '^stopped at 0 ms: no key left in the script$' \
  -- --headless --keys 'x' --snapshot "end:$work/menu.png"
check esc-in-menu 0 '' -- --headless --keys '\e'
check title-until 3 '^stopped at 2500 ms: time limit reached$' -- --headless --until 2500
check unwritable-recording 2 'cannot write .*no/such/dir/a.gif' \
  -- --headless --keys x --record "$work/no/such/dir/a.gif"
check recording-of-a-pass 3 '^stopped at 20800 ms' \
  -- --headless --keys '\r20\r{wait 100}x' --record "$work/low.gif"
check unwritable-snapshot 2 'cannot write' -- --headless --keys x --snapshot "end:$work/no/such/dir/a.png"

# The PNG header: width 640, height 480, bit depth 4, colour type 3 (indexed).
header=$(od -An -tx1 -j16 -N10 "$work/menu.png" 2>/dev/null | tr -d ' \n')
if [[ $header == 00000280000001e00403 ]]; then
  echo "ok   menu-picture"
else
  echo "FAIL menu-picture: header '$header'"; failures=$((failures + 1))
fi

# A slide: part of a low-flow pass, enlarged twice. The recording is 1280 x 960, starts with the
# screen as it stands at 3000 ms and lasts the 5 s of program time plus the last second.
check slide 3 '' -- --headless --keys '\r20\r{wait 100}x' --until 20800 --record "$work/slide.gif" \
  --record-from 3000 --record-to 8000 --image-scale 2 --snapshot "3000:$work/at3000.png"
screen=$(od -An -tx1 -j6 -N4 "$work/slide.gif" | tr -d ' \n')
total_cs=$(identify -format '%T\n' "$work/slide.gif" | awk '{ sum += $1 } END { print sum }')
convert "$work/slide.gif[0]" -coalesce "$work/first.png"
if [[ $screen == 0005c003 && $total_cs == 600 ]] &&
  compare -metric AE "$work/first.png" "$work/at3000.png" null: 2>/dev/null; then
  echo "ok   slide-picture"
else
  echo "FAIL slide-picture: screen '$screen' (want 0005c003), $total_cs cs (want 600)"
  failures=$((failures + 1))
fi

echo "$((15 + 1 - failures)) passed, $failures failed"
[[ $failures -eq 0 ]]
