#!/usr/bin/env bash
# Lighthouse (the npm package of tests/web, against Debian's Chromium) on the web build: serves
# build-web/ on a free port and audits the page as a phone (Lighthouse's default) and as a
# desktop, printing Accessibility, Best practices and Performance and the load's figures
# (cumulative layout shift, first and largest contentful paint, total blocking time). Needs
# scripts/build-web and `npm ci` in tests/web to have run. OUT keeps the JSON reports.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
web="$root/tests/web"
out=${OUT:-$(mktemp -d)}
port=${PORT:-8765}

node "$web/serve.mjs" "$root/build-web" "$port" >/dev/null &
server=$!
trap 'kill "$server"' EXIT
sleep 1

for form in mobile desktop; do
  preset=()
  [ "$form" = desktop ] && preset=(--preset=desktop)
  "$web/node_modules/.bin/lighthouse" "http://127.0.0.1:$port/" "${preset[@]}" \
    --chrome-path="$(command -v chromium)" \
    --chrome-flags="--headless=new --no-sandbox --disable-gpu" \
    --only-categories=accessibility,best-practices,performance \
    --output=json --output-path="$out/$form.json" --quiet
  node -e '
    const r = require(process.argv[1]);
    const c = r.categories;
    const a = (id) => r.audits[id].numericValue;
    console.log(`${process.argv[2]}: Lighthouse ${r.lighthouseVersion}, accessibility ` +
      `${c.accessibility.score * 100}, best practices ${c["best-practices"].score * 100}, ` +
      `performance ${Math.round(c.performance.score * 100)}; layout shift ` +
      `${a("cumulative-layout-shift").toFixed(3)}, first paint ` +
      `${Math.round(a("first-contentful-paint"))} ms, largest paint ` +
      `${Math.round(a("largest-contentful-paint"))} ms, blocking ${Math.round(a("total-blocking-time"))} ms`);
  ' "$out/$form.json" "$form"
done
