#!/usr/bin/env bash
# Times whole processes of the release binary: 100 low-flow passes headless (with no key after
# the flow the passes repeat, 20.4 s of program time each), RUNS times. Prints the wall time of
# every run, passes per second of real time and the peak resident memory. Needs GNU time
# (/usr/bin/time, Debian package `time`).
# Usage: bench/whole_process.sh [path/to/canal]   (default build/release/canal)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
canal=${1:-$root/build/release/canal}
passes=${PASSES:-100}
runs=${RUNS:-5}
pass_ms=20400
until_ms=$((passes * pass_ms))

[[ -x /usr/bin/time ]] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 1; }
[[ -x $canal ]] || { echo "no program at $canal (build the release preset)" >&2; exit 1; }

log=$(mktemp)
usage=$(mktemp)
trap 'rm -f "$log" "$usage"' EXIT
walls=()
peak_kb=0
for ((run = 1; run <= runs; ++run)); do
  start=$(date +%s%N)
  status=0
  /usr/bin/time -f 'peak_kb %M' -o "$usage" \
    "$canal" --headless --keys '\r20\r' --until "$until_ms" >/dev/null 2>"$log" || status=$?
  end=$(date +%s%N)
  # The run must end at its --until, status 0, having drawn every pass.
  if [[ $status -ne 0 ]]; then
    echo "run $run did not reach $until_ms ms (status $status):" >&2
    cat "$log" >&2
    exit 1
  fi
  walls+=("$(( (end - start) / 1000000 ))")
  kb=$(awk '/^peak_kb/ {print $2}' "$usage")
  ((kb > peak_kb)) && peak_kb=$kb
done

median_ms=$(printf '%s\n' "${walls[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}')
echo "passes per run:        $passes (${until_ms} ms of program time)"
echo "wall time per run:     ${walls[*]} ms (median ${median_ms} ms)"
awk -v p="$passes" -v ms="$median_ms" \
  'BEGIN {printf "passes per second:     %.0f of real time (median run)\n", p * 1000 / (ms > 0 ? ms : 1)}'
awk -v kb="$peak_kb" 'BEGIN {printf "peak resident memory:  %.1f MB (%d KB, largest run)\n", kb / 1024, kb}'
