#!/usr/bin/env bash
# Drives the window of a comparison (canal --compare) on virtual X displays without a window
# manager, at 1920 x 1080 and 1024 x 768:
#  - at 1920 x 1080 three pictures stand side by side at scale 1, each with its band; opened at
#    random moments of the first 30 s (--start-at), paused after playing, and after a step, the
#    title names the moment and the pictures are, pixel for pixel, the headless comparison's
#    snapshot of that moment;
#  - Page Down, Page Up, Left and Home go to moments whose headless pictures the window shows;
#  - Ctrl+S saves the whole comparison as one picture (1920 x 480) equal to that snapshot;
#  - Esc ends the comparison with status 0, and so does closing the window;
#  - opened some passes in, ←, Page Up and Home go back from each run's checkpoints to the
#    headless pictures, the whole window as one opened at that moment, a step back to where the
#    frame before began;
#  - at 1024 x 768 three stand two above one, two side by side, sharp-bilinear, each close to
#    its headless picture brought to its size and closer to it than to another moment's, and
#    Ctrl+S saves exactly the headless comparison of the moment.
# Needs Xvfb, xdpyinfo, xdotool, xprop, xwininfo and ImageMagick (import, convert, compare).
# COMPARE_TEST_SHOTS=DIR keeps the screenshots there.
# Usage: compare_test.sh PATH-TO-CANAL
set -u

canal=$(realpath "${1:?usage: compare_test.sh PATH-TO-CANAL}")
work=$(mktemp -d)
shots=${COMPARE_TEST_SHOTS:-}
canal_pid=
window=
failures=0
source "$(dirname "${BASH_SOURCE[0]}")/display.sh"

cleanup() {
  [[ -n $canal_pid ]] && kill -KILL "$canal_pid" 2>/dev/null
  [[ -n $display_pid ]] && kill -TERM "$display_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

for tool in Xvfb xdpyinfo xdotool xprop xwininfo import convert compare; do
  type -P "$tool" >/dev/null || abort "$tool is not installed"
done

keep_shot() { [[ -n $shots ]] && mkdir -p "$shots" && cp "$1" "$shots/$2"; }

# Starts Xvfb, its screen $1 x $2, in place of the one before; sets DISPLAY.
start_xvfb() {
  if [[ -n $display_pid ]]; then
    end_process "$display_pid"
    display_pid=
  fi
  start_display "$1" "$2" "$work" || abort "Xvfb did not start: $(cat "$work/xvfb.err")"
}

# Starts canal with the arguments given, in English, and waits for its window.
launch() {
  start_program "$work/run" env -u SDL_VIDEODRIVER -u LC_ALL -u LC_MESSAGES LANG=C.UTF-8 \
    "$canal" --lang en "$@" || abort "no window of class canal appeared for: canal $*"
}

key() { xdotool key --window "$window" "$@"; }
# Esc ends the program: the key's release may find the window gone.
key_escape() { xdotool key --window "$window" Escape 2>/dev/null; }
title() { xprop -id "$window" _NET_WM_NAME 2>/dev/null; }
title_has() { title | grep -qF -- "$1"; }

# The program time the title says the comparison is paused at, in ms; nothing while it plays.
paused_ms() {
  title | sed -n 's/.*Paused at \([0-9.]*\) s.*/\1/p' | awk 'NF { printf "%d\n", $1 * 1000 + 0.5 }'
}
is_paused() { [[ -n $(paused_ms) ]]; }
is_playing() { title_has "Compare Q = " && ! is_paused; }

# Waits up to 10 s for the program to end; its exit status in $ended_status (255 if it hangs).
await_end() {
  ended_status=255
  for _ in $(seq 200); do
    kill -0 "$canal_pid" 2>/dev/null || break
    sleep 0.05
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

# The headless comparison's picture at program time $2 of the Q list $1, into $3.
reference() {
  "$canal" --headless --compare "$1" --until "$2" --snapshot "$2:$3" 2>/dev/null
  [[ -s $3 ]] || abort "no headless snapshot of --compare $1 at $2 ms"
}

differing() { compare -metric AE "$1" "$2" null: 2>&1; }

# Cuts the pictures at scale 1 from (left $3 + 640 i, top $4) of shot $1 into one picture $2.
side_by_side() {
  local count=$5 crops=() i
  for ((i = 0; i < count; i++)); do
    crops+=("(" "$1" -crop "640x480+$(($3 + 640 * i))+$4" +repage ")")
  done
  convert "${crops[@]}" +append "$2"
}

# True when the window, shot into $1, shows the three pictures side by side at (0, 0) equal to
# reference $2.
shows_exactly() {
  import -window "$window" "$1" 2>/dev/null &&
    side_by_side "$1" "$1.cut.png" 0 0 3 && [[ $(differing "$1.cut.png" "$2") == 0 ]]
}

# ---- 1920 x 1080

# The title's time, in seconds as it says it.
title_seconds() { title | sed -n 's/.*Paused at \([0-9.]*\) s.*/\1/p'; }
title_moved_from() { [[ -n $(title_seconds) && $(title_seconds) != "$1" ]]; }

# Presses key $1 (named $2) while paused; the comparison must stand at another moment, paused,
# on the headless pictures of it. That moment in $moved_ms; false when it does not.
check_move() {
  local before
  before=$(title_seconds)
  key "$1"
  if ! await_seconds 20 title_moved_from "$before"; then
    fail "$2 from $before s: the title still says $(title)"
    return 1
  fi
  moved_ms=$(paused_ms)
  reference 20,26,28 "$moved_ms" "$work/ref-move.png"
  if await_seconds 10 shows_exactly "$work/move.png" "$work/ref-move.png"; then
    pass "$2 from $before s to $moved_ms ms: the headless pictures of that moment"
  else
    fail "$2 from $before s to $moved_ms ms: $(differing "$work/move.png.cut.png" "$work/ref-move.png") pixels off"
    return 1
  fi
}

check_full_hd() {
  start_xvfb 1920 1080
  local list=20,26,28 at i geometry
  for i in 1 2 3; do
    at=$((RANDOM % 30000))
    launch --compare "$list" --start-at "$at"
    if ! await_seconds 20 is_paused; then
      fail "--start-at $at: the title never says paused: $(title)"
      continue
    fi
    reference "$list" "$at" "$work/ref-$at.png"
    geometry=$(xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
    if [[ $(paused_ms) == "$at" ]] && await_seconds 10 shows_exactly "$work/open-$at.png" "$work/ref-$at.png"; then
      pass "1920 x 1080, --start-at $at: window $geometry, the three pictures side by side are the headless ones"
      keep_shot "$work/open-$at.png" compare-1920x1080-$at.png
    else
      fail "1920 x 1080, --start-at $at: paused at $(paused_ms), $(differing "$work/open-$at.png.cut.png" "$work/ref-$at.png") pixels off"
    fi
    [[ $i == 3 ]] || { key_escape; await_end; }
  done

  # Play, then pause: the title names the moment, the pictures are its.
  key Pause
  await_seconds 10 is_playing || fail "Pause did not go on: $(title)"
  sleep 1.5
  key Pause
  if await_seconds 10 is_paused; then
    at=$(paused_ms)
    reference "$list" "$at" "$work/ref-paused.png"
    if await_seconds 10 shows_exactly "$work/paused.png" "$work/ref-paused.png"; then
      pass "paused after playing, at $at ms: the pictures are the headless ones"
    else
      fail "paused after playing, at $at ms: $(differing "$work/paused.png.cut.png" "$work/ref-paused.png") pixels off"
    fi
  else
    fail "Pause did not pause: $(title)"
  fi

  # A step goes on to the next frame of any run.
  local before=$at
  key space
  if await_seconds 10 bash -c "t=\$(xprop -id $window _NET_WM_NAME | sed -n 's/.*Paused at \([0-9.]*\) s.*/\1/p'); [[ -n \$t && \$t != $(awk -v m="$before" 'BEGIN { printf "%g", m / 1000 }') ]]"; then
    at=$(paused_ms)
    reference "$list" "$at" "$work/ref-step.png"
    if ((at > before)) && await_seconds 10 shows_exactly "$work/step.png" "$work/ref-step.png" &&
      [[ $(differing "$work/ref-step.png" "$work/ref-paused.png") != 0 ]]; then
      pass "Space steps from $before to $at ms, a new picture, the headless one"
    else
      fail "Space from $before: at $at ms, $(differing "$work/step.png.cut.png" "$work/ref-step.png") pixels off"
    fi
  else
    fail "Space did not step from $before ms: $(title)"
  fi

  # Ctrl+S: one picture of the whole comparison.
  key ctrl+s
  if await_seconds 10 bash -c "ls '$work/run'/canal-*.png >/dev/null 2>&1"; then
    local saved
    saved=$(find "$work/run" -maxdepth 1 -name 'canal-*.png' | head -n 1)
    if [[ $(differing "$saved" "$work/ref-step.png") == 0 ]]; then
      pass "Ctrl+S saved $(basename "$saved"), the whole comparison as the headless snapshot"
    else
      fail "Ctrl+S saved a picture $(differing "$saved" "$work/ref-step.png") pixels off"
    fi
    rm -f "$work/run"/canal-*.png
  else
    fail "Ctrl+S saved nothing"
  fi

  # Page Down, Page Up, ← and Home: to the headless pictures of the moments the title names.
  check_move Next "Page Down"
  check_move Next "Page Down"
  check_move Prior "Page Up"
  check_move Left "Left"
  check_move Home "Home"

  key_escape
  await_end
  if [[ $ended_status == 0 ]]; then
    pass "Esc ends the comparison with status 0"
  else
    fail "Esc: status $ended_status"
  fi

  launch --compare 20,28
  await_seconds 10 is_playing || fail "--compare 20,28 does not play: $(title)"
  xdotool windowclose "$window" 2>/dev/null
  await_end
  if [[ $ended_status == 0 ]]; then
    pass "closing the window ends the comparison with status 0"
  else
    fail "closing the window: status $ended_status"
  fi
}

# ---- going back from checkpoints

# True when the headless comparisons at $1 and at $2 ms are the same pictures.
same_moment() {
  reference 20,26,28 "$1" "$work/same-a.png"
  reference 20,26,28 "$2" "$work/same-b.png"
  [[ $(differing "$work/same-a.png" "$work/same-b.png") == 0 ]]
}

# Opened some passes in, the window goes back by taking each run up from its last checkpoint
# before the moment: after ←, Page Up and Home each moment shows the headless pictures, and the
# whole window (bands and title too) is what a window opened at that moment shows; a second ←
# stands where the frame before began (its picture is that of the moment before the first ←'s,
# and the moment before it shows another).
check_going_back_from_checkpoints() {
  start_xvfb 1920 1080
  local at=$((45000 + RANDOM % 20000)) key m previous= i=0 moments=()
  launch --compare 20,26,28 --start-at "$at"
  await_seconds 20 is_paused || { fail "--start-at $at: never paused: $(title)"; return; }
  # The title says paused only once the runs have got there: the pictures are shown by then.
  reference 20,26,28 "$at" "$work/ref-gb.png"
  if shows_exactly "$work/gb.png" "$work/ref-gb.png"; then
    pass "--start-at $at: paused, as the title says, on the headless pictures"
  else
    fail "--start-at $at: the title says paused, but the pictures are not yet the headless ones"
    return
  fi
  for key in Left Left Prior Left Home; do
    check_move "$key" "$key, some passes in," || continue
    m=$moved_ms
    if [[ $key == Left && -n $previous ]]; then
      if same_moment "$m" $((previous - 1)) && ! same_moment $((m - 1)) "$m"; then
        pass "← from $previous to $m ms: where the frame before began"
      else
        fail "← from $previous to $m ms: not where the frame before $previous ms began"
      fi
    fi
    [[ $key == Left ]] && previous=$m || previous=
    i=$((i + 1))
    import -window "$window" "$work/back-$i.png" 2>/dev/null
    moments+=("$m")
  done
  key_escape
  await_end
  for ((i = 1; i <= ${#moments[@]}; i++)); do
    m=${moments[i - 1]}
    launch --compare 20,26,28 --start-at "$m"
    reference 20,26,28 "$m" "$work/ref-gb.png"
    if await_seconds 20 is_paused && await_seconds 10 shows_exactly "$work/gb.png" "$work/ref-gb.png" &&
      import -window "$window" "$work/opened-$i.png" 2>/dev/null &&
      [[ $(differing "$work/back-$i.png" "$work/opened-$i.png") == 0 ]]; then
      pass "gone back from $at ms to $m ms: the whole window is the one opened there"
    else
      fail "gone back from $at ms to $m ms: $(differing "$work/back-$i.png" "$work/opened-$i.png") pixels of the window differ from the one opened there"
      keep_shot "$work/back-$i.png" "gone-back-$m.png"
      keep_shot "$work/opened-$i.png" "opened-$m.png"
    fi
    key_escape
    await_end
  done
}

# ---- 1024 x 768

# PSNR of the picture of shot $1 at ($2, $3), $4 x $5, against picture $6 brought to that size.
likeness() {
  convert "$1" -crop "$4x$5+$2+$3" +repage "$1.part.png"
  convert "$6" -filter Triangle -resize "$4x$5!" "$1.ref.png"
  compare -metric PSNR "$1.part.png" "$1.ref.png" null: 2>&1 | cut -d' ' -f1
}
# True when PSNR $1 is above 20 dB and not below $2 (the normal flow stands still for most of a
# pass, so another moment may look the same).
likelier() { awk -v a="$1" -v b="$2" 'BEGIN { exit !((a == "inf" || a > 20) && (a == "inf" || a >= b)) }'; }

# Checks the comparison $1 opened at $2 ms: each of the pictures at the places "$3" (LEFT,TOP
# each, WIDTH x HEIGHT $4) is like its headless picture and less like the one at $5 ms.
check_projector_case() {
  local list=$1 at=$2 places=$3 size=$4 other=$5 i=0 place ok=1 near far unlike=0
  launch --compare "$list" --start-at "$at"
  await_seconds 20 is_paused || { fail "1024 x 768 --compare $list: never paused: $(title)"; return; }
  reference "$list" "$at" "$work/p-ref.png"
  reference "$list" "$other" "$work/p-other.png"
  sleep 0.5
  import -window root "$work/projector-$list.png" 2>/dev/null
  for place in $places; do
    convert "$work/p-ref.png" -crop "640x480+$((640 * i))+0" +repage "$work/p-ref-$i.png"
    convert "$work/p-other.png" -crop "640x480+$((640 * i))+0" +repage "$work/p-other-$i.png"
    near=$(likeness "$work/projector-$list.png" "${place%,*}" "${place#*,}" "${size%x*}" "${size#*x}" "$work/p-ref-$i.png")
    far=$(likeness "$work/projector-$list.png" "${place%,*}" "${place#*,}" "${size%x*}" "${size#*x}" "$work/p-other-$i.png")
    echo "  picture $((i + 1)) at $place: $near dB from its moment, $far dB from $other ms"
    likelier "$near" "$far" || ok=0
    [[ $near != "$far" ]] && unlike=$((unlike + 1))
    i=$((i + 1))
  done
  keep_shot "$work/projector-$list.png" "compare-1024x768-$list.png"
  # What the window shows scaled is exactly the headless comparison: Ctrl+S saves it unscaled.
  rm -f "$work/run"/canal-*.png
  key ctrl+s
  if await_seconds 10 bash -c "ls '$work/run'/canal-*.png >/dev/null 2>&1"; then
    local saved
    saved=$(find "$work/run" -maxdepth 1 -name 'canal-*.png' | head -n 1)
    [[ $(differing "$saved" "$work/p-ref.png") == 0 ]] || { echo "  Ctrl+S: $(differing "$saved" "$work/p-ref.png") pixels off"; ok=0; }
    rm -f "$work/run"/canal-*.png
  else
    echo "  Ctrl+S saved nothing"
    ok=0
  fi
  ((unlike > 0)) || ok=0
  if ((ok)); then
    pass "1024 x 768, --compare $list at $at ms: $size each at $places, the headless pictures"
  else
    fail "1024 x 768, --compare $list at $at ms: not the headless pictures at $places"
  fi
  key_escape
  await_end
}

check_projector() {
  start_xvfb 1024 768
  # Cells of 512 x 384: the picture 416 x 312 over a band of four lines (72 pixels: the longest
  # English caption takes three at this width), two above and one centred below.
  check_projector_case 20,26,28 3300 "48,0 560,0 304,384" 416x312 12000
  # Two side by side, 512 x 384 each, centred with their bands in the height.
  check_projector_case 20,28 12000 "0,156 512,156" 512x384 3300
}

check_full_hd
check_going_back_from_checkpoints
check_projector

if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all comparison window checks passed"
