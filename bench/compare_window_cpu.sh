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

source "$root/bench/window_measure.sh"

printf '%-10s %-22s %10s %10s\n' screen window "canal CPU" "Xvfb CPU"
for screen in $screens; do
  start_display "$screen"
  measure_play --keys '\r20\r'
  single_canal=$canal_share single_xvfb=$xvfb_share
  measure_play --compare 20,26,28
  compare_canal=$canal_share compare_xvfb=$xvfb_share
  printf '%-10s %-22s %9.2f%% %9.2f%%\n' "$screen" "one run, Q = 20" "$single_canal" "$single_xvfb"
  printf '%-10s %-22s %9.2f%% %9.2f%%\n' "$screen" "compare 20,26,28" "$compare_canal" "$compare_xvfb"
  awk -v a="$compare_canal" -v b="$single_canal" -v s="$screen" \
    'BEGIN { printf "%-10s the comparison takes %.2f times the CPU of one run\n", s, (b > 0 ? a / b : 0) }'
done
