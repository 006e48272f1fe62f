#!/usr/bin/env bash
# End-to-end runs of the built program: command line, exit statuses, stop line, pictures, and
# the rules of outputs (written whole or not at all, devices and pipes directly, finished on
# every way a run ends). Device nodes need root (mknod); those cases are skipped without it.
set -u
canal=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
passes=0

pass() { echo "ok   $1"; passes=$((passes + 1)); }
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

check() {  # check NAME EXPECTED_STATUS STDERR_PATTERN -- ARGS...   (a run that hangs: 124)
  local name=$1 expected=$2 pattern=$3
  shift 4
  timeout 60 "$canal" "$@" >"$work/out" 2>"$work/err" </dev/null
  local status=$?
  if [[ $status -ne $expected ]] ||
    { [[ -n $pattern ]] && ! grep -qE -- "$pattern" "$work/err" "$work/out"; }; then
    fail "$name: status $status (want $expected), output:"; cat "$work/out" "$work/err"
  else
    pass "$name"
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
# A mistake stays on an 80 x 24 terminal: its line and where help is, nothing else.
if [[ $(cat "$work/err") == "canal: unknown option --bogus"$'\n'"Try 'canal --help' for more information." ]]; then
  pass unknown-option-two-lines
else
  fail "unknown-option-two-lines: stderr:"; cat "$work/err"
fi
check bad-key-escape 2 'at byte 3: unknown escape' -- --headless --keys 'ab\q'
check unknown-key-name 2 'unknown key \{F13\}' -- --headless --keys '{F13}'
check bad-until 2 '--until needs' -- --headless --until soon
check until-needs-headless 2 'need --headless' -- --until 5
check menu-stops-at-0 3 '^stopped at 0 ms: no key left in the script$' \
  -- --headless --keys 'x' --snapshot "end:$work/menu.png"
check esc-in-menu 0 '' -- --headless --keys '\e'
# A run that ends at its own --until did what was asked: status 0, and nothing in a log.
check title-until 0 '' -- --headless --until 2500
if [[ -s $work/err ]]; then fail "title-until-quiet: stderr:"; cat "$work/err"; else pass title-until-quiet; fi
check slide-recording-until 0 '' -- --headless --keys '\r20\r' --until 8900 --record "$work/g.gif"
check unwritable-recording 1 'cannot write .*no/such/dir/a.gif: No such file or directory' \
  -- --headless --keys x --record "$work/no/such/dir/a.gif"
check recording-of-a-pass 3 '^stopped at 20800 ms' \
  -- --headless --keys '\r20\r{wait 100}x' --record "$work/low.gif"
check largest-until 3 '^stopped at 20800 ms: no key left in the script$' \
  -- --headless --keys '\r20\r{wait 100}x' --until 18446744073709551615
check unwritable-snapshot 1 'cannot write .*: No such file or directory' -- --headless --keys x --snapshot "end:$work/no/such/dir/a.png"

# The PNG header: width 640, height 480, bit depth 4, colour type 3 (indexed).
header=$(od -An -tx1 -j16 -N10 "$work/menu.png" 2>/dev/null | tr -d ' \n')
if [[ $header == 00000280000001e00403 ]]; then
  pass menu-picture
else
  fail "menu-picture: header '$header'"
fi

# A slide: part of a low-flow pass, enlarged twice. The recording is 1280 x 960, starts with the
# screen as it stands at 3000 ms and lasts the 5 s of program time plus the last second.
check slide 0 '' -- --headless --keys '\r20\r' --until 8000 --record "$work/slide.gif" \
  --record-from 3000 --record-to 8000 --image-scale 2 --snapshot "3000:$work/at3000.png"
screen=$(od -An -tx1 -j6 -N4 "$work/slide.gif" | tr -d ' \n')
total_cs=$(identify -format '%T\n' "$work/slide.gif" | awk '{ sum += $1 } END { print sum }')
convert "$work/slide.gif[0]" -coalesce "$work/first.png"
if [[ $screen == 0005c003 && $total_cs == 600 ]] &&
  compare -metric AE "$work/first.png" "$work/at3000.png" null: 2>/dev/null; then
  pass slide-picture
else
  fail "slide-picture: screen '$screen' (want 0005c003), $total_cs cs (want 600)"
fi

# --- Outputs -------------------------------------------------------------------------------

# The names in a directory, hidden ones too: a temporary file left behind shows up here.
names() { (cd "$1" && ls -A | tr '\n' ' '); }

# Runs canal in directory $1 with the rest as arguments; sets $status, output in $work/out, err.
run_in() {
  local dir=$1
  shift
  (cd "$dir" && "$canal" "$@" >"$work/out" 2>"$work/err" </dev/null)
  status=$?
}

expect() {  # expect NAME CONDITION-DESCRIPTION TEST-COMMAND...
  local name=$1 what=$2
  shift 2
  if "$@"; then pass "$name"; else fail "$name: $what"; cat "$work/err"; fi
}

is_status() { [[ $status -eq $1 ]]; }
err_has() { grep -qE -- "$1" "$work/err"; }

if [[ $(id -u) -eq 0 ]]; then
  # A device node named as the target is written directly and never removed.
  d=$work/device && mkdir "$d" && mknod -m 666 "$d/f" c 1 7
  run_in "$d" --headless --keys '\e' --snapshot end:f
  expect device-snapshot "status 1, the reason, the node kept" \
    eval 'is_status 1 && err_has "^canal: cannot write f: No space left on device$" && [[ -c $d/f ]]'
else
  echo "skip device-snapshot: mknod needs root"
fi

# A FIFO is written directly, as a stream.
d=$work/fifo && mkdir "$d" && mkfifo "$d/p"
timeout 20 cat "$d/p" >"$work/fifo.out" &
reader=$!
run_in "$d" --headless --keys '\e' --trace p
wait "$reader"
expect fifo-trace "status 0, the trace through the pipe, the FIFO kept" \
  eval 'is_status 0 && grep -q "\"event\":\"end\",\"status\":0" "$work/fifo.out" && [[ -p $d/p ]]'

# "-" is standard output, for a picture as for the trace.
d=$work/stdout && mkdir "$d"
run_in "$d" --headless --keys '\e' --snapshot end:-
expect snapshot-to-stdout "a PNG on standard output, no file" \
  eval '[[ $(head -c 4 "$work/out" | od -An -c | tr -d " ") == 211PNG ]] && [[ -z $(names "$d") ]]'

# A failed write to a regular file leaves the file as it was and no temporary file behind.
d=$work/limit && mkdir "$d" && echo important >"$d/big.gif"
(ulimit -f 8 && cd "$d" && "$canal" --headless --keys '\r20\r{wait 100}x' --record big.gif \
  >"$work/out" 2>"$work/err" </dev/null)
status=$?
expect file-too-large "status 1, the reason, the old file, nothing else" \
  eval 'is_status 1 && err_has "cannot write big.gif: File too large" &&
        [[ $(cat "$d/big.gif") == important && $(names "$d") == "big.gif " ]]'

run_in "$work" --headless --keys '\e' --trace /dev/full
expect trace-to-full-device "status 1 and the reason" \
  eval 'is_status 1 && err_has "cannot write /dev/full: No space left on device"'

for option in --help --version; do
  "$canal" "$option" >/dev/full 2>"$work/err"
  status=$?
  expect "$option-to-full-device" "status 1 and the reason" \
    eval 'is_status 1 && err_has "cannot write standard output: No space left on device"'
done

# Two outputs that name one file are a usage error, and nothing is written.
d=$work/twice && mkdir -p "$d/x" && echo one >"$d/a.gif" && ln "$d/a.gif" "$d/hard.gif" &&
  ln -s a.gif "$d/soft.gif"
for second in ./x/../a.gif hard.gif soft.gif; do
  run_in "$d" --headless --keys x --record a.gif --snapshot "end:$second"
  expect "one-file-twice-$second" "status 2, nothing written" \
    eval 'is_status 2 && err_has "name one file" && [[ $(cat "$d/a.gif") == one ]] &&
          [[ $(names "$d") == "a.gif hard.gif soft.gif x " ]]'
done

# Outputs are opened only once the whole command line is valid.
d=$work/early && mkdir "$d"
run_in "$d" --headless --snapshot end:new.png --record /nonexistent/a.gif
expect no-file-before-a-bad-output "status 1, no new.png" \
  eval 'is_status 1 && err_has "cannot write /nonexistent/a.gif" && [[ -z $(names "$d") ]]'
run_in "$d" --headless --snapshot end:new.png --keys $'\xc0\x9b'
expect overlong-utf8-key "status 2, the byte named, no new.png" \
  eval 'is_status 2 && err_has "at byte 1: malformed UTF-8, an overlong form" && [[ -z $(names "$d") ]]'

# A run that cannot start graphics leaves every named file as it was.
if "$canal" --help | grep -q -- --fullscreen; then
  d=$work/nodisplay && mkdir "$d" && echo important >"$d/keep.gif" && echo important >"$d/keep.json"
  (cd "$d" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$canal" --record keep.gif \
    --trace keep.json >"$work/out" 2>"$work/err" </dev/null)
  status=$?
  expect failed-start-keeps-files "status 1, both files as they were" \
    eval 'is_status 1 && [[ $(cat "$d/keep.gif") == important && $(cat "$d/keep.json") == important ]] &&
          [[ $(names "$d") == "keep.gif keep.json " ]]'
fi

# --- Loading -------------------------------------------------------------------------------

# A run that opens no window loads no display library; a window run loads SDL and X with the
# window module (here without a display, which it then finds missing).
libraries_loaded() {  # libraries_loaded ARGS...: the shared objects the run started, a line each
  LD_DEBUG=libs ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 60 "$canal" "$@" 2>&1 \
    >/dev/null </dev/null | sed -n 's/.*calling init: //p'
}
display_library='/lib(SDL2|X11)[-.]'
for run in "version|--version" "help|--help" "headless-pass|--headless --keys \r20\r{wait 100}x"; do
  IFS='|' read -r name arguments <<<"$run"
  read -r -a arguments <<<"$arguments"
  loaded=$(libraries_loaded "${arguments[@]}")
  if grep -q 'libstdc++' <<<"$loaded" && ! grep -qE "$display_library" <<<"$loaded"; then
    pass "$name-loads-no-display-library"
  else
    fail "$name-loads-no-display-library: $(grep -E "$display_library" <<<"$loaded" | head -3)" \
      "($(wc -l <<<"$loaded") objects)"
  fi
done
if [[ $(libraries_loaded | grep -cE "$display_library") -ge 2 ]]; then
  pass window-loads-sdl-and-x
else
  fail "window-loads-sdl-and-x: $(libraries_loaded | tail -5)"
fi

# SIGTERM and SIGINT end a long headless run with its outputs finished: Q = 1e30 makes passes of
# hours of program time, which take real time to run.
for signal in TERM INT; do
  d=$work/signal-$signal && mkdir "$d" && echo old >"$d/long.gif"
  (cd "$d" && exec "$canal" --headless --keys '\r1e30\r' --until 100000000000 --record long.gif \
    --trace long.json --snapshot end:long.png >"$work/out" 2>"$work/err" </dev/null) &
  runner=$!
  # The temporary recording appears once the run has begun, signal handling in place.
  for _ in $(seq 100); do
    compgen -G "$d/.long.gif.*" >/dev/null && break
    sleep 0.1
  done
  sleep 0.5
  kill -"$signal" "$runner"
  wait "$runner"
  status=$?
  want=$((128 + $(kill -l "$signal")))
  expect "sig$signal-finishes-outputs" "status $want, a whole GIF, the trace's end, no temporary file" \
    eval 'is_status $want && err_has "^interrupted at [0-9]+ ms$" &&
          [[ $(head -c 6 "$d/long.gif") == GIF89a ]] &&
          [[ $(tail -c 1 "$d/long.gif" | od -An -tx1 | tr -d " ") == 3b ]] &&
          { ! command -v identify >/dev/null || [[ $(identify "$d/long.gif" | wc -l) -gt 1 ]]; } &&
          grep -q "\"event\":\"end\",\"status\":$want}" "$d/long.json" &&
          [[ $(names "$d") == "long.gif long.json long.png " ]]'
done

echo "$passes passed, $failures failed"
[[ $failures -eq 0 ]]
