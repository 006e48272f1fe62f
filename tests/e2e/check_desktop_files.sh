#!/usr/bin/env bash
# Checks the files that present the program to a desktop, as installed under a prefix: the
# desktop entry, the software centre's entry (AppStream metainfo), the icons and the manual
# page. Says what is wrong on standard output and exits 1 when anything is.
#
#   check_desktop_files.sh PREFIX
#
# Needs desktop-file-validate, appstreamcli, ImageMagick, man and groff (scripts/setup test).
set -u
prefix=$1
# The one desktop entry and the one metainfo file, both named by the program's reverse-DNS id.
entries=("$prefix"/share/applications/*.desktop)
metainfos=("$prefix"/share/metainfo/*.metainfo.xml)
entry=${entries[0]}
metainfo=${metainfos[0]}
icons=$prefix/share/icons/hicolor
manual=$prefix/share/man/man1/canal.1.gz
wrong=0

problem() { echo "  $1"; wrong=1; }
# The value of KEY (a regular expression) in the entry's GROUP, as written.
value_in() {
  awk -v group="[$1]" -v key="^$2=" '/^\[/ { inside = ($0 == group); next }
    inside && $0 ~ key { sub(/^[^=]*=/, ""); print }' "$entry"
}
value_of() { value_in 'Desktop Entry' "$1"; }

# The words a desktop starts for an Exec value, one a line: the value's escapes (\\ for \, \s
# for a space), then the command line's quoting (double quotes, in which \ escapes ", `, $ and
# \) and %% for %.
exec_words() {
  local value=$1 text='' word='' quoted=0 started=0 i c
  for ((i = 0; i < ${#value}; i++)); do
    c=${value:i:1}
    if [[ $c == '\' ]]; then
      i=$((i + 1))
      case ${value:i:1} in s) c=' ' ;; n) c=$'\n' ;; t) c=$'\t' ;; r) c=$'\r' ;; *) c=${value:i:1} ;; esac
    fi
    text+=$c
  done
  for ((i = 0; i < ${#text}; i++)); do
    c=${text:i:1}
    if ((quoted)); then
      if [[ $c == '\' ]]; then i=$((i + 1)) && word+=${text:i:1}
      elif [[ $c == '"' ]]; then quoted=0
      else word+=$c; fi
    elif [[ $c == '"' ]]; then quoted=1 started=1
    elif [[ $c == ' ' ]]; then ((started)) && printf '%s\n' "$word"; word='' started=0
    elif [[ $c == '%' && ${text:i+1:1} == '%' ]]; then i=$((i + 1)) word+=% started=1
    else word+=$c started=1; fi
  done
  ((started)) && printf '%s\n' "$word"
}

# The desktop entry: valid, named in Ukrainian and English, in Education, starting the program
# that is installed beside it with the icon that is installed beside it.
report=$(desktop-file-validate "$entry" 2>&1) || problem "desktop-file-validate: $report"
[[ -n $(value_of 'Name') ]] || problem "the desktop entry has no English name"
[[ $(value_of 'Name\[uk\]') == *Канал* ]] || problem "the desktop entry has no Ukrainian name"
[[ ";$(value_of Categories)" == *";Education;"* ]] || problem "the entry is not in Education"
[[ -x $prefix/bin/$(value_of Exec) ]] || problem "Exec=$(value_of Exec) is not the program"

# Its actions, on the launcher's menu: a demonstration of each flow class, named in both
# languages, whose command, started as a desktop starts it, is the program with the keys that
# start the demonstration of that Q at once.
declare -A action_q=([low-flow]=20 [normal-flow]=26 [high-flow]=28)
[[ $(value_of Actions) == 'low-flow;normal-flow;high-flow;compare;' ]] ||
  problem "the entry's actions are '$(value_of Actions)'"
for action in "${!action_q[@]}"; do
  q=${action_q[$action]} group="Desktop Action $action"
  [[ $(value_in "$group" Name) == *"Q = $q"* && $(value_in "$group" 'Name\[uk\]') == *"Q = $q"* ]] ||
    problem "the action $action is not named for Q = $q in both languages"
  mapfile -t words < <(exec_words "$(value_in "$group" Exec)")
  [[ ${#words[@]} -gt 0 && -x $prefix/bin/${words[0]} ]] ||
    problem "the action $action does not start the program: ${words[*]}"
  trace=$("$prefix/bin/${words[0]}" --headless "${words[@]:1}" --until 0 --trace - 2>/dev/null)
  [[ $trace == *'{"ms":0,"event":"demonstration","q":'"$q"','* ]] ||
    problem "the action $action does not start a demonstration of Q = $q at once: ${words[*]}"
done

# And one that compares the three flow classes side by side: the program's --compare of them,
# whose headless run starts a demonstration of each at once.
group="Desktop Action compare"
[[ -n $(value_in "$group" Name) && -n $(value_in "$group" 'Name\[uk\]') ]] ||
  problem "the action compare is not named in both languages"
mapfile -t words < <(exec_words "$(value_in "$group" Exec)")
[[ ${#words[@]} -gt 0 && -x $prefix/bin/${words[0]} && ${words[*]:1} == "--compare 20,26,28" ]] ||
  problem "the action compare does not start the program's comparison of 20, 26 and 28: ${words[*]}"
trace=$("$prefix/bin/${words[0]}" --headless "${words[@]:1}" --until 0 --trace - 2>/dev/null)
for q in 20 26 28; do
  [[ $trace == *'"event":"demonstration","q":'"$q"','* ]] ||
    problem "the action compare does not start a demonstration of Q = $q at once"
done

# The metainfo: valid (without the network: its screenshots are on the project's home page),
# its id in reverse-DNS form, naming the desktop entry as its launchable, with the program's
# licence, a summary and description in English and Ukrainian, a screenshot, a content rating.
wrong_count() { [[ $1 -eq 1 ]] || problem "$2"; }
wrong_count ${#entries[@]} "not one desktop entry: ${entries[*]}"
wrong_count ${#metainfos[@]} "not one metainfo file: ${metainfos[*]}"
id=$(basename "$metainfo" .metainfo.xml)
report=$(appstreamcli validate --no-net --explain "$metainfo" 2>&1) ||
  problem "appstreamcli validate: $report"
grep -qE '^[EW]:' <<<"$report" && problem "appstreamcli validate: $report"
[[ $id =~ ^[a-z][a-z0-9_]*(\.[a-z][a-z0-9_]*){2,}$ ]] || problem "the id $id is not reverse-DNS"
[[ $(basename "$entry") == "$id.desktop" ]] || problem "the desktop entry is not named $id.desktop"
xml_has() { grep -qF -- "$1" "$metainfo" || problem "the metainfo has no $1"; }
for wanted in "<id>$id</id>" "<launchable type=\"desktop-id\">$id.desktop</launchable>" \
  '<project_license>GPL-2.0-or-later</project_license>' '<summary>' '<summary xml:lang="uk">' \
  '<p xml:lang="uk">' '<category>Education</category>' '<content_rating type="oars-1.1"' \
  '<binary>canal</binary>'; do
  xml_has "$wanted"
done
# Its screenshots are pictures of the program's own gallery, under the project's home page.
here=$(cd "$(dirname "$0")" && pwd)
shots=$(grep -oE '<image[^>]*>[^<]*docs/gallery/[^<]*</image>' "$metainfo" | sed 's|.*docs/gallery/||; s|<.*||')
[[ -n $shots ]] || problem "the metainfo has no screenshot from the gallery"
for shot in $shots; do
  [[ -f $here/../../docs/gallery/$shot ]] || problem "the screenshot $shot is not in docs/gallery"
done

# The icons: square PNGs of their sizes; the small one keeps every colour of the large one (a
# reduction that dropped the thin lines or the regulator would lose colours), among them the
# light red of the engaged regulator.
colours() { convert "$1" -unique-colors txt:- | grep -oE '#[0-9A-F]{6}' | sort; }
for size in 48 256; do
  icon=$icons/${size}x$size/apps/$(value_of Icon).png
  [[ $(identify -format '%m %w %h' "$icon" 2>&1) == "PNG $size $size" ]] ||
    problem "$icon is not a $size x $size PNG"
done
large=$(colours "$icons/256x256/apps/canal.png")
[[ $(colours "$icons/48x48/apps/canal.png") == "$large" ]] ||
  problem "the 48 x 48 icon has other colours than the 256 x 256 one"
grep -q '#FF5555' <<<"$large" || problem "the icon does not show the engaged regulator"

# The manual page: formats without a warning and has a NAME line that whatis can read.
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -l "$manual" 2>&1 >/dev/null)
[[ -z $warnings ]] || problem "man -l: $warnings"
warnings=$(zcat "$manual" | groff -man -ww -z 2>&1)
[[ -z $warnings ]] || problem "groff: $warnings"
[[ $(lexgrog "$manual" 2>&1) == *'"canal - '* ]] || problem "lexgrog: $(lexgrog "$manual" 2>&1)"

exit $wrong
