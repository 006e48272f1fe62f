#!/usr/bin/env bash
# The web build's benchmarks. Builds build-web/ (scripts/build-web) and the test's npm packages,
# then:
#   - the drawing speed of the wasm: canal_web_bench (bench/web_pass_bench.cpp, built with the
#     page's settings) under Node.js, PASSES low-flow passes (default 3000), RUNS times (default
#     5): every run's passes per second and the median;
#   - the load: tests/web/load_bench.mjs, the first title picture under Slow 4G (median of
#     five), the bytes of all that the page takes, and Lighthouse's scores;
#   - playing after a long run: bench/page_play_bench.mjs, the page's main-thread time per
#     second while it plays after 5 s, 1 h and 8 h of program time, at full speed and with the
#     processor slowed four times (only when asked for: it takes a few minutes).
# Usage: bench/web.sh [pass | load | play]   (default pass and load)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
what=${1:-both}
passes=${PASSES:-3000}
runs=${RUNS:-5}

CANAL_JOBS=${CANAL_JOBS:-6} scripts/build-web >/dev/null

if [[ $what == pass || $what == both ]]; then
  NODE_PATH=/usr/share/nodejs cmake --build --preset web --target canal_web_bench >/dev/null
  rates=()
  for ((run = 1; run <= runs; ++run)); do
    # Emscripten's runtime takes Node's fetch for a browser's: without it, it reads the file.
    line=$(node --no-experimental-fetch build/web/canal_web_bench.js "$passes")
    echo "run $run: $line"
    rates+=("$(sed -E 's/.*: ([0-9]+) passes\/s/\1/' <<<"$line")")
  done
  median=$(printf '%s\n' "${rates[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}')
  echo "the wasm draws $median low-flow passes per second (median run)"
fi

if [[ $what == load || $what == both || $what == play ]]; then
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
fi
if [[ $what == load || $what == both ]]; then
  node tests/web/load_bench.mjs
fi
if [[ $what == play ]]; then
  node bench/page_play_bench.mjs build-web
fi
