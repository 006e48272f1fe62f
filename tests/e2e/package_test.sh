#!/usr/bin/env bash
# The Debian package of a build: made with CPack, checked field by field and by lintian (no error,
# no warning), made again for the same bytes, unpacked into a scratch root with `dpkg -x`, and
# the program run from there. A build with the flags of dpkg-buildflags passes all of it
# (tests/e2e/debian_build_test.sh); one without them lacks the hardening that lintian asks for.
#
#   package_test.sh BUILD_DIR
#
# Needs dpkg-dev (dpkg-shlibdeps), lintian, desktop-file-validate, appstreamcli, ImageMagick,
# man and groff (scripts/setup test).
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

# The same build packaged again, at another time, is the same bytes.
sleep 1  # a package that took the clock's time would now differ
if cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/again" >"$work/cpack.log" 2>&1 &&
  cmp -s "$package" "$work"/again/canal_*.deb; then
  pass reproducible
else
  fail reproducible "a second package of the same build differs"
fi

# lintian: no error and no warning, with the overrides of packaging/lintian-overrides; and none
# of the tags of a careless build, whatever their severity: every hardening feature that
# dpkg-buildflags has (lintian asks for those the environment asks for), no section that
# debhelper strips, no ldconfig for a private module.
tags=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all \
  lintian --info --show-overrides --tag-display-limit 0 "$package" 2>&1)
careless='hardening-|binary-has-unneeded-section|maintscript-calls-ldconfig|no-copyright|no-changelog'
[[ -z $(grep -E '^[EW]: ' <<<"$tags") && -z $(grep -E "^[IPX]: canal[^:]*: ($careless)" <<<"$tags") ]] &&
  pass lintian || fail lintian "$tags"
grep -E '^[IOPX]: ' <<<"$tags" | sed 's/^/     lintian /'  # for the log: what may stay

# The version: the program's with the Debian revision of packaging/changelog.
version=$("$build/canal" --version | sed -n '1s/^canal //p')
[[ $(field Package) == canal && $(field Version) == "$version"-* && $(field Section) == education ]] &&
  pass fields || fail fields "$(field Package) $(field Version) $(field Section)"
dpkg -x "$package" "$work/root"
[[ $(zcat "$work/root/usr/share/doc/canal/changelog.Debian.gz" | head -1) == \
  "canal ($(field Version)) "* ]] && pass changelog || fail changelog "not of $(field Version)"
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

# The files of `cmake --install`, under /usr, and the Debian changelog; no maintainer scripts.
contents=$(dpkg-deb --contents "$package" | awk '{print $6}' | grep -v '/$' | LC_ALL=C sort)
id=$(sed -n 's/^CANAL_APP_ID:[A-Z]*=//p' "$build/CMakeCache.txt")
module=$(grep -F /canal-window.so <<<"$contents")
[[ $contents == "./usr/bin/canal
$module
./usr/share/applications/$id.desktop
./usr/share/bash-completion/completions/canal
./usr/share/doc/canal/changelog.Debian.gz
./usr/share/doc/canal/copyright
./usr/share/icons/hicolor/256x256/apps/canal.png
./usr/share/icons/hicolor/48x48/apps/canal.png
./usr/share/lintian/overrides/canal
./usr/share/man/man1/canal.1.gz
./usr/share/metainfo/$id.metainfo.xml" && $module == ./usr/lib/*/canal/canal-window.so ]] &&
  pass contents || fail contents "$contents"
scripts=$(dpkg-deb --ctrl-tarfile "$package" | tar -t | grep -E 'post|pre' || true)
[[ -z $scripts ]] && pass no-maintainer-scripts || fail no-maintainer-scripts "$scripts"

# The binaries as a packager's build makes them, whatever lintian's data ask for: the hardening
# of dpkg-buildflags (read-only relocations bound at start, the stack protector; lintian checks
# that the C library's functions are called in their checked forms) and nothing of the
# compiler's .comment.
unhardened=()
while IFS= read -r -d '' binary; do
  name=${binary#"$work/root"}
  readelf -lW "$binary" | grep -q GNU_RELRO || unhardened+=("$name: no RELRO")
  readelf -dW "$binary" | grep -qE 'BIND_NOW|FLAGS_1.*NOW' || unhardened+=("$name: no BIND_NOW")
  readelf -SW "$binary" | grep -qF ' .comment' && unhardened+=("$name: a .comment section")
  readelf --dyn-syms -W "$binary" | grep -q '__stack_chk_fail' || unhardened+=("$name: no stack protector")
done < <(find "$work/root" -type f \( -path '*/bin/canal' -o -name '*.so' \) -print0)
[[ ${#unhardened[@]} -eq 0 ]] && pass hardening || fail hardening "${unhardened[*]}"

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
