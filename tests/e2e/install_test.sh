#!/usr/bin/env bash
# What `cmake --install` puts in place, installed into a scratch prefix: exactly the program, its
# window module, its desktop entry, its metainfo, its two icons, its manual page, its bash
# completion and its copyright file, each valid and each what it claims to be.
#
#   install_test.sh CMAKE BUILD_DIR CONFIG MODULE_DIR APP_ID
#
# MODULE_DIR is where the window module goes under the prefix, APP_ID the program's AppStream id.
#
# Needs desktop-file-validate, appstreamcli, bash-completion, ImageMagick, man and groff
# (scripts/setup test).
set -u
cmake=$1 build=$2 config=$3 module_dir=$4 id=$5
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/usr
failures=0 passes=0

pass() { echo "ok   $1"; passes=$((passes + 1)); }
fail() { echo "FAIL $1: $2"; failures=$((failures + 1)); }

"$cmake" --install "$build" --prefix "$prefix" --config "$config" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail install "cmake --install failed"; }

# Nothing more and nothing less than these files; the desktop entry and the metainfo named by
# the id.
expected="bin/canal
$module_dir/canal-window.so
share/applications/$id.desktop
share/bash-completion/completions/canal
share/doc/canal/copyright
share/icons/hicolor/256x256/apps/canal.png
share/icons/hicolor/48x48/apps/canal.png
share/man/man1/canal.1.gz
share/metainfo/$id.metainfo.xml"
actual=$(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
if [[ $actual == "$expected" ]]; then pass files; else fail files "installed: $actual"; fi

program=$prefix/bin/canal
if [[ -x $program ]] && [[ $("$program" --version) == "$("$build/canal" --version)" ]]; then
  pass program
else
  fail program "the installed program is not the built one"
fi

"$here/check_desktop_files.sh" "$prefix" && pass desktop-files || fail desktop-files "see above"
"$here/completion_test.sh" "$prefix" >"$work/completion.log" 2>&1 && pass completion ||
  fail completion "$(grep -v '^ok' "$work/completion.log")"

# The installed program finds its window module: without a display it is the display it misses.
hint=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$program" </dev/null 2>&1 >/dev/null)
if [[ $hint == "canal: no display for the window: set DISPLAY, or use --headless" ]]; then
  pass window-module
else
  fail window-module "$hint"
fi

# The large icon is the program's own picture of gate 2, scaled by the nearest pixel: the same
# as ImageMagick's point sampling of the same square of a screen that the installed program draws.
"$program" --headless --keys '\r20\r{wait 100}x\e' --snapshot "5000:$work/screen.png" 2>/dev/null
convert "$work/screen.png" -crop 144x144+398+162 +repage -sample 256x256 "$work/expected.png"
differing=$(compare -metric AE "$prefix/share/icons/hicolor/256x256/apps/canal.png" \
  "$work/expected.png" null: 2>&1)
if [[ $differing == 0 ]]; then pass icon-picture; else fail icon-picture "$differing pixels differ"; fi

# Every option that --help names is in the manual page.
page=$(zcat "$prefix/share/man/man1/canal.1.gz")
missing=()
for option in $("$program" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
  grep -qF -- "${option//-/\\-}" <<<"$page" || missing+=("$option")
done
if [[ ${#missing[@]} -eq 0 ]]; then pass manual-options; else fail manual-options "${missing[*]}"; fi

echo "$passes passed, $failures failed"
[[ $failures -eq 0 ]]
