#!/usr/bin/env bash
# Checks the files that present the program to a desktop, as installed under a prefix: the
# desktop entry, the icons and the manual page. Says what is wrong on standard output and exits
# 1 when anything is.
#
#   check_desktop_files.sh PREFIX
set -u
prefix=$1
entry=$prefix/share/applications/canal.desktop
icons=$prefix/share/icons/hicolor
manual=$prefix/share/man/man1/canal.1.gz
wrong=0

problem() { echo "  $1"; wrong=1; }
value_of() { sed -n "s/^$1=//p" "$entry"; }

# The desktop entry: valid, named in Ukrainian and English, in Education, starting the program
# that is installed beside it with the icon that is installed beside it.
report=$(desktop-file-validate "$entry" 2>&1) || problem "desktop-file-validate: $report"
[[ -n $(value_of 'Name') ]] || problem "the desktop entry has no English name"
[[ $(value_of 'Name\[uk\]') == *Канал* ]] || problem "the desktop entry has no Ukrainian name"
[[ ";$(value_of Categories)" == *";Education;"* ]] || problem "the entry is not in Education"
[[ -x $prefix/bin/$(value_of Exec) ]] || problem "Exec=$(value_of Exec) is not the program"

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
