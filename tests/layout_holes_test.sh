#!/usr/bin/env bash
# The layout check catches upward includes: in a scratch copy of the sources, each include below
# added to its file must fail the check with a message that names the file and the rule it
# breaks, and the copy without them must pass.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
(cd "$root" && find platform src tools web tests bench fuzz -type f \( -name '*.cpp' -o -name '*.h' \
  -o -name 'layout_test.sh' \) -print0 | tar --null -cf - -T -) | tar -xf - -C "$scratch"

failures=0
check() {
  local name=$1 expected=$2
  local output status
  output=$("$scratch/tests/layout_test.sh" "$scratch" 2>&1)
  status=$?
  if [[ $expected == pass ]]; then
    [[ $status -eq 0 ]] && { echo "ok   $name"; return; }
  elif [[ $status -ne 0 && $output == *$expected* ]]; then
    echo "ok   $name"
    return
  fi
  echo "FAIL $name: expected ${expected}; the check said:"
  echo "$output" | sed 's/^/  /'
  failures=$((failures + 1))
}

check "the copy as it is" pass

# file, the include added to it, the rule the message must name
holes=(
  "platform/run/timeline.cpp|platform/graphics/graphics.h|platform/run may include platform/core platform/run"
  "platform/graphics/text.cpp|platform/console/console.h|platform/graphics may include platform/core platform/run platform/graphics"
  "platform/app/run_outputs.cpp|src/driver/driver.h|platform/app may include platform/core platform/run platform/host platform/app"
  "src/steps/steps.cpp|platform/run/machine.h|src/steps may include src/steps src/scheme src/platform_calls.h"
  "platform/run/narration.cpp|platform/run/machine.h|platform/run/narration.cpp may include platform/core platform/run/narration.h"
  "platform/run/captions.cpp|platform/run/timeline.h|platform/run/captions.cpp may include platform/core platform/run/narration.h"
  "platform/run/host.h|platform/run/session.h|platform/run/host.h may include platform/core platform/run/narration.h"
)
for hole in "${holes[@]}"; do
  IFS='|' read -r file include rule <<<"$hole"
  cp "$scratch/$file" "$scratch/$file.kept"
  echo "#include \"$include\"" >>"$scratch/$file"
  check "$file including $include" "FAIL $file:"*" includes $include; the rule: $rule"
  mv "$scratch/$file.kept" "$scratch/$file"
done

# A build tree, of any name and anywhere (a packager's inside the sources), is not the
# project's: its generated files are not checked. The same folder without its CMakeCache.txt is.
for tree in obj-x86_64-linux-gnu src/driver/out; do
  mkdir -p "$scratch/$tree/CMakeFiles" && touch "$scratch/$tree/CMakeCache.txt"
  echo '#include "platform/run/machine.h"' >"$scratch/$tree/CMakeFiles/CompilerId.cpp"
  check "the build tree $tree" pass
  rm "$scratch/$tree/CMakeCache.txt"
  check "$tree without its CMakeCache.txt" "FAIL $tree/CMakeFiles/CompilerId.cpp"
  rm -r "${scratch:?}/$tree"
done

mkdir -p "$scratch/extra" && touch "$scratch/extra/new.cpp"
check "a file under no rule" "FAIL extra/new.cpp: no rule"

echo "$failures failed"
[[ $failures -eq 0 ]]
