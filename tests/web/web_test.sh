#!/usr/bin/env bash
# The web build in three browsers: builds build-web/, installs the test's npm packages and runs
# the page's size, key, queue, text and layout tests and the browser tests in headless Chromium
# (Playwright; among them the page served by Debian's nginx with the README's server block),
# Firefox (puppeteer-core over WebDriver BiDi) and WebKit (MiniBrowser and WebKitWebDriver under
# Xvfb). Installs the browsers and drivers if missing (scripts/setup
# web-test). The tests of going back hold the page to the native program's headless pictures:
# CANAL_PROGRAM, else build/debug/canal or build/release/canal, built in debug if neither is. One test file at a time: the real-time checks share no processor with another
# browser.
# Screenshots go to build/web-screenshots. Prints PASS or FAIL; exits non-zero on failure.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

fail() {
  echo "FAIL: web test: $*"
  exit 1
}

"$root/scripts/setup" web-test || fail "cannot install what the test needs"

"$root/scripts/build-web" || fail "the web build failed"
if [[ -z ${CANAL_PROGRAM:-} && ! -x $root/build/debug/canal && ! -x $root/build/release/canal ]]; then
  (cd "$root" && cmake --preset debug >/dev/null && cmake --build --preset debug --target canal) ||
    fail "the native build failed"
fi
(cd "$here" && npm ci --no-audit --no-fund --loglevel=error) || fail "npm ci failed"
(cd "$here" && npm test) || fail "see above"
echo "PASS: web test"
