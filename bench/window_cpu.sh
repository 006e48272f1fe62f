#!/usr/bin/env bash
# The cost of the real window while a low-flow demonstration plays (canal --keys '\r20\r'), at
# scales 1, 2 and 3 on a virtual X display (Xvfb, 2048 x 1600, no window manager), and full
# screen on displays of 1024 x 768 and 1366 x 768 (sharp-bilinear) and 1920 x 1080 (scale 2),
# with SDL_RENDER_DRIVER=software. For each it measures, over SECONDS of animation after the
# first second: the CPU time of canal and of the X server as a share of one core (from
# /proc/PID/schedstat, in nanoseconds), and, over the whole run, what the window host pushed to
# the display (CANAL_DISPLAY_STATS): bytes, pictures and wake-ups per second, and the bytes it
# pushed for the changed pictures against the bytes of the pixels that changed in them (the
# whole-window picture at start-up and the caption band's new texts left out), and the bytes of
# those texts. Needs Xvfb and xdotool.
# Usage: bench/window_cpu.sh [path/to/canal]   (default build/release/canal)
# SECONDS_PER_SCALE (default 20: one pass is 20.8 s), SCALES (default "1 2 3") and SCREENS
# (default "1024x768 1366x768 1920x1080") change the run.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
canal=${1:-$root/build/release/canal}
seconds=${SECONDS_PER_SCALE:-20}
scales=${SCALES:-1 2 3}
screens=${SCREENS:-1024x768 1366x768 1920x1080}

source "$root/bench/window_measure.sh"

# Plays the pass in the window made with the arguments after the label $1; prints one line.
measure() {
  local label=$1
  shift
  CANAL_DISPLAY_STATS=1 measure_play "$@" --keys '\r20\r'
  # canal: pushed P pictures to the display, B bytes in R rectangles; W whole window, WB bytes;
  # the others OB bytes for CB that changed; the band BB bytes; the first at F ms; woke N times
  # in T ms
  read -r pictures bytes others changed band wakes run_ms < <(sed -n \
    's/^canal: pushed \([0-9]*\) pictures to the display, \([0-9]*\) bytes .* the others \([0-9]*\) bytes for \([0-9]*\) that changed; the band \([0-9]*\) bytes;.* woke \([0-9]*\) times in \([0-9]*\) ms$/\1 \2 \3 \4 \5 \6 \7/p' \
    "$work/canal.err")
  [[ -n ${run_ms:-} ]] || { echo "no display figures from canal: $(cat "$work/canal.err")" >&2; exit 1; }
  awk -v s="$label" -v c="$canal_share" -v x="$xvfb_share" -v b="$bytes" -v p="$pictures" \
    -v w="$wakes" -v ms="$run_ms" -v o="$others" -v ch="$changed" -v band="$band" \
    'BEGIN { printf "%-16s %9.2f%% %9.2f%% %12.0f %11.1f %9.1f %16.2f %12.0f\n", s, c, x,
             b * 1000 / ms, p * 1000 / ms, w * 1000 / ms, o / ch, band * 1000 / ms }'
}

printf '%-16s %10s %10s %12s %11s %9s %16s %12s\n' window "canal CPU" "Xvfb CPU" "bytes/s" \
  "pictures/s" "wakes/s" "pushed/changed" "band bytes/s"
if [[ -n $scales ]]; then
  start_display 2048x1600
  for scale in $scales; do
    measure "scale $scale" --scale "$scale"
  done
fi
for screen in $screens; do
  start_display "$screen"
  measure "full $screen" --fullscreen
done
