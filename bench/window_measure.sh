# The measuring of the window benchmarks, sourced by them: an X server of its own, the program
# played in a window on it, and the CPU both spend meanwhile. Expects $canal (the program) and
# $seconds (how long to measure); makes $work, a folder removed at the end with what still runs.
#
# start_display SCREEN: starts Xvfb with a screen of SCREEN (W x H) in place of the one before;
# exports DISPLAY.
# measure_play ARGUMENTS...: plays canal with ARGUMENTS (and SDL_RENDER_DRIVER=software) until
# its window shows, then one second more, then measures for $seconds; sets canal_share and
# xvfb_share, the CPU time of canal and of the X server as a share of one core in percent (from
# /proc/PID/schedstat). Canal's stderr is in $work/canal.err. Variables set before the call
# reach canal's environment (CANAL_DISPLAY_STATS=1 measure_play ...).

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
  export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
}

# Nanoseconds that process $1 has run on a CPU so far.
cpu_ns() { awk '{ print $1 }' "/proc/$1/schedstat"; }

measure_play() {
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
  read -r canal_share xvfb_share < <(awk -v c=$((canal_after - canal_before)) \
    -v x=$((xvfb_after - xvfb_before)) -v wall=$((end - start)) \
    'BEGIN { printf "%.3f %.3f\n", 100 * c / wall, 100 * x / wall }')
}
