#!/usr/bin/env bash
# The layout is the architecture: every include of every source file must be one that the tables
# below allow. Usage: tests/layout_test.sh [ROOT]   (default: the checkout this script is in)
#
# Each rule names a place (a folder, or a file, which goes before its folder) and the places its
# files may include. Every file must come under a rule, and every project include must name a
# file under one of its rule's places. The layers of the platform include only downward:
#   core <- run <- graphics <- console,  run <- host <- app;
# the program (src/) reaches the platform only through src/platform_calls.h, which brings in
# its operations and nothing of the machine, the timeline, the hosts or the app. Inside
# platform/run, the vocabulary that hosts share includes none of the rest (run_vocabulary).
set -u
root=${1:-$(dirname "$0")/..}
cd "$root" || exit 2

rules='
platform/core          platform/core
platform/run           platform/core platform/run
platform/graphics      platform/core platform/run platform/graphics
platform/console       platform/core platform/run platform/graphics platform/console
platform/host          platform/core platform/run platform/host
platform/app           platform/core platform/run platform/host platform/app
src/platform_calls.h   platform/core/cp866.h platform/graphics/graphics.h platform/console/console.h platform/run/narrate.h platform/run/resume_point.h
src/scheme             src/scheme src/platform_calls.h
src/steps              src/steps src/scheme src/platform_calls.h
src/scenarios          src/scenarios src/steps src/scheme src/platform_calls.h
src/title              src/title src/platform_calls.h
src/demonstration      src/demonstration src/scenarios src/steps src/scheme src/platform_calls.h
src/driver             src/driver src/demonstration src/title src/platform_calls.h
src/driver/entry.cpp   src/driver platform/app
web                    web src/driver platform/core platform/run platform/host
tools                  tools platform/core
tests                  tests tools src platform
bench                  bench tests/headless_machine.h tests/recording.h src platform
fuzz                   fuzz src platform
'
# Inside platform/run, the vocabulary that the hosts, the captions and the outputs share (what
# the program narrates, what a host is told and asked) reaches no further than the core and
# itself: never the machine, the timeline or the session, which call into it. The captions write
# their numbers with float_decimal, a leaf.
run_vocabulary='platform/run/narration.h platform/run/narration.cpp platform/run/host.h
  platform/run/screen_observer.h platform/run/captions.h platform/run/captions.cpp
  platform/run/float_decimal.h platform/run/float_decimal.cpp'
for file in $run_vocabulary; do
  rules+="$file platform/core ${run_vocabulary//$'\n'/ }
"
done

# System headers that belong to one part: SDL and X11 to the window module (the window host's
# files that the program opens at run time) and its key test, Emscripten to the web host and the
# page's entry point.
system_rules='
SDL2/        platform/host/window_display.cpp platform/host/window_comparison.cpp platform/host/window_events.cpp platform/host/window_events.h platform/host/window_painter.cpp platform/host/window_painter.h platform/host/window_fullscreen.cpp platform/host/window_fullscreen.h platform/host/window_signal_waker.cpp platform/host/window_sdl_start.cpp platform/host/window_host_keys.cpp platform/host/window_host_x11.cpp tests/window_keys_test.cpp
X11/         platform/host/window_host_x11.cpp
emscripten   platform/host/web_host.cpp web/main.cpp
'

declare -A allowed
for table in "$rules" "$system_rules"; do
  while read -r place places; do
    [[ -n $place ]] && allowed[$place]=$places
  done <<<"$table"
done

# Sets `rule` to the rule of a file: its own, else that of the nearest folder above it; empty
# when there is none.
find_rule() {
  local path=$1
  rule=
  while true; do
    [[ -n ${allowed[$path]+set} ]] && { rule=$path; return; }
    [[ $path == */* ]] || return
    path=${path%/*}
  done
}

# Whether `path` is one of `places` or lies under one of them.
covered() {
  local path=$1 place
  shift
  for place in "$@"; do
    [[ $path == "$place" || $path == "$place"/* ]] && return 0
  done
  return 1
}

failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

# The project's own files: not those of a build tree (a folder with a CMakeCache.txt, anywhere
# and of any name, as a packager's obj-x86_64-linux-gnu), nor of hidden folders or npm's.
build_trees=()
while IFS= read -r -d '' cache; do
  build_trees+=(-o -path "${cache%/CMakeCache.txt}")
done < <(find . -name node_modules -prune -o -name CMakeCache.txt -print0)
mapfile -t files < <(find . \( -path './.*' -o -name node_modules "${build_trees[@]}" \) -prune -o \
  -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | sort)
declare -A rule_of
for file in "${files[@]}"; do
  find_rule "$file"
  rule_of[$file]=$rule
  [[ -n $rule ]] || fail "$file: no rule in tests/layout_test.sh says what it may include"
done

# Every include of every file, as FILE:LINE:TEXT.
while IFS=: read -r file line text; do
  rule=${rule_of[$file]}
  [[ -n $rule ]] || continue
  if [[ $text == *'"'* ]]; then
    include=${text#*\"}
    include=${include%%\"*}
    read -r -a places <<<"${allowed[$rule]}"
    covered "$include" "${places[@]}" ||
      fail "$file:$line includes $include; the rule: $rule may include ${places[*]}"
    continue
  fi
  include=${text#*<}
  include=${include%%>*}
  for header in SDL2/ X11/ emscripten; do
    [[ $include == "$header"* ]] || continue
    read -r -a owners <<<"${allowed[$header]}"
    covered "$file" "${owners[@]}" ||
      fail "$file:$line includes <$include>; the rule: $header belongs to ${owners[*]}"
  done
done < <([[ ${#files[@]} -eq 0 ]] || grep -Hn '^[[:space:]]*#[[:space:]]*include' "${files[@]}")

echo "${#files[@]} files, $failures faults"
[[ ${#files[@]} -gt 0 && $failures -eq 0 ]]
