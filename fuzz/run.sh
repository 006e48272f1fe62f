#!/usr/bin/env bash
# Builds the fuzz preset and runs every libFuzzer target for a bounded time, each on a copy of
# its corpus in fuzz/corpus/ (left unchanged). Fails on any crash, leak, hang or sanitizer report;
# the failing inputs are kept in build/fuzz/artifacts/.
# Usage: fuzz/run.sh [SECONDS_PER_TARGET]   (default 60)
set -euo pipefail

seconds=${1:-60}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
# The targets are the fuzzers' sources, as fuzz/CMakeLists.txt builds them.
targets=()
for source in fuzz/*_fuzz.cpp; do
  targets+=("$(basename "$source" .cpp)")
done

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${targets[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts=$root/build/fuzz/artifacts
mkdir -p "$artifacts"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

failed=()
for target in "${targets[@]}"; do
  mkdir "$work/$target"
  cp -R "fuzz/corpus/$target/." "$work/$target/"
  echo "== $target: ${seconds} s"
  if ! "build/fuzz/fuzz/$target" -max_total_time="$seconds" -timeout=10 \
      -artifact_prefix="$artifacts/$target-" -print_final_stats=1 "$work/$target" \
      >"$work/$target.log" 2>&1; then
    tail -n 40 "$work/$target.log"
    failed+=("$target")
  else
    grep -E '^stat::number_of_executed_units|^Done' "$work/$target.log" || true
  fi
done

if [[ ${#failed[@]} -gt 0 ]]; then
  echo "fuzzing failed: ${failed[*]} (inputs in $artifacts)" >&2
  exit 1
fi
echo "fuzzing passed: ${targets[*]}"
