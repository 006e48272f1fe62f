#!/usr/bin/env bash
# When the real window wakes, and how soon it shows its first picture, on virtual X displays
# (Xvfb, no window manager), from what the window host counts (CANAL_DISPLAY_STATS):
#  - wake-ups per second on the title screen (its prompt blinks), in the menu and paused in a
#    low-flow pass: the difference of a run of 2 x SECONDS and one of SECONDS, so that start-up
#    drops out;
#  - during one low-flow pass (canal --keys '\r20\r{wait 100}x', then the menu): wake-ups
#    against the pictures pushed;
#  - the first title picture: at scale 1 on a 1920 x 1440 display, and full screen on a
#    3840 x 2160 one (scale 4); milliseconds from the start of the window host to the picture
#    on the display, the median of RUNS runs.
# Needs Xvfb and xdotool.
# Usage: bench/window_wakes.sh [path/to/canal]   (default build/release/canal)
# SECONDS_PER_RUN (default 5) and RUNS (default 5) change the runs.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
canal=${1:-$root/build/release/canal}
seconds=${SECONDS_PER_RUN:-5}
runs=${RUNS:-5}

[[ -x $canal ]] || { echo "no program at $canal (build the release preset)" >&2; exit 1; }
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done

work=$(mktemp -d)
servers=()
canal_pid=
cleanup() {
  [[ -n $canal_pid ]] && kill -KILL "$canal_pid" 2>/dev/null
  for pid in "${servers[@]}"; do kill -TERM "$pid" 2>/dev/null; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# start_xvfb WIDTHxHEIGHT: starts a virtual display; its name in $display.
start_xvfb() {
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.err" &
  servers+=($!)
  for _ in $(seq 100); do
    [[ -s $work/display ]] && break
    sleep 0.1
  done
  [[ -s $work/display ]] || { echo "Xvfb did not start: $(cat "$work/xvfb.err")" >&2; exit 1; }
  display=":$(tr -d '[:space:]' <"$work/display")"
}

# stats DISPLAY SECONDS [pause] -- ARGS...: runs canal for SECONDS with ARGS (pressing Pause after
# a second when asked) and prints its figures: pictures pushed, the first picture's time in ms,
# and the wake-ups.
stats() {
  local on=$1 run_seconds=$2 pause=$3
  shift 4
  DISPLAY=$on CANAL_DISPLAY_STATS=1 "$canal" "$@" >/dev/null 2>"$work/canal.err" &
  canal_pid=$!
  if [[ $pause == pause ]]; then
    DISPLAY=$on timeout 20 xdotool search --sync --pid "$canal_pid" --class '^canal$' \
      >"$work/window"
    sleep 1
    DISPLAY=$on xdotool key --window "$(head -n 1 "$work/window")" Pause
    sleep "$((run_seconds - 1))"
  else
    sleep "$run_seconds"
  fi
  kill -TERM "$canal_pid"
  wait "$canal_pid" || true
  canal_pid=
  sed -n 's/^canal: pushed \([0-9]*\) pictures .* the first at \([-0-9]*\) ms; woke \([0-9]*\) times .*/\1 \2 \3/p' \
    "$work/canal.err"
}

# wakes_per_second DISPLAY [pause] -- ARGS...
wakes_per_second() {
  local short long
  short=$(stats "$1" "$seconds" "$2" -- "${@:4}" | awk '{ print $3 }')
  long=$(stats "$1" "$((2 * seconds))" "$2" -- "${@:4}" | awk '{ print $3 }')
  awk -v a="$short" -v b="$long" -v s="$seconds" 'BEGIN { printf "%.1f", (b - a) / s }'
}

start_xvfb 1920x1440
desktop=$display
start_xvfb 3840x2160
uhd=$display

echo "wake-ups per second (runs of $seconds s and $((2 * seconds)) s):"
echo "  title screen: $(wakes_per_second "$desktop" - -- --scale 1)"
echo "  menu:         $(wakes_per_second "$desktop" - -- --scale 1 --keys x)"
echo "  paused:       $(wakes_per_second "$desktop" pause -- --scale 1 --keys '\r20\r')"
read -r pictures _ wakes < <(stats "$desktop" 23 - -- --scale 1 --keys '\r20\r{wait 100}x')
echo "one low-flow pass: $wakes wake-ups for $pictures pictures pushed"

# median_first DISPLAY -- ARGS...: the median time of the first picture over $runs runs.
median_first() {
  for ((run = 0; run < runs; ++run)); do
    stats "$1" 2 - -- "${@:3}" | awk '{ print $2 }'
  done | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'
}
scale_1=$(median_first "$desktop" -- --scale 1)
full_uhd=$(median_first "$uhd" -- --fullscreen)
awk -v a="$scale_1" -v b="$full_uhd" 'BEGIN {
  printf "first title picture: %d ms at scale 1, %d ms full screen at 3840 x 2160 (%.2f times)\n",
    a, b, b / a }'
