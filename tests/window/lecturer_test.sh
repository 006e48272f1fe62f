#!/usr/bin/env bash
# The window as a lecturer uses it, on a virtual X display of 1920 x 1080, under Openbox (the
# resize storm without a window manager too):
#  - a presentation clicker's Page Down while a demonstration plays pauses it at the start of
#    the next regulation step, and the demonstration goes on (no menu in the trace after the pass);
#  - the click that gives the window focus does not pause; the wheel up steps back;
#  - started in the home folder, as a desktop launcher starts it, Ctrl+S saves into ~/Pictures;
#  - after a storm of resizes, full screen and F9, the window shows no stale pieces, and its
#    picture is the headless one of that moment;
#  - a window destroyed by another X client (xdotool windowclose) ends the run as a closed one:
#    status 0, a decodable GIF, a whole trace, no temporary file left.
# Waits for conditions (the title, the window) where it can; the few sleeps place a key in
# program time.
# Needs Xvfb, openbox, xdotool, xprop, xmessage and ImageMagick (import, compare, identify).
# LECTURER_SHOTS=DIR keeps the shots of a failed resize storm there.
# Usage: lecturer_test.sh PATH-TO-CANAL
set -u

canal=$(realpath "${1:?usage: lecturer_test.sh PATH-TO-CANAL}")
work=$(mktemp -d)
canal_pid= window=
failures=0
source "$(dirname "${BASH_SOURCE[0]}")/display.sh"

cleanup() {
  [[ -n $canal_pid ]] && kill -KILL "$canal_pid" 2>/dev/null
  [[ -n $openbox_pid ]] && kill -TERM "$openbox_pid" 2>/dev/null
  [[ -n $display_pid ]] && kill -TERM "$display_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

for tool in Xvfb xdpyinfo openbox xdotool xprop xmessage import compare identify convert; do
  type -P "$tool" >/dev/null || abort "$tool is not installed"
done

# Waits up to $1 tenths of a second for the command after it to succeed.
await() {
  local tenths=$1
  shift
  for _ in $(seq "$tenths"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

start_desktop() {
  start_display 1920 1080 "$work" || abort "Xvfb did not start: $(cat "$work/xvfb.err")"
}

start_window_manager() {
  start_openbox "$work" || abort "openbox did not start: $(cat "$work/openbox.log")"
}

# Starts canal in ${run_dir:-$work/run} with the arguments given and waits for its window.
launch() {
  start_program "${run_dir:-$work/run}" env -u SDL_VIDEODRIVER "$canal" "$@" ||
    abort "no window of class canal appeared for: canal $*"
}

title() { xprop -id "$window" _NET_WM_NAME 2>/dev/null; }
title_has() { title | grep -qF "$1"; }
title_lacks() { ! title_has "$1"; }
title_is() { [[ $(title) == "$1" ]]; }
title_is_not() { [[ $(title) != "$1" ]]; }
trace_has() { grep -q "$2" "$1" 2>/dev/null; }

# Waits up to 20 s for the program to end; its status in $ended_status (255: it hangs).
await_end() {
  ended_status=255
  for _ in $(seq 200); do
    kill -0 "$canal_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$canal_pid" 2>/dev/null; then
    kill -KILL "$canal_pid"
    wait "$canal_pid" 2>/dev/null
  else
    wait "$canal_pid"
    ended_status=$?
  fi
  canal_pid=
}

# The starts of the regulation steps of the first Q = 20 pass after its first moment, as the title
# writes them ("2,0"), one a line, from a headless trace.
step_starts() {
  "$canal" --headless --keys '\r20\r{at 21000}\e' --trace - 2>/dev/null |
    sed -n 's/^{"ms":\([1-9][0-9]*\),"event":"step".*/\1/p' | sort -un |
    awk '$1 < 20800 { printf "%d,%d\n", $1 / 1000, ($1 % 1000) / 100 }'
}

# Page Down at 1 s of a Q = 20 pass at four times the speed: paused at the next step (the
# signal blink of gate 2 at 2000 ms; on a loaded machine, where the key can come later, the start
# of a later step), and the demonstration did not end after the pass.
check_clicker_goes_to_the_next_step() {
  local starts at
  starts=$(step_starts)
  [[ -n $starts ]] || abort "the headless trace names no step"
  launch --speed 4 --keys '\r20\r' --trace "$work/clicker.jsonl"
  # The keys are typed ahead: the pass starts as the window shows; the trace is named at the end.
  await 100 xprop -id "$window" WM_STATE >/dev/null 2>&1 || abort "the window did not show"
  sleep 0.25  # a quarter of a second is 1 s of program time at this speed
  xdotool key --window "$window" Next
  await 200 title_has "Пауза на"
  at=$(title | sed -n 's/.*Пауза на \([0-9]*,[0-9]\) с проходу 1 .*/\1/p')
  if [[ -n $at ]] && grep -qx "$at" <<<"$starts"; then
    pass "Page Down while playing: paused at the start of the next step ($at s of pass 1)"
  else
    fail "Page Down while playing: the title says $(title)"
  fi
  xdotool key --window "$window" Pause
  # Past the pass's end at 20.8 s of program time: paused now and then until the title says so.
  await_seconds 60 paused_in_pass_2 || fail "the run did not reach pass 2: $(title)"
  kill -TERM "$canal_pid"
  await_end
  if grep -q '"event":"pass","n":2' "$work/clicker.jsonl" &&
    ! grep -q '"event":"menu"' <(sed 1,2d "$work/clicker.jsonl"); then
    pass "Page Down while playing: the demonstration goes on; no menu in the trace after it"
  else
    fail "Page Down ended the demonstration: $(cat "$work/clicker.jsonl")"
  fi
}

# After a second of play, pauses; true when the title then says the run is in pass 2, and
# otherwise resumes.
paused_in_pass_2() {
  sleep 1
  xdotool key --window "$window" Pause
  await 100 title_has "Пауза на" || return 1
  title_has "проходу 2" && return 0
  xdotool key --window "$window" Pause
  await 100 title_lacks "Пауза на"
  return 1
}

# Another client destroys the window: the run ends as a closed window does.
check_window_closed_by_another_client() {
  launch --keys '\r20\r' --record "$work/closed.gif" --trace "$work/closed.jsonl"
  # The outputs are written aside and named at the end; the window's picture of the pass shows.
  await 100 xprop -id "$window" WM_STATE >/dev/null 2>&1 || abort "the window did not show"
  sleep 1  # into the pass
  xdotool windowclose "$window" 2>/dev/null
  await_end
  local leftovers
  leftovers=$(find "$work" -maxdepth 1 -name '.*' -type f | wc -l)
  if [[ $ended_status == 0 ]] && identify "$work/closed.gif" >/dev/null 2>&1 &&
    [[ $(tail -c 1 "$work/closed.jsonl" | od -An -c | tr -d ' ') == '\n' ]] &&
    ((leftovers == 0)) && ! grep -q "X Error" "$work/canal.err"; then
    pass "windowclose: status 0, a decodable GIF, a whole trace, no temporary file left"
  else
    fail "windowclose: status $ended_status, $leftovers hidden files, stderr: $(cat "$work/canal.err")"
  fi
}

# Started in the home folder, as the desktop's launcher starts it, Ctrl+S saves into the
# desktop's pictures folder, made for it, and the title names the folder.
check_pictures_go_to_the_pictures_folder() {
  mkdir -p "$work/home"
  HOME=$work/home XDG_CONFIG_HOME=$work/home/.config run_dir=$work/home launch --keys x
  # Until the first picture is shown there is nothing to save: press again until it is saved.
  for _ in $(seq 20); do
    xdotool key --window "$window" ctrl+s
    await 5 title_has "$work/home/Pictures/canal-" && break
  done
  if title_has "$work/home/Pictures/canal-" &&
    [[ $(find "$work/home/Pictures" -name 'canal-*.png' | wc -l) -ge 1 ]] &&
    [[ -z $(find "$work/home" -maxdepth 1 -name 'canal-*.png') ]]; then
    pass "started in the home folder: Ctrl+S saved into ~/Pictures, made for it, and said where"
  else
    fail "Ctrl+S from the home folder: title $(title); $(find "$work/home" -name 'canal-*')"
  fi
  kill -TERM "$canal_pid"
  await_end
}

shot() { import -window "$window" "$1" 2>/dev/null; }
same_picture() { [[ $(compare -metric AE "$1" "$2" null: 2>&1) == 0 ]]; }

# Takes shot $1 until two in a row are the same: the window is still.
still_shot() {
  shot "$1"
  for _ in $(seq 50); do
    sleep 0.2
    shot "$1.next.png"
    same_picture "$1" "$1.next.png" && return 0
    mv "$1.next.png" "$1"
  done
  return 1
}

# Paused in a pass, forty sizes back to back, with full screen and the band switched on the
# way, then the window's size before again: once still, it shows exactly what it showed.
check_no_stale_pieces_after_a_resize_storm() {
  # Paused at a known program time, so that the picture can be held against the headless one.
  "$canal" --headless --keys '\r20\r' --until 5000 --snapshot "5000:$work/ref_5000.png" \
    2>/dev/null
  [[ -s $work/ref_5000.png ]] || abort "the headless picture at 5000 ms was not written"
  launch --scale 1 --keys '\r20\r' --start-at 5000
  await 100 xprop -id "$window" WM_STATE >/dev/null 2>&1 || abort "the window did not show"
  xdotool windowmove --sync "$window" 0 0  # all of it on the screen, for the shots
  await 100 title_has "Пауза на 5,0 с" || abort "the run did not open paused at 5.0 s: $(title)"
  still_shot "$work/fresh.png" || abort "the paused window did not stand still"
  local size
  size=$(identify -format '%wx%h' "$work/fresh.png")
  RANDOM=26
  for i in $(seq 40); do
    xdotool windowsize "$window" $((300 + RANDOM % 1500)) $((250 + RANDOM % 800))
    ((i % 9 == 0)) && xdotool key --window "$window" F11
    ((i % 13 == 0)) && xdotool key --window "$window" F9
  done
  xdotool key --window "$window" F9  # shown again: pressed four times
  xdotool windowsize --sync "$window" "${size%x*}" "${size#*x}"
  xdotool windowmove --sync "$window" 0 0
  local settled=0
  for _ in $(seq 50); do
    shot "$work/storm.png"
    same_picture "$work/storm.png" "$work/fresh.png" && { settled=1; break; }
    sleep 0.2
  done
  convert "$work/storm.png" -crop 640x480+0+0 +repage "$work/storm_picture.png"
  if ((settled)) && same_picture "$work/storm_picture.png" "$work/ref_5000.png"; then
    pass "after 40 sizes, full screen and F9 on the way: the window as a new one of its size," \
      "its picture the headless one at 5000 ms"
  else
    [[ -n ${LECTURER_SHOTS:-} ]] && cp "$work/storm.png" "$work/fresh.png" "$work/canal.err" "$LECTURER_SHOTS"
    fail "after the resize storm the window differs from a new one in" \
      "$(compare -metric AE "$work/storm.png" "$work/fresh.png" null: 2>&1) pixels, its picture" \
      "from the headless one in" \
      "$(compare -metric AE "$work/storm_picture.png" "$work/ref_5000.png" null: 2>&1)"
  fi
  kill -TERM "$canal_pid"
  await_end
}

# The click that gives the window focus back from another window neither pauses nor resumes;
# the next click pauses. The wheel down steps on while paused, the wheel up back.
check_focus_click_and_wheel() {
  launch --keys '\r20\r'
  await 100 xprop -id "$window" WM_STATE >/dev/null 2>&1 || abort "the window did not show"
  xmessage -geometry 300x100+0+0 "another window" 2>/dev/null &
  local other_pid=$! other=
  for _ in $(seq 100); do
    other=$(xdotool search --class "^xmessage$" 2>/dev/null | head -n 1)
    [[ -n $other ]] && break
    sleep 0.1
  done
  [[ -n $other ]] || abort "xmessage did not open its window"
  xdotool windowactivate --sync "$other" 2>/dev/null
  xdotool mousemove --window "$window" 300 200 click 1
  if ! await 10 title_has "Пауза"; then
    pass "the click that gave the window focus did not pause it"
  else
    fail "the focusing click paused the demonstration: $(title)"
  fi
  sleep 0.3  # past the focusing click
  xdotool mousemove --window "$window" 300 200 click 1
  await 50 title_has "Пауза на" || fail "a click on the focused window did not pause: $(title)"
  local paused_at
  paused_at=$(title)
  xdotool click 5
  await 50 title_is_not "$paused_at" ||
    fail "the wheel down did not step on"
  xdotool click 4
  if await 50 title_is "$paused_at"; then
    pass "paused, the wheel down stepped on and the wheel up back: $(title | sed 's/^[^=]*= //')"
  else
    fail "the wheel up did not step back to $paused_at: $(title)"
  fi
  kill -TERM "$other_pid" 2>/dev/null
  kill -TERM "$canal_pid"
  await_end
}

start_desktop
check_no_stale_pieces_after_a_resize_storm  # without a window manager, X's exposures
start_window_manager
check_no_stale_pieces_after_a_resize_storm
check_pictures_go_to_the_pictures_folder
check_focus_click_and_wheel
check_clicker_goes_to_the_next_step
check_window_closed_by_another_client

if ((failures > 0)); then
  echo "FAIL: $failures check(s) failed"
  exit 1
fi
echo "PASS: the lecturer's window"
