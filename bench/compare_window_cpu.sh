#!/usr/bin/env bash
# The cost of the window of a comparison (canal --compare 20,26,28) against that of one run
# (canal --keys '\r20\r') while they play, on one virtual X display (Xvfb, no window manager),
# at 1920 x 1080 (three side by side at scale 1, the single run at its whole factor) and at
# 1024 x 768 (sharp-bilinear, two above one). For each it measures, over SECONDS of animation
# after the first second, the CPU time of canal and of the X server as a share of one core
# (from /proc/PID/schedstat), and prints the comparison's CPU as a multiple of the single run's,
# both measured in this one run of the benchmark. Needs Xvfb and xdotool.
# Usage: bench/compare_window_cpu.sh [path/to/canal]   (default build/release/canal)
# SECONDS_PER_RUN (default 20: one low-flow pass is 20.8 s) and SCREENS (default
# "1920x1080 1024x768") change the run.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
canal=${1:-$root/build/release/canal}
seconds=${SECONDS_PER_RUN:-20}
screens=${SCREENS:-1920x1080 1024x768}

[[ -x $canal ]] || { echo "no program at $canal (build the release preset)" >&2; exit 1; }
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=
canal_pid=
cleanup() {
  [[ -n $canal_pid ]] && kill -KILL "$canal_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill -TERM "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Starts an X server with a screen of $1 (W x H) in place of the one before; sets DISPLAY.
start_display() {
  if [[ -n $xvfb_pid ]]; then
    kill -TERM "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.err" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [[ -s $work/display ]] && break
    sleep 0.1
  done
  [[ -s $work/display ]] || { echo "Xvfb did not start: $(cat "$work/xvfb.err")" >&2; exit 1; }
  DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
  export DISPLAY
}

cpu_ns() { awk '{ print $1 }' "/proc/$1/schedstat"; }

# Plays canal with the arguments given; prints the CPU share of canal and of Xvfb, in percent.
measure() {
  SDL_RENDER_DRIVER=software "$canal" "$@" >/dev/null 2>"$work/canal.err" &
  canal_pid=$!
  timeout 20 xdotool search --sync --pid "$canal_pid" --class '^canal$' >/dev/null
  sleep 1
  local canal_before xvfb_before start canal_after xvfb_after end
  canal_before=$(cpu_ns "$canal_pid")
  xvfb_before=$(cpu_ns "$xvfb_pid")
  start=$(date +%s%N)
  sleep "$seconds"
  canal_after=$(cpu_ns "$canal_pid")
  xvfb_after=$(cpu_ns "$xvfb_pid")
  end=$(date +%s%N)
  kill -TERM "$canal_pid"
  wait "$canal_pid" || true
  canal_pid=
  awk -v c=$((canal_after - canal_before)) -v x=$((xvfb_after - xvfb_before)) \
    -v wall=$((end - start)) 'BEGIN { printf "%.3f %.3f\n", 100 * c / wall, 100 * x / wall }'
}

printf '%-10s %-22s %10s %10s\n' screen window "canal CPU" "Xvfb CPU"
for screen in $screens; do
  start_display "$screen"
  read -r single_canal single_xvfb < <(measure --keys '\r20\r')
  read -r compare_canal compare_xvfb < <(measure --compare 20,26,28)
  printf '%-10s %-22s %9.2f%% %9.2f%%\n' "$screen" "one run, Q = 20" "$single_canal" "$single_xvfb"
  printf '%-10s %-22s %9.2f%% %9.2f%%\n' "$screen" "compare 20,26,28" "$compare_canal" "$compare_xvfb"
  awk -v a="$compare_canal" -v b="$single_canal" -v s="$screen" \
    'BEGIN { printf "%-10s the comparison takes %.2f times the CPU of one run\n", s, (b > 0 ? a / b : 0) }'
done
