#!/usr/bin/env bash
# The window speaks the user's language: under a virtual X display, canal opened paused at one
# moment with each of the locale variables below shows the title and the caption band of the
# language they name when the program has it (English or Ukrainian), Ukrainian otherwise, and
# --lang chooses over them. The band is compared pixel for pixel with that of a run with --lang.
#
# Usage: language_test.sh PATH-TO-CANAL
set -u

canal=$(realpath "${1:?usage: language_test.sh PATH-TO-CANAL}")
work=$(mktemp -d)
canal_pid= failures=0
source "$(dirname "${BASH_SOURCE[0]}")/display.sh"

cleanup() {
  [[ -n $canal_pid ]] && kill -KILL "$canal_pid" 2>/dev/null
  [[ -n $display_pid ]] && kill -TERM "$display_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

for tool in Xvfb xdpyinfo xdotool xprop import compare convert; do
  type -P "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

start_display 1280 1024 "$work" || { echo "FAIL: Xvfb did not start: $(cat "$work/xvfb.err")"; exit 1; }

# run NAME ENV... -- ARGS...: opens canal paused at 3.2 s of a low-flow pass with the variables
# ENV (LC_ALL, LC_MESSAGES and LANG unset but for them) and the arguments ARGS, waits for its
# title to say where the run stands, and leaves the title in $work/NAME.title and the window
# in $work/NAME.png (with `want` a picture, once the window shows it, or 20 s have passed).
run() {
  local name=$1 window= title=
  shift
  local -a variables=()
  while [[ $1 != -- ]]; do variables+=("$1") && shift; done
  shift
  local attempt
  for attempt in 1 2 3; do  # a start that the X server refused is tried again
    env -u LC_ALL -u LC_MESSAGES -u LANG -u SDL_VIDEODRIVER "${variables[@]}" \
      ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
      "$canal" --scale 1 --keys '\r20\r' --start-at 3200 "$@" >/dev/null 2>"$work/$name.err" &
    canal_pid=$!
    await_seconds 30 shows_where_it_stands
    kill -0 "$canal_pid" 2>/dev/null && break
    wait "$canal_pid" 2>/dev/null
    display_refused_program "$work/$name.err" || break
    echo "  the X server refused start $attempt of $name: $(cat "$work/$name.err")"
  done
  printf '%s\n' "$title" >"$work/$name.title"
  [[ -n $window ]] && settled_shot "$window" "$work/$name.png" "${want:-}"
  kill -TERM "$canal_pid" 2>/dev/null
  wait "$canal_pid" 2>/dev/null
  canal_pid=
}

# True once the program's window (in $window) has a title (in $title) that says where the run
# stands.
shows_where_it_stands() {
  [[ -z $window ]] && window=$(xdotool search --pid "$canal_pid" --class '^canal$' 2>/dev/null | head -n 1)
  [[ -n $window ]] && title=$(xprop -id "$window" _NET_WM_NAME 2>/dev/null)
  [[ $title == *3[.,]2* ]] || ! kill -0 "$canal_pid" 2>/dev/null
}

# settled_shot WINDOW FILE [REFERENCE]: a picture of the window once it is REFERENCE, or, without
# one, once its band (under the 640 x 480 picture) shows a caption and two looks in a row see
# the same picture; at most 20 s. On a loaded machine the window can stand for a while with the
# picture drawn and the band not yet.
settled_shot() {
  local last=$2.last deadline=$((SECONDS + 20))
  while ((SECONDS < deadline)); do
    import -window "$1" "$2" 2>/dev/null
    if [[ -n $3 ]]; then
      [[ $(compare -metric AE "$2" "$3" null: 2>&1) == 0 ]] && return
    elif [[ $(convert "$2" -crop 640x40+0+480 +repage -format %k info: 2>/dev/null) -gt 1 &&
      -s $last && $(compare -metric AE "$2" "$last" null: 2>&1) == 0 ]]; then
      return
    fi
    cp "$2" "$last"
    sleep 0.1
  done
}

check() {  # check NAME LANGUAGE: the title and the window are those of --lang LANGUAGE
  local name=$1 language=$2 words
  [[ $language == en ]] && words='Paused at 3.2 s of pass 1 — canal — Canal: downstream' ||
    words='Пауза на 3,2 с проходу 1 — canal — Канал: регулювання'
  if grep -qF "$words" "$work/$name.title" &&
    [[ $(compare -metric AE "$work/$name.png" "$work/lang-$language.png" null: 2>&1) == 0 ]]; then
    echo "PASS: $name: the title and the band in $language"
  else
    echo "FAIL: $name: want $language; the title: $(cat "$work/$name.title")"
    sed 's/^/  canal stderr: /' "$work/$name.err"
    failures=$((failures + 1))
  fi
}

run lang-en LANG=C -- --lang en
run lang-uk LANG=C -- --lang uk
if [[ ! -s $work/lang-en.png || ! -s $work/lang-uk.png ]] ||
  [[ $(compare -metric AE "$work/lang-en.png" "$work/lang-uk.png" null: 2>&1) == 0 ]]; then
  echo "FAIL: the windows of --lang en and --lang uk are not two different pictures"
  exit 1
fi

# name | the variables | the arguments | the language wanted
cases=(
  "LANG=en_US.UTF-8|LANG=en_US.UTF-8||en"
  "LANG=uk_UA.UTF-8|LANG=uk_UA.UTF-8||uk"
  "LANG=C|LANG=C||uk"
  "no-variables|||uk"
  "LANG=de_DE.UTF-8|LANG=de_DE.UTF-8||uk"
  "LC_MESSAGES-over-LANG|LC_MESSAGES=en_GB.UTF-8 LANG=uk_UA.UTF-8||en"
  "LC_ALL-over-LC_MESSAGES|LC_ALL=uk_UA.UTF-8 LC_MESSAGES=en_US.UTF-8||uk"
  "--lang-over-LANG|LANG=en_US.UTF-8|--lang uk|uk"
)
for case in "${cases[@]}"; do
  IFS='|' read -r name variables arguments language <<<"$case"
  read -r -a variables <<<"$variables"
  read -r -a arguments <<<"$arguments"
  want=$work/lang-$language.png run "$name" "${variables[@]}" -- "${arguments[@]}"
  check "$name" "$language"
done

[[ $failures -eq 0 ]] && echo "PASS: language test" || echo "FAIL: $failures language cases"
[[ $failures -eq 0 ]]
