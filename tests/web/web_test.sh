#!/usr/bin/env bash
# The web build in three browsers: builds build-web/, installs the test's npm packages and runs
# the key, queue and layout tests and the browser tests in headless Chromium (Playwright),
# Firefox (puppeteer-core over WebDriver BiDi) and WebKit (MiniBrowser and WebKitWebDriver
# under Xvfb). Installs the browsers and drivers with apt-get if missing (as root or through
# sudo). One test file at a time: the real-time checks share no processor with another browser.
# Screenshots go to build/web-screenshots. Prints PASS or FAIL; exits non-zero on failure.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

fail() {
  echo "FAIL: web test: $*"
  exit 1
}

missing=()
command -v chromium >/dev/null || command -v chromium-browser >/dev/null || missing+=(chromium)
command -v firefox-esr >/dev/null || command -v firefox >/dev/null || missing+=(firefox-esr)
command -v WebKitWebDriver >/dev/null || missing+=(webkit2gtk-driver)
command -v Xvfb >/dev/null || missing+=(xvfb)
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "Installing: ${missing[*]}"
  as_root=()
  [[ $(id -u) -eq 0 ]] || as_root=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update -q && "${as_root[@]}" apt-get install -y -q "${missing[@]}" ||
    fail "cannot install ${missing[*]}"
fi

"$root/scripts/build-web" || fail "the web build failed"
(cd "$here" && npm ci --no-audit --no-fund --loglevel=error) || fail "npm ci failed"
(cd "$here" && node --test --test-concurrency=1 keys_test.mjs layout_test.mjs browser_test.mjs \
  firefox_test.mjs webkit_test.mjs) || fail "see above"
echo "PASS: web test"
