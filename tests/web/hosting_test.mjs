// The page served as a course site would serve it: by Debian's nginx with the README's server
// block (docs/hosting/nginx-site.conf: brotli and gzip files as they are, a strict
// Content-Security-Policy, cache headers), in headless Chromium; a kept copy that went bad and
// heals; the page in a sandboxed frame of a course page, with and without allow-same-origin,
// and the clear message where the host forbids what it needs; the fonts' acknowledgements in
// the About dialog and in canal.html. Screenshots of the frames go to CANAL_SCREENSHOTS
// (default build/web-screenshots). Needs scripts/build-web to have run, nginx with its
// brotli module (scripts/setup web-test) and a Chromium on PATH.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

import { NGINX_SITE, serveWithNginx } from './nginx.mjs';
import { builtFile, keptDigests, serve } from './serve.mjs';
import { findOnPath, titleShown, until, watchedPage } from './walk.mjs';

const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const BUILD = join(ROOT, 'build-web');
const SHOTS = process.env.CANAL_SCREENSHOTS ?? join(ROOT, 'build', 'web-screenshots');
const HERSHEY_COPYRIGHT = '/usr/share/doc/hershey-fonts-data/copyright';
const LAUNCH = { headless: true, args: ['--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'] };
const TITLE_MS = 15000;

const launch = () => chromium.launch({ executablePath: findOnPath(['chromium',
  'chromium-browser']), ...LAUNCH });
// A page or a frame as a driver of walk.mjs's checks.
const driverOf = (frame) => ({ run: (expression) => frame.evaluate(expression) });

// The acknowledgement the Hershey fonts' licence asks to go with their data, as the licence
// words it, in one line: its two items, from "The Hershey Fonts" to "(mit-eddie!...)".
function hersheyAcknowledgement() {
  const licence = readFileSync(HERSHEY_COPYRIGHT, 'utf8');
  const items = /- (The Hershey Fonts[\s\S]*?)- (The format[\s\S]*?hurt\))/.exec(licence);
  assert.ok(items, `${HERSHEY_COPYRIGHT} has the acknowledgement`);
  return `${items[1]} ${items[2]}`.replace(/\s+/g, ' ').trim();
}

const oneLine = (text) => text.replace(/\s+/g, ' ').trim();

test('served by nginx with the README\'s server block', async (t) => {
  const server = await serveWithNginx(BUILD);
  const browser = await launch();
  try {
    const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
    const { page, problems } = await watchedPage(context);
    const headers = {};
    page.on('response', (response) => {
      headers[response.url().slice(server.url.length)] = response.headers();
    });
    await page.goto(server.url);
    await until('the title screen', () => titleShown(driverOf(page)), TITLE_MS);

    await t.test('the page, its style, script and program come as brotli, cached as named',
      () => {
        const files = [['', 'no-cache'], [builtFile(BUILD, 'css'), 'immutable'],
          [builtFile(BUILD, 'js'), 'immutable'], [builtFile(BUILD, 'wasm'), 'immutable']];
        for (const [file, cache] of files) {
          const got = headers[file];
          assert.ok(got, `${file || 'the page'} was fetched`);
          assert.equal(got['content-encoding'], 'br', file || 'the page');
          assert.match(got.vary ?? '', /Accept-Encoding/i, file || 'the page');
          assert.match(got['cache-control'] ?? '', new RegExp(cache), file || 'the page');
        }
      });

    await t.test('the strict Content-Security-Policy is sent and nothing breaks it', () => {
      const policy = headers['']['content-security-policy'] ?? '';
      for (const directive of ["default-src 'self'", "script-src 'self' 'wasm-unsafe-eval'",
        "style-src 'self'"]) {
        assert.ok(policy.includes(directive), `${directive} in ${policy}`);
      }
      assert.deepEqual(problems, [], 'no violation, no error');
    });

    await t.test('the About dialog gives the Hershey acknowledgement as its licence words it',
      async () => {
        await page.click('#about-button');
        assert.ok(await page.isVisible('#about'));
        assert.equal(oneLine(await page.innerText('#hershey-acknowledgement')),
          hersheyAcknowledgement());
        assert.match(await page.textContent('#about'), /canal/);
        await page.keyboard.press('Escape');
        await until('the dialog closed', () => page.evaluate(
          () => !document.getElementById('about').open), 2000);
      });

    // A program instance a run, from the one compiled program, under the same policy.
    await t.test('a comparison runs under it', async () => {
      await page.goto(`${server.url}?compare=20,28&t=3200`);
      await until('both runs paused at 3200 ms', () => page.evaluate(() => {
        const shown = Module.canalPage.comparison();
        return shown.started && shown.runs.every((run) => run.paused && run.where?.ms === 3200);
      }), TITLE_MS);
    });
    assert.deepEqual(problems, []);
    await context.close();
  } finally {
    await browser.close();
    await server.close();
  }
});

test('canal.html carries the acknowledgement with the font data', () => {
  const single = readFileSync(join(BUILD, 'canal.html'), 'utf8');
  const list = /<ul id="hershey-acknowledgement"[^>]*>([\s\S]*?)<\/ul>/.exec(single);
  assert.ok(list, 'canal.html has the acknowledgement');
  assert.equal(oneLine(list[1].replace(/<[^>]*>/g, ' ')), hersheyAcknowledgement());
});

test('the README gives the server block the test serves', () => {
  const readme = readFileSync(join(ROOT, 'README.md'), 'utf8');
  const block = readFileSync(NGINX_SITE, 'utf8');
  const server = block.slice(block.indexOf('server {'));
  assert.ok(readme.includes(server.trim()), 'README.md quotes docs/hosting/nginx-site.conf');
});

// The kept copy of the program replaced by what a Wi-Fi login page would answer, in the
// worker's cache: the next load runs all the same, and the cache holds the build's copy again.
test('a bad kept copy of the program heals on the next load', async () => {
  const server = await serveWithNginx(BUILD);
  const browser = await launch();
  try {
    const context = await browser.newContext();
    const { page, problems } = await watchedPage(context);
    await page.goto(server.url);
    const program = builtFile(BUILD, 'wasm');
    const expected = Object.keys(keptDigests(BUILD)).length;
    await until('every file kept', () => page.evaluate(async (count) => {
      const names = await caches.keys();
      return names.length === 1 &&
        (await (await caches.open(names[0])).keys()).length === count &&
        navigator.serviceWorker.controller !== null;
    }, expected), 10000);
    const kept = () => page.evaluate(async (name) => {
      const cache = await caches.open((await caches.keys())[0]);
      const response = await cache.match(new URL(name, location.href).href);
      const hash = await crypto.subtle.digest('SHA-256', await response.arrayBuffer());
      return `sha256-${btoa(String.fromCharCode(...new Uint8Array(hash)))}`;
    }, program);
    await page.evaluate(async (name) => {
      const cache = await caches.open((await caches.keys())[0]);
      await cache.put(new URL(name, location.href).href, new Response(
        '<!doctype html><title>Log in to the Wi-Fi</title>',
        { headers: { 'Content-Type': 'text/html' } }));
    }, program);
    assert.notEqual(await kept(), keptDigests(BUILD)[program], 'the copy is bad');

    await page.reload();
    await until('the title screen', () => titleShown(driverOf(page)), TITLE_MS);
    assert.equal(await page.evaluate(() => document.body.dataset.state), 'running');
    assert.equal(await kept(), keptDigests(BUILD)[program], 'the build\'s copy is kept again');
    assert.deepEqual(problems, []);
    await context.close();
  } finally {
    await browser.close();
    await server.close();
  }
});

// A course page, on an origin of its own, with the page in a frame sandboxed as `sandbox`.
function coursePage(folder, pageUrl, sandbox) {
  writeFileSync(join(folder, 'index.html'), `<!doctype html><meta charset="utf-8">
<title>A course</title><link rel="icon" href="data:,"><h1>Canal regulation</h1>
<iframe src="${pageUrl}" sandbox="${sandbox}" allow="fullscreen" width="960" height="600"
  title="Canal"></iframe>`);
}

const frameOf = (page, url) => page.frames().find((frame) => frame.url().startsWith(url));

test('in a sandboxed frame of a course page', async (t) => {
  const nginx = await serveWithNginx(BUILD);
  const plain = await serve(BUILD); // sends no Access-Control-Allow-Origin
  const folder = mkdtempSync(join(tmpdir(), 'canal-course-'));
  const course = await serve(folder);
  const browser = await launch();
  try {
    const cases = [
      ['allow-scripts allow-same-origin', nginx, 'runs'],
      ['allow-scripts', nginx, 'runs'],
      ['allow-scripts', plain, 'says why not'],
    ];
    for (const [index, [sandbox, server, outcome]] of cases.entries()) {
      await t.test(`sandbox="${sandbox}", ${server === nginx ? 'nginx' : 'a server without CORS'}: ${outcome}`,
        async () => {
          coursePage(folder, server.url, sandbox);
          const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
          const { page, problems } = await watchedPage(context);
          await page.goto(course.url);
          await until('the frame', () => frameOf(page, server.url) !== undefined, 5000);
          const frame = frameOf(page, server.url);
          if (outcome === 'runs') {
            await until('the title screen in the frame', () => titleShown(driverOf(frame)),
              TITLE_MS);
            // The page notes its language in its address, which a frame without an origin
            // of its own may refuse it.
            await frame.selectOption('#language', 'en');
            assert.equal(await frame.evaluate(() => document.documentElement.lang), 'en');
            assert.deepEqual(problems, []);
          } else {
            await until('the page failed', () => frame.evaluate(
              () => document.body.dataset.state === 'failed'), TITLE_MS);
            assert.match(await frame.textContent('#status'), /Access-Control-Allow-Origin/);
            const box = await frame.evaluate(() => {
              const r = document.getElementById('status').getBoundingClientRect();
              return { top: r.top, bottom: r.bottom, height: innerHeight };
            });
            assert.ok(box.top >= 0 && box.bottom <= box.height, `seen in the frame: ${
              JSON.stringify(box)}`);
          }
          mkdirSync(SHOTS, { recursive: true });
          await page.screenshot({ path: join(SHOTS, `chromium-course-frame-${index + 1}.png`) });
          await context.close();
        });
    }
  } finally {
    await browser.close();
    await Promise.all([nginx.close(), plain.close(), course.close()]);
    rmSync(folder, { recursive: true, force: true });
  }
});
