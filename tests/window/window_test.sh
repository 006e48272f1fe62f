#!/usr/bin/env bash
# Drives the real window of canal once, on a virtual X display:
#  - without any display the program reports the graphics error and ends with status 1;
#  - with one, its window "canal" opens at scale 1 and sleeps while the title screen blinks;
#  - a key leaves the title screen and the window shows the menu box, with its exact colours;
#  - SIGTERM ends the program with status 0, its recording and trace finished and in place.
# Needs Xvfb, xdotool and ImageMagick (import, convert, identify).
# Usage: window_test.sh PATH-TO-CANAL
set -u

canal=${1:?usage: window_test.sh PATH-TO-CANAL}
work=$(mktemp -d)
xvfb_pid=
canal_pid=
failures=0

cleanup() {
  [[ -n $canal_pid ]] && kill -KILL "$canal_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill -TERM "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

pass() { echo "PASS: $*"; }
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# Ends the test at once: later checks depend on this one.
abort() {
  fail "$*"
  [[ -s $work/canal.err ]] && sed 's/^/  canal stderr: /' "$work/canal.err"
  exit 1
}

for tool in Xvfb xdotool import convert identify; do
  command -v "$tool" >/dev/null || abort "$tool is not installed"
done

# Without a display: the graphics start-up fails, its message is printed, and the key that the
# failure path waits for is the end of standard input.
check_no_display() {
  local status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$canal" </dev/null \
    >"$work/nodisplay.out" 2>/dev/null || status=$?
  if [[ $status -eq 1 ]] && grep -q "Graphics error:Graphics hardware not detected" \
    "$work/nodisplay.out"; then
    pass "without a display: graphics error, status 1"
  else
    fail "without a display: status $status, output: $(head -c 300 "$work/nodisplay.out")"
  fi
}

# Starts Xvfb on a display number of its own choosing; sets DISPLAY.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.err" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [[ -s $work/display ]] && break
    sleep 0.1
  done
  [[ -s $work/display ]] || abort "Xvfb did not start: $(cat "$work/xvfb.err")"
  DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
  export DISPLAY
}

start_canal() {
  # In a sanitizer build, leak checking is off for the windowed run: the desktop libraries
  # behind SDL (D-Bus, the GL driver) keep memory until the process ends.
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" env -u SDL_VIDEODRIVER "$canal" --scale 1 \
    --record "$work/window.gif" --trace "$work/window.json" >"$work/canal.out" 2>"$work/canal.err" &
  canal_pid=$!
  window=$(timeout 20 xdotool search --sync --class '^canal$' 2>/dev/null | head -n 1)
  [[ -n $window ]] || abort "no window of class canal appeared"
  pass "window opened ($window)"
}

# CPU clock ticks (user + system) that the program has used so far.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$canal_pid/stat"; }

# The title screen blinks with delays in between; the program must sleep through them.
check_sleeps_while_animating() {
  local hz before after used
  hz=$(getconf CLK_TCK)
  before=$(cpu_ticks)
  sleep 2
  after=$(cpu_ticks)
  used=$((after - before))
  # Below a tenth of one core over the two seconds.
  if ((used * 10 < 2 * hz)); then
    pass "title screen used $used of $((2 * hz)) clock ticks"
  else
    fail "title screen used $used of $((2 * hz)) clock ticks: the waits do not sleep"
  fi
}

# The colour as RRGGBB of logical pixel (x, y) in the last screenshot; the window is unscaled.
pixel() {
  convert "$work/shot.png" -crop "1x1+$1+$2" -depth 8 txt:- | grep -o '#[0-9A-Fa-f]\{6\}' |
    tr -d '#' | tr 'a-f' 'A-F'
}

# The menu box: blue inside, light green outline. The menu follows the key after the program
# has drawn it and waits, so the screenshot is retaken until it shows up or time runs out.
check_menu_shows() {
  local inside outline
  for _ in $(seq 50); do
    import -window "$window" "$work/shot.png" 2>/dev/null
    inside=$(pixel 100 445)
    outline=$(pixel 15 420)
    [[ $inside == 0000AA && $outline == 55FF55 ]] && break
    sleep 0.2
  done
  if [[ $inside == 0000AA && $outline == 55FF55 ]]; then
    pass "menu box shown: (100,445) $inside, (15,420) $outline"
  else
    fail "menu box not shown: (100,445) is '$inside' (want 0000AA), (15,420) '$outline' (want 55FF55)"
  fi
}

check_sigterm_ends_with_0() {
  local status
  kill -TERM "$canal_pid"
  for _ in $(seq 50); do
    kill -0 "$canal_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$canal_pid" 2>/dev/null; then
    fail "program still running 5 s after SIGTERM"
    return
  fi
  wait "$canal_pid"
  status=$?
  canal_pid=
  if [[ $status -eq 0 ]]; then
    pass "SIGTERM ended the program with status 0"
  else
    fail "SIGTERM ended the program with status $status"
  fi
}

# The recording and the trace of the run that SIGTERM ended: whole, and no temporary file left.
check_outputs_finished() {
  local frames leftovers
  frames=$(identify "$work/window.gif" 2>/dev/null | wc -l)
  leftovers=$(find "$work" -maxdepth 1 -name '.window.*' | wc -l)
  if ((frames > 1)) && [[ $(tail -c 1 "$work/window.gif" | od -An -tx1 | tr -d ' ') == 3b ]] &&
    grep -q '"event":"end","status":0}' "$work/window.json" && ((leftovers == 0)); then
    pass "recording of $frames frames and trace finished"
  else
    fail "outputs not finished: $frames frames, $leftovers temporary files, trace: $(tail -c 200 "$work/window.json")"
  fi
}

check_no_display
start_xvfb
start_canal
check_sleeps_while_animating
xdotool key --window "$window" x
check_menu_shows
check_sigterm_ends_with_0
check_outputs_finished

if ((failures > 0)); then
  echo "FAIL: $failures check(s) failed"
  exit 1
fi
echo "PASS: window test"
