#!/usr/bin/env bash
# The layout is the architecture: each layer includes only the layers below it.
#   core <- graphics, console, run <- host <- app;  src/ reaches the platform's operations only.
# SDL appears only in the window module (the window host's files that the program opens at run
# time), Emscripten only in the web host and the page's entry.
set -u
cd "$(dirname "$0")/.."
failures=0

# forbid NAME PATTERN FOLDER...: no file under the folders includes a path matching PATTERN.
forbid() {
  local name=$1 pattern=$2
  shift 2
  local found
  found=$(grep -rnE "^#include [<\"]($pattern)" "$@")
  if [[ -n $found ]]; then
    echo "FAIL $name:"
    echo "$found" | sed 's/^/  /'
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

# The process entry point (src/driver/entry.cpp) is not part of the program: it hands the command
# line and the program to the runner.
forbid program-stays-off-hosts-and-app 'platform/(host|app)/' --exclude=entry.cpp src
forbid core-is-a-leaf 'platform/(graphics|console|run|host|app)/|src/' platform/core
forbid platform-stays-off-hosts-app-and-program 'platform/(host|app)/|src/' \
  platform/graphics platform/console platform/run
forbid hosts-stay-off-app-and-program 'platform/app/|src/' platform/host
forbid sdl-only-in-the-window-module 'SDL|X11' platform/core platform/graphics platform/console \
  platform/run platform/app src platform/host/headless_host.h platform/host/headless_host.cpp \
  platform/host/web_host.h platform/host/web_host.cpp platform/host/window_host.h \
  platform/host/window_host.cpp platform/host/window_display.h
forbid emscripten-only-on-the-web 'emscripten' platform/core platform/graphics platform/console \
  platform/run platform/app src platform/host/headless_host.cpp platform/host/window_host.cpp \
  platform/host/window_display.cpp

echo "$((6 - failures)) passed, $failures failed"
[[ $failures -eq 0 ]]
