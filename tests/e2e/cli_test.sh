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
# A blocked pipe's write gives up 50 ms after an end signal instead of the program's 1 s: the
# cases below end a dozen such runs, and the outcome is the same.
export CANAL_ENDING_WAIT_MS=50

pass() { echo "ok   $1"; passes=$((passes + 1)); }
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

check() {  # check NAME EXPECTED_STATUS STDERR_PATTERN -- ARGS...   (a run that hangs: 124)
  local name=$1 expected=$2 pattern=$3
  shift 4
  # A run that hangs fails here (status 124) instead of holding up the suite.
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
# The version, as GNU programs write it: the project's version as this build tree has it, then
# the commit the sources are at (HEAD, dirty or not) or "unknown" outside a git checkout, and
# the build type (none for a distribution's "None").
root=$(cd "$(dirname "$0")/../.." && pwd -P)
cache=$(dirname "$canal")/CMakeCache.txt
version='[0-9.]+' build_type='(, [A-Za-z]+ build)?'
if [[ -f $cache ]]; then
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$cache")
  build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=\(..*\)/, \1 build/p' "$cache")
  [[ $build_type == ', None build' ]] && build_type=
fi
commit=unknown
if [[ $(git -C "$root" rev-parse --show-toplevel 2>/dev/null) == "$root" ]]; then
  commit="$(git -C "$root" describe --always)(-dirty)?"
fi
check version 0 "^commit $commit$build_type\$" -- --version
[[ $(head -1 "$work/out") == "canal $version" ]] && pass version-first-line ||
  fail "version-first-line: $(head -1 "$work/out") (want canal $version)"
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
check until-past-64-bits 2 '^canal: --until 18446744073709551616 is more than 18446744073709551615 ms$' \
  -- --headless --until 18446744073709551616
# The largest limits there are: the run goes on to the end of its script, and stops there.
for until in 18446744073709551614 18446744073709551615; do
  check "until-$until" 3 '^stopped at 20800 ms: no key left in the script$' \
    -- --headless --keys '\r20\r{wait 100}x' --until "$until"
done
# A moment later than a day is refused before any window opens, as a page's address is.
check start-at-past-a-day 2 '^canal: --start-at 86400001 is more than a day \(86400000 ms\) of program time$' \
  -- --keys '\r26\r' --start-at 86400001
check start-at-past-64-bits 2 '^canal: --start-at 9223372036854775808 is more than a day' \
  -- --start-at 9223372036854775808
check until-needs-headless 2 'need --headless' -- --until 5
check missing-capture-dir 2 '^canal: --capture-dir /nonexistent: No such file or directory$' \
  -- --capture-dir /nonexistent
check capture-dir-not-a-directory 2 '^canal: --capture-dir /dev/null: Not a directory$' \
  -- --capture-dir /dev/null
mkdir -m 555 "$work/read-only"
if touch "$work/read-only/probe" 2>/dev/null; then
  echo "skip read-only-capture-dir: this user writes in any directory"
else
  check read-only-capture-dir 2 'capture-dir .*read-only: Permission denied' \
    -- --capture-dir "$work/read-only"
fi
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

# The standard output is one file with the names of what it is open on: a pipe, or a file.
d=$work/stdout-twice && mkdir "$d"
for second in /dev/stdout /proc/self/fd/1; do
  for on in pipe file; do
    if [[ $on == pipe ]]; then
      "$canal" --headless --keys x --trace - --record "$second" 2>"$work/err" | cat >"$d/o.bin"
      status=${PIPESTATUS[0]}
    else
      "$canal" --headless --keys x --trace - --record "$second" >"$d/o.bin" 2>"$work/err"
      status=$?
    fi
    expect "stdout-and-$second-on-a-$on" "status 2, nothing written" \
      eval 'is_status 2 && err_has "name one file" && [[ ! -s $d/o.bin ]]'
  done
done

# A link to a file that is not there yet: the file is made where the link points, and the link
# stays; a link into a directory that is not there is an error that names where it points.
d=$work/dangling && mkdir "$d" && ln -s gifs/today.gif "$d/today.gif"
run_in "$d" --headless --keys x --record today.gif
expect dangling-link-into-no-directory "status 1, the link and where it points named" \
  eval 'is_status 1 &&
        err_has "^canal: cannot write today.gif \(a link to gifs/today.gif\): No such file or directory$"'
mkdir "$d/gifs"
run_in "$d" --headless --keys x --record today.gif
expect dangling-link-makes-the-file "status 3, the GIF where the link points, the link kept" \
  eval 'is_status 3 && [[ -L $d/today.gif && $(head -c 6 "$d/gifs/today.gif") == GIF89a ]] &&
        [[ $(names "$d") == "gifs today.gif " && $(names "$d/gifs") == "today.gif " ]]'

# A closed standard stream (as cron and some service managers start programs) is never taken by
# an output: what would go there goes nowhere, and every file holds what it should.
d=$work/closed && mkdir "$d"
(cd "$d" && "$canal" --headless --keys x --trace t.json --snapshot end:- >&- 2>"$work/err")
status=$?
expect closed-stdout-keeps-the-trace "status 3, the trace in t.json alone" \
  eval 'is_status 3 && [[ $(head -c 7 "$d/t.json") == "{\"ms\":0" && $(names "$d") == "t.json " ]]'
(cd "$d" && "$canal" --headless --keys x --record r.gif --trace - >&- 2>"$work/err")
status=$?
expect closed-stdout-keeps-the-recording "status 3, a GIF in r.gif" \
  eval 'is_status 3 && [[ $(head -c 6 "$d/r.gif") == GIF89a && $(tail -c 1 "$d/r.gif") == ";" ]]'
(cd "$d" && "$canal" --headless --keys x --record e.gif --snapshot end:/dev/full 2>&-)
status=$?
expect closed-stderr-keeps-messages-out "status 1, a GIF without a message in it" \
  eval 'is_status 1 && [[ $(head -c 6 "$d/e.gif") == GIF89a ]] && ! grep -q canal "$d/e.gif"'

# Memory that cannot be had ends an output as a failed write does: its name and the reason,
# status 1, no temporary file, the other outputs whole. The limit is what a run with every output
# needs, and 8 MB more; a picture enlarged 8 times needs 30 MB more. A build that cannot run
# under a limit at all (the sanitizers reserve terabytes) skips this.
d=$work/memory && mkdir "$d"
outputs=(--record v.gif --trace v.json --snapshot end:v.png)
limit=
for kb in $(seq 20000 10000 300000); do
  if (ulimit -v "$kb" && cd "$d" && "$canal" --headless --keys x "${outputs[@]}" 2>/dev/null); \
    [[ $? -eq 3 ]]; then
    limit=$((kb + 8000))
    break
  fi
done
rm -f "$d"/v.*
if [[ -n $limit ]]; then
  (ulimit -v "$limit" && cd "$d" && "$canal" --headless --keys '\r20\r{wait 100}x' "${outputs[@]}" \
    --image-scale 8 >"$work/out" 2>"$work/err" </dev/null)
  status=$?
  expect out-of-memory "status 1, the picture named, the others whole, no temporary file" \
    eval 'is_status 1 && err_has "^canal: cannot write v.png: Cannot allocate memory$" &&
          [[ $(tail -c 1 "$d/v.gif") == ";" && $(names "$d") == "v.gif v.json " ]]'
else
  echo "skip out-of-memory: this build does not run under a memory limit"
fi

# The first failure of the standard output is the one reported: a pipe that nobody reads is
# EPIPE, not what a later flush says. Descriptor 4 is the only end of a FIFO left, for writing.
d=$work/epipe && mkdir "$d" && mkfifo "$d/fifo"
exec 3<>"$d/fifo" 4>"$d/fifo"
exec 3<&-
"$canal" --headless --keys '\r20\r{wait 100}x' --trace - >&4 2>"$work/err" 4>&-
status=$?
exec 4>&-
expect stdout-to-a-closed-pipe "status 1 and Broken pipe" \
  eval 'is_status 1 && err_has "^canal: cannot write standard output: Broken pipe$"'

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

# SIGTERM, SIGINT and SIGHUP (a closed terminal) end a long headless run with its outputs
# finished: Q = 1e30 makes passes of hours of program time, which take real time to run.
for signal in TERM INT HUP; do
  d=$work/signal-$signal && mkdir "$d" && echo old >"$d/long.gif"
  (cd "$d" && exec "$canal" --headless --keys '\r1e30\r' --until 100000000000 --record long.gif \
    --trace long.json --snapshot end:long.png >"$work/out" 2>"$work/err" </dev/null) &
  runner=$!
  # The temporary recording appears once the run has begun, signal handling in place.
  deadline=$((SECONDS + 30))
  while ((SECONDS < deadline)); do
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
          [[ $(tail -c 1 "$d/long.gif") == ";" ]] &&
          { ! command -v identify >/dev/null || [[ $(identify "$d/long.gif" | wc -l) -gt 1 ]]; } &&
          grep -q "\"event\":\"end\",\"status\":$want}" "$d/long.json" &&
          [[ $(names "$d") == "long.gif long.json long.png " ]]'
done

# A comparison ends on a signal as one run does: each of its runs ends, its outputs finished.
d=$work/signal-compare && mkdir "$d"
(cd "$d" && exec "$canal" --headless --compare 20,1e30 --until 100000000000 --record both.gif \
  --trace both.json --snapshot end:both.png >"$work/out" 2>"$work/err" </dev/null) &
runner=$!
deadline=$((SECONDS + 30))
while ((SECONDS < deadline)); do
  compgen -G "$d/.both.gif.*" >/dev/null && break
  sleep 0.1
done
sleep 0.5
kill -TERM "$runner"
wait "$runner"
status=$?
expect sigTERM-finishes-a-comparison "status 143, a whole GIF, each run's end, no temporary file" \
  eval 'is_status 143 && err_has "^interrupted at [0-9]+ ms$" &&
        [[ $(tail -c 1 "$d/both.gif") == ";" ]] &&
        [[ $(grep -c "\"event\":\"end\",\"status\":143}" "$d/both.json") -eq 2 ]] &&
        [[ $(names "$d") == "both.gif both.json both.png " ]]'
# A comparison's picture to standard output: the two screens side by side, 1280 x 480.
run_in "$work" --headless --compare 20,28 --until 2200 --snapshot 2200:-
expect compare-snapshot-to-standard-output "status 0, a PNG 1280 x 480" \
  eval 'is_status 0 && [[ $(od -An -tx1 -j16 -N8 "$work/out" | tr -d " ") == 00000500000001e0 ]]'

# Waits up to 30 s (a loaded machine gives the run little time) until headless run $1 blocks
# (it never sleeps otherwise).
await_blocked() {
  local deadline=$((SECONDS + 30))
  while ((SECONDS < deadline)); do
    [[ $(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null) == S ]] && return
    sleep 0.02
  done
}

# Waits up to 30 s for background run $1 to end, then kills it; its status in $status.
await_end() {
  local deadline=$((SECONDS + 30))
  while ((SECONDS < deadline)); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.02
  done
  kill -KILL "$1" 2>/dev/null
  wait "$1"
  status=$?
}

# An end signal ends an open or a write that blocks, of a FIFO nobody opens, a FIFO nobody reads
# or a full pipe as standard output: that output is dropped, the others are finished and the
# status is the signal's. Descriptor 3 holds the FIFO open for reading and never reads. The end
# picture goes to a second FIFO that nobody opens: an output opened after the signal does not
# wait for a reader either.
long_pass='\r20\r{wait 600000}x'
for case in open:INT write:INT write:TERM write:HUP standard-output:INT standard-output:TERM; do
  blocked=${case%:*} signal=${case#*:}
  want=$((128 + $(kill -l "$signal")))
  d=$work/blocked-$blocked-$signal && mkdir "$d" && mkfifo "$d/fifo" "$d/later"
  [[ $blocked == open ]] || exec 3<>"$d/fifo"
  record=fifo out=$work/out
  [[ $blocked == standard-output ]] && record=- out=$d/fifo
  (cd "$d" && exec "$canal" --headless --keys "$long_pass" --record "$record" --trace run.json \
    --snapshot end:later >"$out" 2>"$work/err" </dev/null 3<&-) &
  runner=$!
  await_blocked "$runner"
  kill -"$signal" "$runner"
  await_end "$runner"
  exec 3<&-
  expect "sig$signal-ends-a-blocked-$blocked" "status $want, the trace's end, no temporary file" \
    eval 'is_status $want && ! err_has "Interrupted system call" &&
          grep -q "\"event\":\"end\",\"status\":$want}" "$d/run.json" &&
          [[ $(names "$d") == "fifo later run.json " ]]'
done

echo "$passes passed, $failures failed"
[[ $failures -eq 0 ]]
