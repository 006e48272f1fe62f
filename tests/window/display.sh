# The virtual X display and window manager of the window tests, sourced by them. On a loaded
# machine a server can be slow to answer or fail to start: each start waits until the server
# (or the window manager) answers, within a bound, and tries again a few times before giving up.
#
# start_display WIDTH HEIGHT WORK: starts Xvfb on a display number of its own choosing with a
# screen of WIDTH x HEIGHT, waits until it answers and exports DISPLAY; its process in
# $display_pid, its messages in WORK/xvfb.err. False when three starts failed.
# start_openbox WORK [ARGUMENTS...]: starts Openbox on $DISPLAY and waits until it has announced
# itself on the root window; its process in $openbox_pid, its log in WORK/openbox.log. False
# when three starts failed.
# display_answers: true when the X server of $DISPLAY answers.
# await_seconds SECONDS COMMAND...: runs COMMAND until it succeeds, for SECONDS at most.
# start_program DIR COMMAND...: runs COMMAND (the program) in folder DIR, its output in
# $work/canal.out and $work/canal.err, and waits for its window of class canal; its process in
# $canal_pid, the window in $window. A start that the X server refused is tried again, three
# starts in all. False when no window appeared; the program has ended then.
# pass TEXT, fail TEXT (counted in $failures), abort TEXT: a check's outcome; abort ends the
# test at once, with the program's errors from $work/canal.err, where later checks depend on it.

display_pid=
openbox_pid=

pass() { echo "PASS: $*"; }
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
abort() {
  fail "$*"
  [[ -s $work/canal.err ]] && sed 's/^/  canal stderr: /' "$work/canal.err"
  exit 1
}

await_seconds() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}

display_answers() { xdpyinfo >/dev/null 2>&1; }

# Ends process $1 and waits for it, KILL after 5 s.
end_process() {
  kill -TERM "$1" 2>/dev/null || return 0
  local _
  for _ in $(seq 100); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.05
  done
  kill -KILL "$1" 2>/dev/null
  wait "$1" 2>/dev/null
  return 0
}

start_display() {
  local width=$1 height=$2 work=$3 attempt number
  for attempt in 1 2 3; do
    rm -f "$work/display"
    Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -nolisten tcp 3>"$work/display" \
      2>"$work/xvfb.err" &
    display_pid=$!
    if await_seconds 30 test -s "$work/display"; then
      number=$(tr -d '[:space:]' <"$work/display")
      export DISPLAY=:$number
      await_seconds 30 display_answers && return 0
    fi
    echo "  Xvfb start $attempt did not answer: $(head -c 300 "$work/xvfb.err")" >&2
    end_process "$display_pid"
    display_pid=
  done
  return 1
}

# True once a window manager has announced itself on the root window with a window that is
# there (the property outlives a window manager that has gone).
window_manager_runs() {
  local check
  check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -o '0x[0-9a-fA-F]*$') &&
    xprop -id "$check" _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1
}

start_openbox() {
  local work=$1 attempt
  shift
  for attempt in 1 2 3; do
    openbox "$@" >"$work/openbox.log" 2>&1 &
    openbox_pid=$!
    await_seconds 30 window_manager_runs && return 0
    echo "  Openbox start $attempt did not answer: $(head -c 300 "$work/openbox.log")" >&2
    end_process "$openbox_pid"
    openbox_pid=
  done
  return 1
}

# A busy X server now and then refuses a connection (XOpenDisplay fails with EAGAIN or a reset
# while other servers start beside it). The X clients of the tests are run through x_client:
# one that could not open the display runs again, up to three times in all, so that a refused
# connection is not taken for what the test looks at. Any other failure is the client's own.
x_client() {
  local attempt status errors
  for attempt in 1 2 3; do
    { errors=$("$@" 2>&1 >&4 4>&-); } 4>&1
    status=$?
    ((status == 0)) && { [[ -n $errors ]] && printf '%s\n' "$errors" >&2; return 0; }
    grep -qiE "open (the )?display|open X server" <<<"$errors" || break
    sleep 0.2
  done
  [[ -n $errors ]] && printf '%s\n' "$errors" >&2
  return "$status"
}
xdotool() { x_client command xdotool "$@"; }
xprop() { x_client command xprop "$@"; }
xwininfo() { x_client command xwininfo "$@"; }
import() { x_client command import "$@"; }

# True when the program's stderr (file $1) says it found no display although $DISPLAY answers:
# the server refused its connection, and a new start of the program may well get one.
display_refused_program() {
  grep -q "no display for the window" "$1" 2>/dev/null && await_seconds 5 display_answers
}

# True once the running program has a window of class canal (in $window), or has ended.
window_shows_or_program_ended() {
  window=$(xdotool search --pid "$canal_pid" --class '^canal$' 2>/dev/null | head -n 1)
  [[ -n $window ]] || ! kill -0 "$canal_pid" 2>/dev/null
}

start_program() {
  local dir=$1 attempt
  shift
  mkdir -p "$dir"
  for attempt in 1 2 3; do
    (cd "$dir" && ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" exec "$@") \
      >"$work/canal.out" 2>"$work/canal.err" &
    canal_pid=$!
    window=
    await_seconds 30 window_shows_or_program_ended
    [[ -n $window ]] && return 0
    end_process "$canal_pid"
    wait "$canal_pid" 2>/dev/null
    canal_pid=
    display_refused_program "$work/canal.err" || break
    echo "  the X server refused start $attempt of $*: $(cat "$work/canal.err")"
  done
  return 1
}
