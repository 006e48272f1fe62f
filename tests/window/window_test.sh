#!/usr/bin/env bash
# Drives the real window of canal on a virtual X display without a window manager (1600 x 1200),
# as a lecturer uses it:
#  - without a display: the program's graphics error, then one hint on stderr and nothing else;
#  - the window sleeps while the title screen blinks, and shows the menu exactly;
#  - Pause and a click on the picture freeze program time (a regulator that engages at 3200 ms
#    stays black while paused and engages on time after resuming), Space, Right and the wheel
#    step while paused, keys typed while paused reach the program only after resuming, and the
#    title says first where the paused run stands;
#  - --start-at opens paused on the headless frame of its time, and Left, Right, Page Up, Page
#    Down and Home go back and on to the headless frames of their times;
#  - PrintScreen writes one exact 4-bit PNG, named by the time and never over another file,
#    here or in --capture-dir, paused too, and the title names it for three seconds;
#  - the caption band below the picture says what the pass does, its text changing with the
#    step, and the pause and how to go on; --no-caption and F9 leave the letterbox black;
#  - --scale larger than the desktop is cut down with a note; a resized window is redrawn whole,
#    centred at the factor that fits, or sharp-bilinear where that leaves much unused;
#  - full screen (--fullscreen, F11 and Alt+Enter) covers the display, the picture centred at a
#    whole factor, the band under it with the pause mark, black around them;
#  - under a window manager (Openbox) that holds PrintScreen, Ctrl+S saves the picture and F11
#    switches full screen;
#  - on a 1024 x 768 projector in full screen the picture fills at least 90% of the height,
#    sharp-bilinear, the band under it; on 1920 x 1080 it is scale 2, the band in the letterbox;
#  - a run's trace (what the program narrates, and when) and recording equal the same run's
#    headless ones, and still do when the process is stopped for 3 s mid-pass, with every picture
#    shown all the same;
#  - a lost display (the window killed, the X server killed) finishes the GIF and the trace,
#    says so and ends with status 1; SIGTERM and SIGHUP end the program with status 0, its
#    outputs finished, a closed standard output too;
#  - a picture that cannot be saved is named in the title with the reason, the run goes on
#    and ends with status 1.
# Needs Xvfb, openbox, xdotool, xprop, xwininfo and ImageMagick (import, convert, compare,
# identify).
# WINDOW_TEST_SHOTS=DIR keeps the screenshots of the window, paused and full screen there.
# Usage: window_test.sh PATH-TO-CANAL
set -u

canal=$(realpath "${1:?usage: window_test.sh PATH-TO-CANAL}")
work=$(mktemp -d)
shots=${WINDOW_TEST_SHOTS:-}
canal_pid=
window=
failures=0
screen_w=1600 screen_h=1200
source "$(dirname "${BASH_SOURCE[0]}")/display.sh"

cleanup() {
  [[ -n $canal_pid ]] && kill -KILL "$canal_pid" 2>/dev/null
  [[ -n $openbox_pid ]] && kill -TERM "$openbox_pid" 2>/dev/null
  [[ -n $display_pid ]] && kill -TERM "$display_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

for tool in Xvfb openbox xdotool xprop xwininfo import convert compare identify; do
  type -P "$tool" >/dev/null || abort "$tool is not installed"
done

now_ms() { date +%s%3N; }

# Runs command "${@:2}" until it succeeds, for $1 seconds at most; false when it never did.
# The checks wait for what they look for (a title, a picture, a file) this way, not for a fixed
# time, so that a loaded machine only makes them slower.
await() {
  local deadline=$(($(now_ms) + $1 * 1000))
  shift
  until "$@"; do
    (($(now_ms) < deadline)) || return 1
    sleep 0.05
  done
}

# ---- pictures

# The pictures the window must show, from headless runs of the same program.
make_references() {
  "$canal" --headless --keys 'x' --snapshot "end:$work/ref_menu.png" 2>/dev/null
  "$canal" --headless --keys '\r\r' --snapshot "end:$work/ref_prompt.png" 2>/dev/null
  "$canal" --headless --keys '\r\r20' --snapshot "end:$work/ref_prompt_20.png" 2>/dev/null
  [[ -s $work/ref_menu.png && -s $work/ref_prompt.png && -s $work/ref_prompt_20.png ]] ||
    abort "headless reference pictures were not written"
}

shot() { import -window "${2:-$window}" "$1" 2>/dev/null; }

# The colour as RRGGBB of pixel (x, y) of picture $1.
pixel() {
  convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | grep -o '#[0-9A-Fa-f]\{6\}' |
    tr -d '#' | tr 'a-f' 'A-F'
}

# Prints how many pixels differ between two pictures of one size.
differing() { compare -metric AE "$1" "$2" null: 2>&1; }
same_picture() { [[ $(differing "$1" "$2") == 0 ]]; }

# The 640 x 480 picture that shot $1 shows at scale $2 from (left $3, top $4), into $5.
logical() {
  convert "$1" -crop "$((640 * $2))x$((480 * $2))+$3+$4" +repage -sample 640x480 "$5"
}

# True when everything of shot $1 outside the picture at scale $2, (left $3, top $4) is black;
# with a band height $5, outside the band under the picture too.
black_around() {
  black_outside "$1" "$3" "$4" "$((640 * $2))" "$((480 * $2))" "${5:-0}"
}

# True when everything of shot $1 outside the picture at ($2, $3), $4 x $5, and outside the band
# of height $6 under it (the shot's whole width), is black.
black_outside() {
  local bottom=$(($3 + $5))
  local draws=(-draw "rectangle $2,$3 $(($2 + $4 - 1)),$((bottom - 1))")
  (($6 > 0)) && draws+=(-draw "rectangle 0,$bottom 100000,$((bottom + $6 - 1))")
  [[ $(convert "$1" -fill black "${draws[@]}" -format '%[max]' info:) == 0 ]]
}

# The caption band of shot $1 from (0, $2), $3 high: its pixels of colour $4 (RRGGBB).
band_pixels() {
  convert "$1" -crop "10000x$3+0+$2" +repage -fill black +opaque "#$4" -fill white -opaque "#$4" \
    -format '%[fx:int(mean*w*h+0.5)]' info:
}

# Prints the number of colours in the part of shot $1 at ($2, $3), $4 x $5.
colours_in() { convert "$1" -crop "$4x$5+$2+$3" +repage -format '%k' info:; }

# Retakes shot $1 until its picture at scale $3 from ($4, $5) is reference $2, for 20 s at most.
await_picture() {
  await 20 shows_picture "$@"
}

# True when a shot taken now into $1 (of window $6, or the program's) shows reference $2 at
# scale $3 from ($4, $5).
shows_picture() {
  shot "$1" "${6:-$window}"
  logical "$1" "$3" "$4" "$5" "$1.logical.png"
  same_picture "$1.logical.png" "$2"
}

keep_shot() { [[ -n $shots ]] && mkdir -p "$shots" && cp "$1" "$shots/$2"; }

# True when the picture at scale 1 of a shot taken now into $1 differs from picture $2.
logical_differs() {
  shot "$1"
  logical "$1" 1 0 0 "$1.logical.png"
  ! same_picture "$1.logical.png" "$2"
}

# True when a shot taken now into $1 differs from picture $2.
shot_differs() {
  shot "$1"
  ! same_picture "$1" "$2"
}

# ---- the program

title() { xprop -id "$window" _NET_WM_NAME 2>/dev/null; }
title_has() { title | grep -qF -- "$1"; }
title_lacks() { ! title_has "$1"; }
title_matches() { title | grep -qE -- "$1"; }

# Starts canal in $work/run with the arguments given and waits for its window; with
# close_stdout=1 its standard output is closed, as cron and some service managers leave it.
# A start that the X server refused is tried again, three starts in all.
launch() {
  local attempt
  for attempt in 1 2 3; do
    start_canal "$@"
    await 30 window_shows_or_program_ended
    [[ -n $window ]] && return
    await_end
    display_refused_program "$work/canal.err" || break
    echo "  the X server refused start $attempt of canal $*: $(cat "$work/canal.err")"
  done
  abort "no window of class canal appeared for: canal $*"
}

start_canal() {
  mkdir -p "$work/run"
  # In a sanitizer build, leak checking is off for runs that start SDL: the desktop libraries
  # behind it (D-Bus) keep memory until the process ends. The locale names no language, so
  # that the title and the band are Ukrainian on any desktop (language_test.sh tests the rest).
  (cd "$work/run" && { [[ -z ${close_stdout:-} ]] || exec >&-; } &&
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    exec env -u SDL_VIDEODRIVER -u LC_ALL -u LC_MESSAGES LANG=C.UTF-8 CANAL_DISPLAY_STATS=1 \
    "$canal" "$@") >"$work/canal.out" \
    2>"$work/canal.err" &
  canal_pid=$!
  window=
}

# True once the running program has a window of class canal (in $window), or has ended. Looks
# more often than xdotool's --sync, which looks twice a second.
window_shows_or_program_ended() {
  window=$(xdotool search --pid "$canal_pid" --class '^canal$' 2>/dev/null | head -n 1)
  [[ -n $window ]] || program_ended
}

key() { xdotool key --window "$window" "$@"; }

# Ends the running program with SIGTERM; its exit status in $ended_status.
end_canal() {
  kill -TERM "$canal_pid" 2>/dev/null
  await_end
}

# Waits up to $1 s (default 20) for the program to end; its exit status in $ended_status (255
# if it hangs).
await_end() {
  ended_status=255
  await "${1:-20}" program_ended
  if kill -0 "$canal_pid" 2>/dev/null; then
    kill -KILL "$canal_pid"
    wait "$canal_pid" 2>/dev/null
  else
    wait "$canal_pid"
    ended_status=$?
  fi
  canal_pid=
}

program_ended() { ! kill -0 "$canal_pid" 2>/dev/null; }

# True when the window's geometry is $1 (WIDTHxHEIGHT+X+Y), or matches it as a pattern.
geometry_is() { [[ $(geometry) == $1 ]]; }

geometry() {
  xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h "+" x "+" y}'
}

# ---- the checks

# A display number that no X server on this machine has taken.
absent_display() {
  local number=97
  while [[ -e /tmp/.X$number-lock || -e /tmp/.X11-unix/X$number ]]; do number=$((number + 1)); done
  echo "$number"
}

# Without a display (none named, or one that is not there): the graphics start-up fails, the
# program's two texts are printed, the key they wait for is the end of standard input, and
# stderr holds the hint alone, without the complaints of the libraries SDL tries.
check_no_display() {
  local display status err
  for display in "" ":$(absent_display)"; do
    status=0
    env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR DISPLAY="$display" \
      ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" timeout 20 "$canal" </dev/null >"$work/nodisplay.out" 2>"$work/nodisplay.err" || status=$?
    err=$(cat "$work/nodisplay.err")
    if [[ $status -eq 1 ]] &&
      grep -q "^Graphics error:Graphics hardware not detected" "$work/nodisplay.out" &&
      grep -q "Press any key to halt:" "$work/nodisplay.out" &&
      [[ $err == "canal: no display for the window: set DISPLAY, or use --headless" ]]; then
      pass "without a display (DISPLAY='$display'): graphics error, status 1, one hint on stderr"
    else
      fail "without a display (DISPLAY='$display'): status $status, stdout:" \
        "$(head -c 300 "$work/nodisplay.out"), stderr: $err"
    fi
  done
}

# Starts Xvfb on a display number of its own choosing, its screen $1 x $2 (default 1600 x 1200);
# sets DISPLAY.
start_xvfb() {
  screen_w=${1:-1600} screen_h=${2:-1200}
  start_display "$screen_w" "$screen_h" "$work" ||
    abort "Xvfb did not start: $(cat "$work/xvfb.err")"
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

check_menu_shows() {
  if await_picture "$work/menu.png" "$work/ref_menu.png" 1 0 0; then
    pass "menu shown exactly as the headless run draws it"
    keep_shot "$work/menu.png" window-menu.png
  else
    fail "menu not shown: $(differing "$work/menu.png.logical.png" "$work/ref_menu.png") pixels differ"
  fi
}

# The pictures PrintScreen saved in directory $1, one a line.
saved_pictures() { find "$1" -maxdepth 1 -name 'canal-*.png' -newer "$work/ref_menu.png" | sort; }
# True once directory $1 holds a saved picture; a picture being written has a temporary name.
picture_saved() { [[ -n $(saved_pictures "$1") ]]; }

# The saved picture: the screen exactly, 640 x 480, 4-bit indexed.
check_saved_picture() {
  local file=$1 what=$2 expected=$3 format
  format=$(identify -format '%w %h %[png:IHDR.bit-depth-orig] %[png:IHDR.color-type-orig]' "$file")
  if [[ $format == "640 480 4 3" ]] && same_picture "$file" "$expected"; then
    pass "$what: $(basename "$file") is the screen, 640 x 480, 4-bit indexed"
  else
    fail "$what: $(basename "$file") is '$format' (want '640 480 4 3')," \
      "$(differing "$file" "$expected") pixels differ from the screen"
  fi
}

# PrintScreen in the menu: one picture in the current directory, named by the date and time,
# named in the title for three seconds.
check_print_screen() {
  local files name printed_ms named_ms
  key Print
  printed_ms=$(now_ms)
  await 20 picture_saved "$work/run"
  files=$(saved_pictures "$work/run")
  name=$(basename "$files")
  if [[ $(wc -l <<<"$files") -eq 1 && $name =~ ^canal-[0-9]{8}-[0-9]{6}\.png$ ]]; then
    pass "PrintScreen saved one picture here: $name"
  else
    fail "PrintScreen saved '$files' (want one canal-YYYYMMDD-HHMMSS.png)"
    return
  fi
  check_saved_picture "$files" "PrintScreen in the menu" "$work/ref_menu.png"
  if await 20 title_has "Збережено $name — canal"; then
    pass "the title names the saved picture first: $(title | sed 's/^[^=]*= //')"
  else
    fail "the title does not name the saved picture: $(title)"
  fi
  if await 20 title_lacks "$name"; then
    named_ms=$(($(now_ms) - printed_ms))
    if ((named_ms >= 2900)); then
      pass "the title named the picture for $named_ms ms, then no longer"
    else
      fail "the title named the picture for only $named_ms ms (want three seconds)"
    fi
  else
    fail "the title still names the picture after 10 s: $(title)"
  fi
  rm -f "$files"
}

# A picture never replaces a file: files already named for the coming seconds stay as they
# are, and the picture takes the next free number.
check_print_screen_keeps_files() {
  local second stamp files
  for second in 0 1 2 3 4 5; do
    stamp=$(date -d "@$(($(date +%s) + second))" +canal-%Y%m%d-%H%M%S)
    echo keep >"$work/run/$stamp.png"
    echo keep >"$work/run/$stamp-2.png"
  done
  touch -d '-1 hour' "$work"/run/canal-*.png
  key Print
  await 20 picture_saved "$work/run"
  files=$(saved_pictures "$work/run")
  if [[ $(wc -l <<<"$files") -eq 1 && $(basename "$files") =~ ^canal-[0-9]{8}-[0-9]{6}-3\.png$ ]] &&
    [[ $(cat "$work"/run/canal-*-[0-9][0-9][0-9][0-9][0-9][0-9].png "$work"/run/canal-*-2.png |
      sort -u) == keep ]]; then
    pass "PrintScreen beside taken names saved $(basename "$files") and left the others alone"
  else
    fail "PrintScreen beside taken names saved '$files'; the others:" \
      "$(ls "$work/run")"
  fi
  rm -f "$work"/run/canal-*.png
}

check_sigterm_ends_with_0() {
  end_canal
  if [[ $ended_status -eq 0 ]]; then
    pass "SIGTERM ended the program with status 0"
  else
    fail "SIGTERM ended the program with status $ended_status"
  fi
}

# The colour of regulator 2 (centre 455, 196) in a shot of a window at scale 1.
regulator_2() { pixel "$1" 455 196; }

# Pauses or resumes by $1: "key" (Pause) or "click" (a left click on the picture).
toggle_pause() {
  if [[ $1 == click ]]; then
    xdotool mousemove --window "$window" 320 240 click 1
  else
    key Pause
  fi
}

# Paused by $1 ("key" or "click") at about 0.8 s of a low-flow demonstration: regulator 2, which
# engages at 3200 ms of program time, stays black for 4 s of pause, the picture does not move, and
# it engages after resuming, no sooner than the program time left. The checks are in program
# time, so that a loaded machine, whose program falls behind the clock, passes them too: where
# the run stood is read from the title, and the program time at SIGTERM from the trace's end;
# from the pause to the end the program may have run no longer than the real time since
# resuming. A pause that lets program time run adds its 4 s there.
check_pause_freezes_program_time() {
  local how=$1 t_pause t_resume t_engaged t_end end_ms at_pause waited expected ran real colour
  mkdir -p "$work/pictures"
  launch --scale 1 --keys '\r20\r' --trace "$work/pause.trace" --capture-dir "$work/pictures"
  sleep 0.8
  toggle_pause "$how"
  t_pause=$(now_ms)
  await 20 title_has "Пауза"
  shot "$work/paused_a.png"
  if title | grep -qE '= "Пауза на [0-9]+,[0-9] с проходу 1 — canal'; then
    pass "paused by $how: the title says first where the run stands: $(title | sed 's/^[^=]*= //')"
  else
    fail "paused by $how: the title does not say paused first: $(title)"
  fi
  at_pause=$(title | sed -n 's/.*Пауза на \([0-9]*\),\([0-9]\) с.*/\1\2/p')
  [[ -n $at_pause ]] && at_pause=$((10#$at_pause * 100))
  # The band under the picture: the caption in white, the pause and how to go on in yellow.
  if (($(band_pixels "$work/paused_a.png" 480 40 FFFFFF) > 200 &&
    $(band_pixels "$work/paused_a.png" 480 56 FFFF55) > 200)); then
    pass "paused by $how: the band under the picture says what it shows and how to go on"
    keep_shot "$work/paused_a.png" "window-paused-band-$how.png"
  else
    fail "paused by $how: the band has $(band_pixels "$work/paused_a.png" 480 40 FFFFFF) white" \
      "and $(band_pixels "$work/paused_a.png" 480 56 FFFF55) yellow pixels"
  fi
  if title | grep -qF "canal — Канал: регулювання рівня води"; then
    pass "_NET_WM_NAME holds the Ukrainian title"
  else
    fail "_NET_WM_NAME is not the Ukrainian title: $(title)"
  fi
  sleep 3.7
  shot "$work/paused_b.png"
  keep_shot "$work/paused_b.png" window-paused.png
  title >"$work/paused.title"
  colour=$(regulator_2 "$work/paused_b.png")
  if [[ $colour == 000000 ]] && same_picture "$work/paused_a.png" "$work/paused_b.png"; then
    pass "paused for 4 s: regulator 2 still black, the picture unchanged"
  else
    fail "paused for 4 s: regulator 2 is $colour (want 000000)," \
      "$(differing "$work/paused_a.png" "$work/paused_b.png") pixels moved"
  fi
  [[ $how == key ]] && check_print_screen_while_paused
  t_resume=$(now_ms)
  toggle_pause "$how"
  t_engaged=
  await 30 regulator_2_engaged "$work/resumed.png" && t_engaged=$(now_ms)
  t_end=$(now_ms)
  end_canal
  [[ -n $t_engaged ]] || {
    fail "regulator 2 did not engage within $((t_end - t_resume)) ms after resuming"
    return
  }
  end_ms=$(grep -o '"ms":[0-9]*,"event":"end"' "$work/pause.trace" | grep -o '[0-9]\+' | head -n 1)
  waited=$((t_engaged - t_resume))
  expected=$((3200 - ${at_pause:-0}))
  ran=$((${end_ms:-0} - ${at_pause:-0}))
  real=$((t_end - t_resume))
  echo "  paused at $at_pause ms of program time for $((t_resume - t_pause)) ms; regulator 2" \
    "engaged $waited ms after resuming (no sooner than $expected ms); from the pause to the" \
    "end the program ran $ran ms in $real ms since resuming"
  if [[ -n $at_pause && -n $end_ms ]] && ((at_pause >= 300 && at_pause <= 2500)) &&
    ((waited >= expected - 250 && ran <= real + 300)); then
    pass "paused by $how: regulator 2 engaged $waited ms after resuming: program time stood still"
  else
    fail "paused by $how at $at_pause ms: regulator 2 engaged $waited ms after resuming (want" \
      "$expected at least), the program ran $ran ms in the $real ms since resuming"
  fi
}

# True when regulator 2 is engaged (red) in a shot taken now into $1.
regulator_2_engaged() {
  shot "$1"
  [[ $(regulator_2 "$1") == FF5555 ]]
}

# PrintScreen while paused, with --capture-dir: the picture goes there, and it is the screen.
check_print_screen_while_paused() {
  local files
  key Print
  await 20 picture_saved "$work/pictures"
  files=$(saved_pictures "$work/pictures")
  if [[ $(wc -l <<<"$files") -eq 1 && -n $files && -z $(saved_pictures "$work/run") ]]; then
    pass "PrintScreen while paused saved one picture in --capture-dir"
    logical "$work/paused_b.png" 1 0 0 "$work/paused_b.picture.png"  # without the band
    check_saved_picture "$files" "PrintScreen while paused" "$work/paused_b.picture.png"
  else
    fail "PrintScreen while paused saved '$files' in --capture-dir," \
      "'$(saved_pictures "$work/run")' here"
  fi
}

# While paused, Space and Right each step on to the next change of the picture and the run stays
# paused.
check_steps_while_paused() {
  local step
  launch --scale 1 --keys '\r20\r'
  sleep 1.5
  key Pause
  await 20 title_has "Пауза"
  shot "$work/step_0.png"
  for step in space Right wheel; do
    if [[ $step == wheel ]]; then
      xdotool mousemove --window "$window" 320 240 click 5
    else
      key "$step"
    fi
    await 20 shot_differs "$work/step_a.png" "$work/step_0.png"
    sleep 0.8  # and then nothing moves
    shot "$work/step_b.png"
    if ! same_picture "$work/step_0.png" "$work/step_a.png" &&
      same_picture "$work/step_a.png" "$work/step_b.png" && title | grep -qF "Пауза"; then
      pass "while paused, $step stepped to a new picture ($(differing "$work/step_0.png" \
        "$work/step_a.png") pixels changed) and the run stayed paused"
    else
      fail "while paused, $step: $(differing "$work/step_0.png" "$work/step_a.png") pixels" \
        "changed, then $(differing "$work/step_a.png" "$work/step_b.png"); title: $(title)"
    fi
    cp "$work/step_b.png" "$work/step_0.png"
  done
  end_canal
}

# --start-at opens the window paused on the headless frame of its time; while paused, Left
# steps back and Right on again, Page Down and Page Up go to the next and previous regulation
# step, Home to the start of the pass; each lands on the headless frame of that time, in the
# window and in PrintScreen's picture. A high-flow pass: regulator 1 engages at 2200 ms, the
# middle reach drops from 4700, the pass begins at 0.
check_going_back() {
  local ms moves files
  for ms in 0 2200 4700; do
    "$canal" --headless --keys '\r28\r' --snapshot "$ms:$work/ref_high_$ms.png" --until 5000 \
      2>/dev/null
  done
  mkdir -p "$work/back_pictures"
  launch --scale 1 --keys '\r28\r' --start-at 2200 --capture-dir "$work/back_pictures"
  if await_picture "$work/back.png" "$work/ref_high_2200.png" 1 0 0 &&
    title | grep -qF "Пауза на 2,2 с проходу 1"; then
    pass "--start-at 2200 opened paused on the headless frame: $(title | sed 's/^[^=]*= //')"
  else
    fail "--start-at 2200: $(differing "$work/back.png.logical.png" "$work/ref_high_2200.png")" \
      "pixels differ from the headless frame; title: $(title)"
  fi
  key Print
  await 20 picture_saved "$work/back_pictures"
  files=$(saved_pictures "$work/back_pictures")
  [[ -n $files ]] && check_saved_picture "$(head -n 1 <<<"$files")" \
    "PrintScreen after --start-at" "$work/ref_high_2200.png"
  key Left
  if await 20 logical_differs "$work/back_left.png" "$work/ref_high_2200.png"; then
    pass "Left stepped back to the frame before"
  else
    fail "Left left the picture as it was"
  fi
  for moves in "Right 2200" "Next 4700" "Prior 2200" "Home 0"; do
    key "${moves% *}"
    if await_picture "$work/back_move.png" "$work/ref_high_${moves#* }.png" 1 0 0; then
      pass "${moves% *} while paused landed on the headless frame at ${moves#* } ms"
    else
      fail "${moves% *} while paused: $(differing "$work/back_move.png.logical.png" \
        "$work/ref_high_${moves#* }.png") pixels differ from the headless frame at ${moves#* } ms"
    fi
  done
  keep_shot "$work/back_move.png" window-home.png
  end_canal
}

# At the flow prompt: keys typed while paused show only after resuming, and the program never
# sees Pause, Space or Right pressed while paused: the line then holds "20" and nothing else.
check_keys_wait_for_resume() {
  launch --scale 1 --keys '\r\r'
  if ! await_picture "$work/prompt.png" "$work/ref_prompt.png" 1 0 0; then
    fail "the flow prompt did not show"
    end_canal
    return
  fi
  key Pause
  key 2 space 0 Right
  sleep 0.6
  shot "$work/prompt_paused.png"
  logical "$work/prompt_paused.png" 1 0 0 "$work/prompt_paused.picture.png"  # without the band
  if same_picture "$work/prompt_paused.picture.png" "$work/ref_prompt.png"; then
    pass "keys typed while paused do not reach the program"
  else
    fail "keys typed while paused reached the program:" \
      "$(differing "$work/prompt_paused.picture.png" "$work/ref_prompt.png") pixels changed"
  fi
  key Pause
  if await_picture "$work/prompt_resumed.png" "$work/ref_prompt_20.png" 1 0 0; then
    pass "after resuming the program read exactly '20': the Pause and step keys never reached it"
  else
    fail "after resuming the prompt is not '20':" \
      "$(differing "$work/prompt_resumed.png.logical.png" "$work/ref_prompt_20.png") pixels differ"
  fi
  end_canal
}

# --scale 16 on a 1600 x 1200 desktop opens at scale 2 with a note; resizing redraws the picture
# whole at the factor that fits (--filter nearest), centred, black around it.
check_scale_and_resize() {
  local size scale left top
  launch --scale 16 --no-caption --filter nearest
  if [[ $(geometry) == 1280x960+* ]] &&
    grep -qx "canal: --scale 16 does not fit the desktop; using 2" "$work/canal.err"; then
    pass "--scale 16 opened 1280 x 960 with the note: $(cat "$work/canal.err")"
  else
    fail "--scale 16 opened $(geometry); stderr: $(cat "$work/canal.err")"
  fi
  key x
  for size in "1000 700 1 180 110" "1500 1100 2 110 70" "700 500 1 30 10"; do
    read -r -a size <<<"$size"
    scale=${size[2]} left=${size[3]} top=${size[4]}
    xdotool windowsize --sync "$window" "${size[0]}" "${size[1]}"
    if await_picture "$work/resized.png" "$work/ref_menu.png" "$scale" "$left" "$top" &&
      black_around "$work/resized.png" "$scale" "$left" "$top"; then
      pass "resized to ${size[0]} x ${size[1]}: the menu whole at scale $scale from ($left, $top)"
    else
      fail "resized to ${size[0]} x ${size[1]}: not the menu at scale $scale from ($left, $top)"
    fi
  done
  end_canal
}

# How far shot $1's picture at ($2, $3), $4 x $5, brought back to 640 x 480, is from reference $6:
# the peak signal-to-noise ratio in dB (inf when equal).
likeness() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -resize '640x480!' "$1.back.png"
  compare -metric PSNR "$1.back.png" "$6" null: 2>&1 | cut -d' ' -f1
}

# True when shot $1 holds the menu sharp-bilinear at ($2, $3), $4 x $5, the band $6 high under
# it, black around: blended colours at the edges, and close to the menu brought back to size.
sharp_menu_at() {
  local psnr
  psnr=$(likeness "$1" "$2" "$3" "$4" "$5" "$work/ref_menu.png")
  echo "  sharp-bilinear $4 x $5 at ($2, $3): $(colours_in "$1" "$2" "$3" "$4" "$5") colours," \
    "$psnr dB from the menu"
  black_outside "$1" "$2" "$3" "$4" "$5" "$6" && (($(colours_in "$1" "$2" "$3" "$4" "$5") > 16)) &&
    awk -v p="$psnr" 'BEGIN { exit !(p == "inf" || p > 20) }'
}

# True when a shot of window $2 taken now into $1 holds the menu sharp-bilinear at ($3, $4),
# $5 x $6, and the band's caption in the $7 lines under it.
shows_sharp_menu() {
  shot "$1" "$([[ $2 == window ]] && echo "$window" || echo "$2")"
  sharp_menu_at "$1" "$3" "$4" "$5" "$6" "$7" >/dev/null &&
    (($(band_pixels "$1" $(($4 + $6)) "$7" FFFFFF) > 100))
}

# With the band, the window is the picture and the band; resized to 1300 x 720 (scale 1 would
# leave more than a quarter of the height unused) the picture is as large as fits, sharp-bilinear,
# the band under it.
check_band_and_sharp_resize() {
  launch --scale 1 --keys x
  if [[ $(geometry) == 640x520+* ]]; then
    pass "with the band the window is 640 x 520: the picture at scale 1 and the band under it"
  else
    fail "with the band the window is $(geometry), not 640 x 520"
  fi
  xdotool windowsize --sync "$window" 1300 720
  if await 20 shows_sharp_menu "$work/sharp.png" window 207 0 885 664 56; then
    pass "resized to 1300 x 720: the menu sharp-bilinear 885 x 664, the band under it"
    keep_shot "$work/sharp.png" window-1300x720-sharp.png
  else
    fail "resized to 1300 x 720: not the menu sharp-bilinear at 885 x 664 from (207, 0)"
  fi
  end_canal
}

# True when the band (640 x 40 from (0, 480)) of a shot taken now into $1 differs from $2.
band_changed() {
  shot "$1"
  convert "$1" -crop 640x40+0+480 +repage "$1.crop.png"
  ! same_picture "$1.crop.png" "$2"
}

# True when a shot taken now into $1 has everything black outside the picture at scale $2 from
# ($3, $4).
shot_black_around() {
  shot "$1"
  black_around "$@"
}

# True when a shot of window $2 ("root" or "window") taken now into $1 holds more than $6
# pixels of colour $5 in the band from line $3, $4 high.
band_shows() {
  shot "$1" "$([[ $2 == window ]] && echo "$window" || echo "$2")"
  (($(band_pixels "$1" "$3" "$4" "$5") > $6))
}

# The band says what the running step does, so its text changes as the pass goes on; F9 hides it
# (the picture centred in the window, black around it) and shows it again.
check_band_follows_the_pass() {
  launch --scale 1 --keys '\r20\r'
  sleep 1
  shot "$work/band_a.png"
  convert "$work/band_a.png" -crop 640x40+0+480 +repage "$work/band_a.crop.png"
  if await 20 band_changed "$work/band_b.png" "$work/band_a.crop.png" &&
    (($(band_pixels "$work/band_b.png" 480 40 FFFFFF) > 200)); then
    pass "the band's caption changed with the step of the pass"
    keep_shot "$work/band_b.png" window-band.png
  else
    fail "the band's caption did not change with the step"
  fi
  key F9
  if await 20 shot_black_around "$work/no_band.png" 1 0 20; then
    pass "F9 hid the band: the picture centred in the window, black around it"
  else
    fail "F9 did not hide the band"
  fi
  key F9
  if await 20 band_shows "$work/band_again.png" window 480 40 FFFFFF 200; then
    pass "F9 again showed the band"
  else
    fail "F9 again did not show the band"
  fi
  end_canal
}

# Full screen on a display without a window manager: the window covers the display and the
# picture stands at scale 2 in its middle, the band under it, black around them; paused, the
# band says so; Alt+Enter goes back to the window, F11 to full screen again.
check_fullscreen() {
  launch --fullscreen
  key x
  check_fullscreen_picture "--fullscreen" full-screen.png
  key Pause
  if await 20 band_shows "$work/root_paused.png" root 1040 80 FFFF55 500; then
    pass "paused in full screen: the band under the picture shows the pause mark"
    keep_shot "$work/root_paused.png" full-screen-paused.png
  else
    fail "paused in full screen: no pause mark in the band"
  fi
  key Pause
  key alt+Return
  if await 20 geometry_is "1280x1040+160+80" &&
    await_picture "$work/windowed.png" "$work/ref_menu.png" 2 0 0; then
    pass "Alt+Enter: back in a 1280 x 1040 window, the menu at scale 2, the band under it"
  else
    fail "Alt+Enter: the window is $(geometry), not the menu at scale 2 in 1280x1040+160+80"
  fi
  key F11
  check_fullscreen_picture "F11"
  end_canal
}

check_fullscreen_picture() {
  local root=$work/root.png
  if await 20 geometry_is "${screen_w}x${screen_h}+0+0" &&
    await_picture "$root" "$work/ref_menu.png" 2 160 80 root &&
    black_around "$root" 2 160 80 80; then
    pass "$1: the window covers the display, the menu at scale 2 from (160, 80), the band" \
      "under it, black around"
    [[ -n ${2:-} ]] && keep_shot "$root" "$2"
  else
    fail "$1: window $(geometry) (want ${screen_w}x${screen_h}+0+0);" \
      "$(differing "$root.logical.png" "$work/ref_menu.png") pixels differ from the menu"
  fi
}


# Under Openbox with PrintScreen bound to a tool of its own, as a stock desktop has it: the
# program never gets PrintScreen, Ctrl+S saves the picture all the same, and F11 asks the window
# manager for full screen and back.
check_under_a_window_manager() {
  local files
  cat >"$work/openbox.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <keyboard>
    <keybind key="Print"><action name="Execute"><command>true</command></action></keybind>
  </keyboard>
</openbox_config>
XML
  start_openbox "$work" --config-file "$work/openbox.xml" ||
    abort "Openbox did not start: $(cat "$work/openbox.log")"
  launch --scale 1 --keys x
  await_picture "$work/wm.png" "$work/ref_menu.png" 1 0 0 || fail "under Openbox: no menu shown"
  touch "$work/ref_menu.png"
  # The window takes its keys in order: once Ctrl+S has saved its picture, a PrintScreen that
  # reached the program would have saved one before it.
  key Print
  key ctrl+s
  await 20 picture_saved "$work/run"
  files=$(saved_pictures "$work/run")
  if [[ $(wc -l <<<"$files") -gt 1 ]]; then
    fail "under Openbox: PrintScreen reached the program; the window manager does not hold it"
  fi
  if [[ $(wc -l <<<"$files") -eq 1 && -n $files ]]; then
    pass "under Openbox holding PrintScreen, Ctrl+S saved $(basename "$files")"
    check_saved_picture "$files" "Ctrl+S under Openbox" "$work/ref_menu.png"
  else
    fail "under Openbox holding PrintScreen, Ctrl+S saved '$files'"
  fi
  rm -f "$work"/run/canal-*.png
  key F11
  if await 20 geometry_is "${screen_w}x${screen_h}+0+0"; then
    pass "under Openbox, F11 took the window full screen"
  else
    fail "under Openbox, F11: the window is $(geometry)"
  fi
  key F11
  if await 20 geometry_is '640x520+*'; then
    pass "under Openbox, F11 again brought the window back to 640 x 520"
  else
    fail "under Openbox, F11 again: the window is $(geometry)"
  fi
  end_canal
  end_process "$openbox_pid"
  openbox_pid=
}

# Full screen on a projector of 1024 x 768: the whole scale 1 would leave 37% of the height
# unused, so the picture fills 708 of the 768 lines (92%), sharp-bilinear, the band under it in
# letters of the picture's scale;
# Ctrl+S still saves the 640 x 480 screen. On 1920 x 1080 the picture is scale 2 nearest-pixel,
# exactly, the band in the letterbox under it.
check_projector_and_full_hd() {
  local files
  start_xvfb 1024 768
  launch --fullscreen --keys x
  if await 20 shows_sharp_menu "$work/projector.png" root 40 0 944 708 60 &&
    [[ $(geometry) == "1024x768+0+0" ]]; then
    sharp_menu_at "$work/projector.png" 40 0 944 708 60
    pass "1024 x 768 full screen: the menu sharp-bilinear 944 x 708 (92% of the height)," \
      "the band under it"
    keep_shot "$work/projector.png" full-screen-1024x768.png
  else
    fail "1024 x 768 full screen: window $(geometry), not the menu sharp-bilinear at 944 x 708"
  fi
  touch "$work/ref_menu.png"
  key ctrl+s
  await 20 picture_saved "$work/run"
  files=$(saved_pictures "$work/run")
  [[ -n $files ]] && check_saved_picture "$files" "Ctrl+S at 1024 x 768" "$work/ref_menu.png" ||
    fail "Ctrl+S at 1024 x 768 saved nothing"
  rm -f "$work"/run/canal-*.png
  end_canal
  end_process "$display_pid"
  start_xvfb 1920 1080
  launch --fullscreen --keys x
  if await_picture "$work/full_hd.png" "$work/ref_menu.png" 2 320 20 root &&
    black_around "$work/full_hd.png" 2 320 20 80 &&
    (($(colours_in "$work/full_hd.png" 320 20 1280 960) <= 16)) &&
    (($(band_pixels "$work/full_hd.png" 980 80 FFFFFF) > 200)); then
    pass "1920 x 1080 full screen: the menu at scale 2 nearest-pixel from (320, 20), the band" \
      "in the letterbox under it"
    keep_shot "$work/full_hd.png" full-screen-1920x1080.png
  else
    fail "1920 x 1080 full screen: not the menu at scale 2 from (320, 20) with the band under it"
  fi
  end_canal
}

# A lost display ends the run with status 1 and "canal: lost the display", having finished the
# GIF (it reads back whole, many frames, ends with the trailer) and the trace (its end line).
# $1 says how the display goes: "window" (xdotool windowkill) or "server" (Xvfb killed).
check_lost_display() {
  local how=$1 gif=$work/lost-$1.gif trace=$work/lost-$1.trace frames
  launch --scale 1 --keys '\r20\r' --record "$gif" --trace "$trace"
  sleep 2
  if [[ $how == window ]]; then
    xdotool windowkill "$window"
  else
    kill -KILL "$display_pid"
    wait "$display_pid" 2>/dev/null
    display_pid=
  fi
  await_end
  frames=$(identify "$gif" 2>"$work/identify.err" | wc -l)
  if [[ $ended_status -eq 1 ]] && grep -qx "canal: lost the display" "$work/canal.err" &&
    [[ $frames -gt 10 && ! -s $work/identify.err ]] &&
    [[ $(tail -c 1 "$gif" | od -An -tx1 | tr -d ' ') == 3b ]] &&
    tail -n 1 "$trace" | grep -q '"event":"end","status":1'; then
    pass "lost display ($how): status 1, said so, the GIF whole ($frames frames), the trace ended"
  else
    fail "lost display ($how): status $ended_status, stderr '$(cat "$work/canal.err")'," \
      "GIF $frames frames ($(head -c 200 "$work/identify.err")), trace end '$(tail -n 1 "$trace")'"
  fi
}

# The recording $1.gif and the trace $1.json (unless $2 is "no-trace") of the run a signal
# ended: whole, and no temporary file left.
check_outputs_finished() {
  local name=$1 frames leftovers
  frames=$(identify "$work/$name.gif" 2>/dev/null | wc -l)
  leftovers=$(find "$work" "$work/run" -maxdepth 1 -name ".$name.*" | wc -l)
  if ((frames > 1)) && [[ $(tail -c 1 "$work/$name.gif" | od -An -tx1 | tr -d ' ') == 3b ]] &&
    { [[ ${2:-} == no-trace ]] || grep -q '"event":"end","status":0}' "$work/$name.json"; } &&
    ((leftovers == 0)); then
    pass "recording of $frames frames and trace finished"
  else
    fail "outputs not finished: $frames frames, $leftovers temporary files, trace: $(tail -c 200 "$work/$name.json")"
  fi
}

# SIGHUP (a closed terminal) ends the program as SIGTERM does, its outputs finished; so does
# SIGTERM with the standard output closed and the trace sent there.
check_sighup_and_closed_stdout() {
  launch --scale 1 --record "$work/hangup.gif" --trace "$work/hangup.json"
  key x
  await_picture "$work/hangup.png" "$work/ref_menu.png" 1 0 0 || fail "SIGHUP: no menu shown"
  kill -HUP "$canal_pid"
  await_end
  if [[ $ended_status -eq 0 ]]; then
    pass "SIGHUP ended the program with status 0"
  else
    fail "SIGHUP ended the program with status $ended_status"
  fi
  check_outputs_finished hangup
  close_stdout=1 launch --scale 1 --record "$work/closed.gif" --trace -
  key x
  await_picture "$work/closed.png" "$work/ref_menu.png" 1 0 0 || fail "closed stdout: no menu shown"
  end_canal
  if [[ $ended_status -eq 0 ]]; then
    pass "with the standard output closed, SIGTERM ended the program with status 0"
  else
    fail "with the standard output closed, SIGTERM ended the program with status $ended_status"
  fi
  check_outputs_finished closed no-trace
}

# PrintScreen into a --capture-dir that has gone since the start: the title names the picture
# and why it was not saved, the run goes on, and it ends with status 1.
check_failed_print_screen() {
  mkdir "$work/gone"
  launch --scale 1 --capture-dir "$work/gone"
  rmdir "$work/gone"
  key x
  await_picture "$work/menu_gone.png" "$work/ref_menu.png" 1 0 0 || fail "the menu did not show"
  key Print
  await 20 title_has "Не збережено"
  if title | grep -qE "= \"Не збережено $work/gone/canal-[0-9]{8}-[0-9]{6}\.png: No such file or directory — "; then
    pass "the title names the picture not saved and why: $(title | sed 's/^[^=]*= //')"
  else
    fail "the title does not say the picture was not saved: $(title)"
  fi
  key Return
  if await_picture "$work/prompt_gone.png" "$work/ref_prompt.png" 1 0 0; then
    pass "after the failed picture the run went on to the flow prompt"
  else
    fail "after the failed picture the run did not go on to the flow prompt"
  fi
  end_canal
  if [[ $ended_status -eq 1 ]] && grep -q "cannot save a picture in $work/gone" "$work/canal.err"; then
    pass "a run with a picture not saved ends with status 1 and says why on stderr"
  else
    fail "a run with a picture not saved ended with status $ended_status: $(cat "$work/canal.err")"
  fi
}

# A high-flow pass in the window, ended by its script's Esc, narrates the same events at the
# same program times as the same script headless, and records the same GIF: program time in the
# window is the time each wait was for, not when the window woke. A stall of the window's process
# (3 s of SIGSTOP mid-pass) is no program time: the run goes on from where it stood, and shows
# every picture it shows without one.
high_pass_keys='\r28\r{wait 100}x{at 11000}\e'

# Runs the high-flow pass in the window, stopped for 3 s after 4 s when $2 is "stall"; its trace,
# recording and stderr are $work/$1.trace, .gif and .err.
window_high_pass() {
  launch --scale 1 --keys "$high_pass_keys" --trace "$work/$1.trace" --record "$work/$1.gif"
  if [[ ${2:-} == stall ]]; then
    sleep 4
    kill -STOP "$canal_pid"
    sleep 3
    kill -CONT "$canal_pid"
  fi
  await_end 60
  cp "$work/canal.err" "$work/$1.err"
}

# The pictures that the window pushed to the display, from CANAL_DISPLAY_STATS in $1.
pictures_pushed() { sed -n 's/^canal: pushed \([0-9]*\) pictures .*/\1/p' "$1"; }

check_trace_matches_headless() {
  "$canal" --headless --keys "$high_pass_keys" --trace "$work/headless.trace" \
    --record "$work/headless.gif" 2>/dev/null
  window_high_pass live
  if [[ $ended_status -eq 0 ]] && cmp -s "$work/live.trace" "$work/headless.trace" &&
    cmp -s "$work/live.gif" "$work/headless.gif"; then
    pass "the window's trace and recording equal the headless ones" \
      "($(wc -l <"$work/live.trace") events)"
  else
    fail "the window's trace (status $ended_status) or recording differs from the headless one:"
    diff "$work/live.trace" "$work/headless.trace" | head -20
  fi
  window_high_pass stalled stall
  local shown stalled_shown
  shown=$(pictures_pushed "$work/live.err")
  stalled_shown=$(pictures_pushed "$work/stalled.err")
  if [[ $ended_status -eq 0 ]] && cmp -s "$work/stalled.trace" "$work/headless.trace" &&
    cmp -s "$work/stalled.gif" "$work/headless.gif" && [[ -n $shown && $stalled_shown == "$shown" ]]; then
    pass "stopped for 3 s mid-pass, the window went on where it stood: the headless trace and" \
      "recording, all $shown pictures shown"
  else
    fail "stopped for 3 s mid-pass (status $ended_status): $stalled_shown pictures shown" \
      "against $shown, trace and recording against headless:"
    diff "$work/stalled.trace" "$work/headless.trace" | head -20
    cmp "$work/stalled.gif" "$work/headless.gif"
  fi
}

check_no_display
make_references
start_xvfb
launch --scale 1 --record "$work/window.gif" --trace "$work/window.json"
check_sleeps_while_animating
key x
check_menu_shows
check_print_screen
check_print_screen_keeps_files
check_sigterm_ends_with_0
check_outputs_finished window
check_sighup_and_closed_stdout
check_failed_print_screen
check_trace_matches_headless
check_pause_freezes_program_time key
check_pause_freezes_program_time click
check_steps_while_paused
check_going_back
check_keys_wait_for_resume
check_scale_and_resize
check_band_and_sharp_resize
check_band_follows_the_pass
check_fullscreen
check_under_a_window_manager
check_lost_display window
check_lost_display server
check_projector_and_full_hd

if ((failures > 0)); then
  echo "FAIL: $failures check(s) failed"
  exit 1
fi
echo "PASS: window test"
