#!/usr/bin/env bash
# What starting the program costs when it opens no window, against a C++ hello world built here
# with the same compiler (c++ -O2): `canal --version` and a one-pass headless run
# (canal --headless --keys '\r20\r{wait 100}x', which stops when its script has no key left).
# For each it prints the wall time per process (RUNS processes one after another, the median of
# REPEATS such batches), the peak resident memory (GNU time) and the shared libraries loaded
# (LD_DEBUG=libs), and the ratio of each to hello world's time.
# Needs GNU time (/usr/bin/time, Debian package `time`) and a C++ compiler.
# Usage: bench/start_up.sh [path/to/canal]   (default build/release/canal)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
canal=${1:-$root/build/release/canal}
runs=${RUNS:-50}
repeats=${REPEATS:-5}

[[ -x /usr/bin/time ]] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 1; }
[[ -x $canal ]] || { echo "no program at $canal (build the release preset)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '#include <iostream>\nint main() { std::cout << "hello, world\\n"; }\n' >"$work/hello.cpp"
c++ -O2 -o "$work/hello" "$work/hello.cpp"

# Each measured program is the name of an array that holds its command line.
hello_world=("$work/hello")
canal_version=("$canal" --version)
one_headless_pass=("$canal" --headless --keys '\r20\r{wait 100}x')
measured=(hello_world canal_version one_headless_pass)  # hello world first: the others' measure
labels=("hello world" "canal --version" "one headless pass")

# batch_us PROGRAM: microseconds per process, the median of $repeats batches of $runs.
batch_us() {
  local -n command=$1
  for ((r = 0; r < repeats; ++r)); do
    local start end
    start=$(date +%s%N)
    for ((i = 0; i < runs; ++i)); do "${command[@]}" >/dev/null 2>&1 || true; done
    end=$(date +%s%N)
    echo $(((end - start) / 1000 / runs))
  done | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'
}

peak_kb() {
  local -n command=$1
  /usr/bin/time -f '%M' -o "$work/usage" "${command[@]}" >/dev/null 2>&1 || true
  tail -n 1 "$work/usage"
}

libraries() {
  local -n command=$1
  LD_DEBUG=libs "${command[@]}" 2>&1 >/dev/null | grep -c 'calling init:' || true
}

times=()
for program in "${measured[@]}"; do
  batch_us "$program" >/dev/null  # caches warm, before the batch that counts
  times+=("$(batch_us "$program")")
done
for k in "${!measured[@]}"; do
  awk -v n="${labels[k]}" -v us="${times[k]}" -v kb="$(peak_kb "${measured[k]}")" \
    -v l="$(libraries "${measured[k]}")" -v h="${times[0]}" 'BEGIN {
    printf "%-20s %8.2f ms %6.1f MB %4d libraries  %5.2f times hello world\n",
      n, us / 1000, kb / 1024, l, us / h }'
done
