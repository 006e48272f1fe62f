#!/usr/bin/env bash
# The bash completion as installed under a prefix: bash-completion finds it there by the
# command's name, and it completes the options, the values of --lang and --filter, and files for
# the outputs, with the words of each line broken as bash breaks them (at spaces, "=" and ":").
#
#   completion_test.sh PREFIX
#
# Needs bash-completion (scripts/setup test).
set -u
prefix=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0 passes=0

# bash-completion looks for a command's completion under share/ of every XDG data folder.
export XDG_DATA_DIRS=$prefix/share
# shellcheck disable=SC1091
. /usr/share/bash-completion/bash_completion || { echo "FAIL no bash-completion"; exit 1; }
__load_completion canal && [[ $(complete -p canal 2>/dev/null) == *' canal' ]] ||
  { echo "FAIL bash-completion does not find canal's completion under $prefix/share"; exit 1; }
completer=$(complete -p canal | sed -n 's/.* -F \([^ ]*\) .*/\1/p')

# Breaks LINE into COMP_WORDS as bash does: at blanks, and around each "=" and ":".
break_words() {
  local line=$1 word rest c piece
  local -a spaced
  COMP_WORDS=()
  read -r -a spaced <<<"$line"
  [[ $line == *' ' ]] && spaced+=("")
  for word in "${spaced[@]}"; do
    rest=$word piece=
    while [[ -n $rest ]]; do
      c=${rest:0:1} rest=${rest:1}
      if [[ $c == [:=] ]]; then
        [[ -n $piece ]] && COMP_WORDS+=("$piece")
        COMP_WORDS+=("$c") piece=
      else
        piece+=$c
      fi
    done
    [[ -n $piece || -z $word ]] && COMP_WORDS+=("$piece")
  done
  [[ ${COMP_WORDS[-1]} == [:=] ]] && COMP_WORDS+=("")
}

# What the completion offers at the end of LINE, sorted, one a line.
offered() {
  break_words "$1"
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) COMP_LINE=$1 COMP_POINT=${#1} COMPREPLY=()
  "$completer" canal "${COMP_WORDS[-1]}" "${COMP_WORDS[-2]}" 2>/dev/null
  printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
}

cd "$work" && mkdir pictures && touch low.gif notes.txt first.png

# line typed | what is offered (sorted, separated by spaces)
cases=(
  "canal --la|--lang"
  "canal --lang |en uk"
  "canal --lang=e|en"
  "canal --filter |nearest sharp"
  "canal --filter=s|sharp"
  "canal --headless --record |low.gif pictures"
  "canal --snapshot 500:|first.png pictures"
  "canal --snapshot end:f|first.png"
  "canal --snapshot e|end:"
  "canal --trace n|notes.txt"
  "canal --capture-dir |pictures"
  "canal --scale |"
  "canal --keys |"
)
for case in "${cases[@]}"; do
  line=${case%%|*} want=${case#*|}
  got=$(offered "$line" | tr '\n' ' ')
  got=${got% }
  if [[ $got == "$want" ]]; then
    echo "ok   '$line'"; passes=$((passes + 1))
  else
    echo "FAIL '$line': offered '$got' (want '$want')"; failures=$((failures + 1))
  fi
done

# Every option that --help names is offered after "--".
program=$prefix/bin/canal
named=$("$program" --help | grep -oE -- '--[a-z][a-z-]*' | LC_ALL=C sort -u)
missing=$(LC_ALL=C comm -23 <(echo "$named") <(offered "canal --" | LC_ALL=C sort -u))
if [[ -n $named && -z $missing ]]; then
  echo "ok   every option of --help"; passes=$((passes + 1))
else
  echo "FAIL options of --help not offered: $missing"; failures=$((failures + 1))
fi

echo "$passes passed, $failures failed"
[[ $failures -eq 0 ]]
