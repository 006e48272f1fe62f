#!/usr/bin/env bash
# Random headless runs of the built program, to find what the planned tests miss: random key
# scripts and options, outputs of every kind (new and existing files, standard output, devices,
# FIFOs with and without a reader, links to files that are not there yet, names that cannot be
# written, one file named twice), standard streams closed or on a pipe nobody reads, and end
# signals at random times. Every run must end in time with a status it may have, leave no
# temporary file, no sanitizer report, no "Interrupted system call" nor an uncaught exception;
# a run that did not fail must leave every file it was to write whole, and a file it did not
# write as it was. Meant for a sanitizer build (the asan-ubsan preset); not part of the suite.
# Prints each failure with its seed (RANDOM_RUNS_SEED=N repeats that run alone) and the counts;
# RANDOM_RUNS_LIMIT=S sets how long a run may take (60 s).
# Usage: tests/random_runs.sh PATH-TO-CANAL [SECONDS] [WORKERS]   (default 60 s, 4 workers)
set -u

canal=$(realpath "${1:?usage: random_runs.sh PATH-TO-CANAL [SECONDS] [WORKERS]}")
seconds=${2:-60}
workers=${3:-4}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
readonly run_limit_s=${RANDOM_RUNS_LIMIT:-60}

# Sets $picked to one of the words. (Not in a subshell: there bash seeds RANDOM anew, and a seed
# would no longer repeat its run.)
pick() {
  local words=("$@")
  picked=${words[RANDOM % ${#words[@]}]}
}

# Sets $script to a random key script.
key_script() {
  script=''
  for _ in $(seq $((RANDOM % 8 + 1))); do
    pick x '\r' '\r' '\e' 20 25 26 27 28 -5 0 1e30 -1e30 nan 1e4000 abc '\b' '\t' '{F1}' '{Up}' \
      '{Del}' '\x00' '\xff' ж "{wait $((RANDOM % 30000))}" "{at $((RANDOM * 4))}" '\r20\r' \
      '\r28\r' '\r26\r' '\r\r'
    script+=$picked
  done
}

# Sets $target to where output $1 (a name) goes, making what that needs in the run's directory.
choose_target() {
  local name=$1
  pick file file file existing stdout null full fifo fifo-idle dangling dangling-nowhere missing \
    twice proc-stdout
  case $picked in
  file) target=$name ;;
  existing) target=$name && echo old >"$name" ;;
  stdout) target=- ;;
  null) target=/dev/null ;;
  full) target=/dev/full ;;
  fifo)
    target=$name.fifo && mkfifo "$target"
    cat "$target" >/dev/null &
    readers+=($!)
    ;;
  fifo-idle)  # a FIFO that nobody opens: only when a signal will end the run
    target=$name
    [[ -n $signal ]] && target=$name.idle && mkfifo "$target"
    ;;
  dangling) mkdir -p to && ln -s "to/$name" "$name.link" && target=$name.link ;;
  dangling-nowhere) ln -s "nowhere/$name" "$name.nowhere" && target=$name.nowhere ;;
  missing) target=nowhere/$name ;;
  twice) target=${first_target:-$name} ;;
  proc-stdout) target=/proc/self/fd/1 ;;
  esac
  first_target=${first_target:-$target}
}

# Sets $args to the command line of a random run.
command_line() {
  key_script
  args=(--headless --keys "$script")
  if [[ -z $signal ]]; then
    args+=(--until $((RANDOM * 4)))
  elif ((RANDOM % 2)); then
    args+=(--until 100000000)
  fi
  for count in $(seq $((RANDOM % 3))); do
    choose_target "shot$count.png"
    pick end $((RANDOM * 2))
    args+=(--snapshot "$picked:$target")
  done
  if ((RANDOM % 2)); then
    choose_target run.gif
    args+=(--record "$target")
    ((RANDOM % 4 == 0)) &&
      args+=(--record-from $((RANDOM % 5000)) --record-to $((RANDOM % 9000 + 5000)))
  fi
  if ((RANDOM % 2)); then
    choose_target run.json
    args+=(--trace "$target")
  fi
  ((RANDOM % 3 == 0)) && args+=(--image-scale $((RANDOM % 3 + 1)))
  if ((RANDOM % 4 == 0)); then
    pick 0.25 2 16
    args+=(--speed "$picked")
  fi
}

# One run with seed $1, in a directory of its own. Prints nothing when it passed.
one_run() {
  local seed=$1 dir=$work/run-$1
  RANDOM=$seed
  mkdir -p "$dir" && cd "$dir" || return
  signal='' first_target='' readers=()
  if ((RANDOM % 4 == 0)); then
    pick INT TERM HUP
    signal=$picked
  fi
  command_line
  local before stdout_to close_stdin=$((RANDOM % 8 == 0))
  before=$(for f in *; do [[ -f $f && ! -L $f ]] && echo "$f:$(cat "$f")"; done 2>/dev/null)
  pick file file null closed broken-pipe
  stdout_to=$picked
  local pause_ms=$((RANDOM % 1000))
  (
    exec 2>stderr
    case $stdout_to in
    file) exec >stdout ;;
    null) exec >/dev/null ;;
    closed) exec >&- ;;
    broken-pipe) exec > >(head -c 100 >/dev/null) ;;
    esac
    ((close_stdin)) && exec <&-
    ASAN_OPTIONS=log_path=$dir/sanitizer UBSAN_OPTIONS=log_path=$dir/sanitizer \
      exec timeout -s KILL "$run_limit_s" "$canal" "${args[@]}"
  ) &
  local runner=$!
  if [[ -n $signal ]]; then
    sleep "$((pause_ms / 1000)).$(printf '%03d' $((pause_ms % 1000)))"
    kill -"$signal" "$runner" 2>/dev/null
  fi
  wait "$runner" 2>/dev/null  # a run a signal killed is counted by check_run, not told by bash
  local status=$?
  ((${#readers[@]} > 0)) && kill "${readers[@]}" 2>/dev/null
  wait 2>/dev/null
  check_run "$seed" "$status" "$before"
  local result=$?
  cd "$work" && rm -rf "$dir"
  return $result
}

# Whether file $1 is a whole output of its kind, for a run that ended with status $2.
whole() {
  case $1 in
  *.gif) [[ $(head -c 6 "$1") == GIF89a && $(tail -c 1 "$1") == ";" ]] ;;
  *.png) [[ $(head -c 4 "$1" | tail -c 3) == PNG ]] && tail -c 8 "$1" | grep -q IEND ;;
  *.json) [[ $(tail -n 1 "$1") == *"\"event\":\"end\",\"status\":$2}" ]] ;;
  esac
}

check_run() {
  local seed=$1 status=$2 before=$3 problems=() file
  case $status in
  0 | 1 | 2 | 3 | 129 | 130 | 143) ;;
  137) problems+=("no end within $run_limit_s s") ;;
  *) problems+=("status $status") ;;
  esac
  compgen -G ".*.tmp" >/dev/null && problems+=("temporary files left: $(ls -A | grep tmp)")
  compgen -G "to/.*.tmp" >/dev/null && problems+=("temporary files left in to/")
  compgen -G "sanitizer*" >/dev/null && problems+=("sanitizer: $(head -c 600 sanitizer*)")
  grep -qE "Interrupted system call|terminate called|runtime error|Sanitizer" stderr &&
    problems+=("stderr: $(head -c 300 stderr)")
  if [[ $status != 1 && $status != 2 && $status != 137 ]]; then
    for file in shot*.png run.gif run.json to/*; do
      [[ -f $file && ! -p $file ]] || continue
      grep -qx "$file:old" <<<"$before" && cmp -s "$file" <(echo old) && continue
      whole "$file" "$status" || problems+=("$file is not whole")
    done
  fi
  ((${#problems[@]} == 0)) && return 0
  echo "FAIL seed $seed (${signal:-no} signal): canal ${args[*]}"
  printf '  %s\n' "${problems[@]}"
  return 1
}

if [[ -n ${RANDOM_RUNS_SEED:-} ]]; then
  one_run "$RANDOM_RUNS_SEED" && echo "seed $RANDOM_RUNS_SEED passed"
  exit
fi

# Worker $1 runs seeds $1, $1 + workers, ... until the time is up; counts into $work/count-$1.
worker() {
  local seed=$1 runs=0 failed=0 end=$((SECONDS + seconds))
  while ((SECONDS < end)); do
    one_run "$seed" || failed=$((failed + 1))
    runs=$((runs + 1))
    seed=$((seed + workers))
  done
  echo "$runs $failed" >"$work/count-$1"
}

start=${RANDOM_RUNS_FIRST:-$((RANDOM * 1000))}
for w in $(seq 0 $((workers - 1))); do
  worker $((start + w)) &
done
wait
runs=0 failed=0
for w in $(seq 0 $((workers - 1))); do
  read -r r f <"$work/count-$((start + w))"
  runs=$((runs + r)) failed=$((failed + f))
done
echo "$runs random runs from seed $start, $failed failed"
((failed == 0))
