#!/usr/bin/env bash
# Builds the fuzz preset and runs every libFuzzer target for a bounded time (as many at once as
# there are processors), each on a copy of its corpus in fuzz/corpus/ (left unchanged). Fails on
# any crash, leak, hang or sanitizer report; the failing inputs are kept in build/fuzz/artifacts/.
# Usage: fuzz/run.sh [SECONDS_PER_TARGET]   (default 60)
#        fuzz/run.sh --build-only           builds the targets and runs none
set -euo pipefail

build_only=false
if [[ ${1:-} == --build-only ]]; then
  build_only=true
  shift
fi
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
$build_only && exit 0

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts=$root/build/fuzz/artifacts
mkdir -p "$artifacts"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Each fuzzer for `seconds`, as many at a time as there are processors: the time is each one's.
fuzz_one() {
  local target=$1
  mkdir "$work/$target"
  cp -R "fuzz/corpus/$target/." "$work/$target/"
  local status=0
  "build/fuzz/fuzz/$target" -max_total_time="$seconds" -timeout=10 \
    -artifact_prefix="$artifacts/$target-" -print_final_stats=1 "$work/$target" \
    >"$work/$target.log" 2>&1 || status=$?
  echo "$status" >"$work/$target.status"
}
at_once=$(nproc)
for target in "${targets[@]}"; do
  while (($(jobs -rp | wc -l) >= at_once)); do
    wait -n || true
  done
  echo "== $target: ${seconds} s"
  fuzz_one "$target" &
done
wait

failed=()
for target in "${targets[@]}"; do
  if [[ $(cat "$work/$target.status") != 0 ]]; then
    echo "== $target failed:"
    tail -n 40 "$work/$target.log"
    failed+=("$target")
  else
    echo "== $target:"
    grep -E '^stat::number_of_executed_units|^Done' "$work/$target.log" || true
  fi
done

if [[ ${#failed[@]} -gt 0 ]]; then
  echo "fuzzing failed: ${failed[*]} (inputs in $artifacts)" >&2
  exit 1
fi
echo "fuzzing passed: ${targets[*]}"
