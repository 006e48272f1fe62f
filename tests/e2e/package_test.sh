#!/usr/bin/env bash
# The Debian package of a release build: made with CPack, checked field by field, unpacked into
# a scratch root with `dpkg -x`, and the program run from there.
#
#   package_test.sh BUILD_DIR
#
# Needs dpkg-dev (dpkg-shlibdeps), desktop-file-validate, ImageMagick, man and groff
# (scripts/setup test).
set -u
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0 passes=0

pass() { echo "ok   $1"; passes=$((passes + 1)); }
fail() { echo "FAIL $1: $2"; failures=$((failures + 1)); }
field() { dpkg-deb --field "$package" "$1"; }

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL package: cpack failed"
  exit 1
fi
package=$(ls "$work"/out/canal_*.deb)
pass package

version=$("$build/canal" --version | sed -n 's/^canal \([^ ]*\) .*/\1/p')
[[ $(field Package) == canal && $(field Version) == "$version" && $(field Section) == education ]] &&
  pass fields || fail fields "$(field Package) $(field Version) $(field Section)"
[[ $(field Maintainer) == *'<'*@*'>' ]] && pass maintainer || fail maintainer "$(field Maintainer)"
description=$(field Description)
[[ $(wc -l <<<"$description") -ge 3 && $(wc -L <<<"$description") -le 80 ]] &&
  pass description || fail description "$description"

# Depends come from the libraries the program links, each installed here with the version asked.
depends=$(field Depends)
missing=()
for library in libc6 libstdc++6 libsdl2-2.0-0 libx11-6 libpng16-16 libgif7; do
  [[ $depends == *"$library "* || $depends == *"$library," || $depends == *"$library" ]] ||
    missing+=("$library")
done
[[ ${#missing[@]} -eq 0 ]] && pass depends || fail depends "no ${missing[*]} in: $depends"
unmet=$(dpkg-checkbuilddeps -d "$depends" /dev/null 2>&1) && pass depends-met ||
  fail depends-met "$unmet"

# The files of `cmake --install`, under /usr, and nothing else.
contents=$(dpkg-deb --contents "$package" | awk '{print $6}' | grep -v '/$' | LC_ALL=C sort)
[[ $contents == "./usr/bin/canal
./usr/lib/canal/canal-window.so
./usr/share/applications/canal.desktop
./usr/share/icons/hicolor/256x256/apps/canal.png
./usr/share/icons/hicolor/48x48/apps/canal.png
./usr/share/man/man1/canal.1.gz" ]] && pass contents || fail contents "$contents"

dpkg -x "$package" "$work/root"
program=$work/root/usr/bin/canal
[[ $("$program" --version) == "$("$build/canal" --version)" ]] && pass version ||
  fail version "$("$program" --version 2>&1)"

# The packaged program draws what the built one draws.
"$program" --headless --keys '\r20\r{wait 100}x' --snapshot "5000:$work/packaged.png" 2>/dev/null
status=$?
"$build/canal" --headless --keys '\r20\r{wait 100}x' --snapshot "5000:$work/built.png" 2>/dev/null
[[ $status -eq 3 ]] && cmp -s "$work/packaged.png" "$work/built.png" && pass headless-run ||
  fail headless-run "status $status, or its picture differs from the built program's"

# The packaged program finds its window module: without a display it is the display it misses.
hint=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$program" </dev/null 2>&1 >/dev/null)
[[ $hint == "canal: no display for the window: set DISPLAY, or use --headless" ]] &&
  pass window-module || fail window-module "$hint"

"$here/check_desktop_files.sh" "$work/root/usr" && pass desktop-files ||
  fail desktop-files "see above"

echo "$passes passed, $failures failed"
[[ $failures -eq 0 ]]
