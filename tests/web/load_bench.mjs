// How fast the page loads on a slow phone network, and what Lighthouse makes of it: the web build
// (build-web/, from scripts/build-web) served by the README's compressing command (http-server,
// which sends the .br files), in headless Chromium (Debian's, on PATH).
//
//   node tests/web/load_bench.mjs [RUNS]      (after npm ci in tests/web)
//
// 1. A cold navigation (a fresh browser each time), RUNS times (default 5) on each network, its
//    processor slowed four times (CDP's CPU throttling, as a mid-range phone): to the first
//    title picture (the Gothic title drawn on the canvas), and, in the same run, to the load of
//    a blank page from the same kind of server, the floor that the network alone sets. The
//    networks: DevTools' "Slow 4G" (562.5 ms latency, 1.6 Mbit/s down, 750 kbit/s up) and a
//    slower one of 400 ms latency and 400 kbit/s each way. Every time, the medians, their ratio
//    and the bytes that came over the network; and what the page and its service worker take in
//    all (each file as the server sends it: its .br where there is one), and the size of
//    canal.wasm itself, uncompressed.
// 2. Lighthouse (mobile, its default throttling): the performance, best-practices and SEO scores.
// Exit status 1 when on Slow 4G the median is 2 s or more or 3 times the blank page's or more,
// the page and its worker take 80 KB or more, canal.wasm is 160 KB or more, or a score is below
// its target (performance 95, best practices 100, SEO 100).
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

import { builtFile, keptFiles, serveCompressed } from './serve.mjs';
import { findOnPath } from './walk.mjs';

const HERE = dirname(fileURLToPath(import.meta.url));
const BUILD = join(HERE, '..', '..', 'build-web');
const SLOW_4G = {
  offline: false,
  latency: 562.5,
  downloadThroughput: (1.6 * 1024 * 1024 / 8) * 0.9,
  uploadThroughput: (750 * 1024 / 8) * 0.9,
};
const SLOWER = { offline: false, latency: 400, downloadThroughput: 400 * 1000 / 8,
  uploadThroughput: 400 * 1000 / 8 };
const NETWORKS = [['Slow 4G', SLOW_4G], ['400 kbit/s, 400 ms', SLOWER]];
const CPU_SLOWDOWN = 4;
const LIMIT_MS = 2000;
const LIMIT_RATIO = 3;
const LIMIT_BYTES = 80 * 1000;
const LIMIT_WASM_BYTES = 160 * 1000;
const BLANK_PAGE = '<!doctype html><html lang="en"><meta charset="utf-8"><title>Blank</title>\n';
const TARGETS = { performance: 95, 'best-practices': 100, seo: 100 };
const CHROMIUM_FLAGS = ['--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];

// In the page from its start: notes the time since navigation when the title first shows, with
// the test the browser tests use (walk.mjs: more than 500 white pixels in the title's rows).
function watchForTitle() {
  const look = () => {
    const canvas = document.getElementById('screen');
    if (canvas) {
      const data = canvas.getContext('2d').getImageData(0, 0, 640, 100).data;
      let white = 0;
      for (let i = 0; i < data.length; i += 4) {
        if (data[i] === 255 && data[i + 1] === 255 && data[i + 2] === 255) ++white;
      }
      if (white > 500) {
        window.canalTitleMs = performance.now();
        return;
      }
    }
    requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
}

// The bytes of all that the page and its service worker fetch (the worker's list, sw.js), as
// the compressing server sends them.
function bytesOfEverything() {
  const files = ['sw.js', ...keptFiles(BUILD).map((name) => (name === './' ? 'index.html' : name))];
  return files.reduce((sum, name) => {
    const path = join(BUILD, name);
    return sum + statSync(existsSync(`${path}.br`) ? `${path}.br` : path).size;
  }, 0);
}

// A cold navigation to `url` on `network`, the processor slowed: resolves to the time of the
// title (or, for the blank page, of its load) since navigation, and the bytes that came.
async function loadOnce(url, network, blank) {
  const browser = await chromium.launch({ executablePath: findOnPath(['chromium',
    'chromium-browser']), headless: true, args: CHROMIUM_FLAGS });
  try {
    const context = await browser.newContext({ locale: 'uk-UA', viewport: { width: 390, height: 844 },
      deviceScaleFactor: 3, hasTouch: true, isMobile: true });
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', network);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: CPU_SLOWDOWN });
    let bytes = 0;
    cdp.on('Network.loadingFinished', (event) => { bytes += event.encodedDataLength; });
    if (!blank) await page.addInitScript(watchForTitle);
    await page.goto(url, { waitUntil: 'load', timeout: 60000 });
    const ms = blank ? await page.evaluate(
      () => performance.getEntriesByType('navigation')[0].loadEventEnd) : await page.evaluate(
      () => new Promise((done) => {
        const check = () => (window.canalTitleMs !== undefined ? done(window.canalTitleMs)
          : setTimeout(check, 50));
        check();
      }));
    await page.waitForLoadState('networkidle');
    return { ms, bytes };
  } finally {
    await browser.close();
  }
}

function lighthouseScores(url) {
  const folder = mkdtempSync(join(tmpdir(), 'canal-lighthouse-'));
  try {
    const report = join(folder, 'report.json');
    const flags = ['--headless=new', ...CHROMIUM_FLAGS];
    if (process.getuid?.() === 0) flags.push('--no-sandbox');
    const run = spawnSync(join(HERE, 'node_modules', '.bin', 'lighthouse'), [url,
      `--chrome-path=${findOnPath(['chromium', 'chromium-browser'])}`,
      `--chrome-flags=${flags.join(' ')}`, '--only-categories=performance,best-practices,seo',
      '--output=json', `--output-path=${report}`, '--quiet'], { encoding: 'utf8' });
    if (run.status !== 0) throw new Error(`lighthouse failed: ${run.stderr}`);
    const { categories, audits } = JSON.parse(readFileSync(report, 'utf8'));
    const failed = Object.values(audits)
      .filter((audit) => audit.score !== null && audit.score < 1 &&
        audit.scoreDisplayMode !== 'informative' && audit.scoreDisplayMode !== 'manual')
      .map((audit) => `${audit.id} (${audit.displayValue ?? audit.score})`);
    return { categories, failed };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

const medianMs = (loads) => [...loads].map((load) => load.ms).sort((a, b) => a - b)[
  Math.floor(loads.length / 2)];

// Each network in turn, the page and the blank page interleaved run by run; true when Slow 4G
// meets its targets.
async function navigations(pageUrl, blankUrl, runs) {
  let met = true;
  for (const [name, network] of NETWORKS) {
    const page = [];
    const blank = [];
    for (let run = 1; run <= runs; ++run) {
      blank.push(await loadOnce(blankUrl, network, true));
      page.push(await loadOnce(pageUrl, network, false));
      console.log(`${name}, CPU ${CPU_SLOWDOWN}x, run ${run}: the title after ` +
        `${Math.round(page.at(-1).ms)} ms (${(page.at(-1).bytes / 1000).toFixed(1)} KB over the ` +
        `network), a blank page ${Math.round(blank.at(-1).ms)} ms`);
    }
    const ratio = medianMs(page) / medianMs(blank);
    console.log(`${name}, CPU ${CPU_SLOWDOWN}x, medians: the title ${Math.round(medianMs(page))} ` +
      `ms, a blank page ${Math.round(medianMs(blank))} ms: ${ratio.toFixed(2)} times`);
    if (network === SLOW_4G) {
      console.log(`  (targets: under ${LIMIT_MS} ms, under ${LIMIT_RATIO} times a blank page)`);
      met = medianMs(page) < LIMIT_MS && ratio < LIMIT_RATIO;
    }
  }
  return met;
}

const runs = Number(process.argv[2] ?? 5);
const server = await serveCompressed(BUILD);
const blankFolder = mkdtempSync(join(tmpdir(), 'canal-blank-'));
writeFileSync(join(blankFolder, 'index.html'), BLANK_PAGE);
const blankServer = await serveCompressed(blankFolder);
let ok = true;
try {
  ok = await navigations(server.url, blankServer.url, runs);
  const everything = bytesOfEverything();
  console.log(`the page and its service worker take ${(everything / 1000).toFixed(1)} KB ` +
    `compressed in all (target under ${LIMIT_BYTES / 1000} KB)`);
  const wasm = statSync(join(BUILD, builtFile(BUILD, 'wasm'))).size;
  console.log(`canal.wasm is ${(wasm / 1000).toFixed(1)} KB uncompressed ` +
    `(target under ${LIMIT_WASM_BYTES / 1000} KB)`);
  ok &&= everything < LIMIT_BYTES && wasm < LIMIT_WASM_BYTES;

  const { categories, failed } = lighthouseScores(server.url);
  for (const [id, target] of Object.entries(TARGETS)) {
    const score = Math.round(categories[id].score * 100);
    console.log(`Lighthouse ${categories[id].title}: ${score} (target ${target})`);
    ok &&= score >= target;
  }
  if (failed.length > 0) console.log(`audits below full marks: ${failed.join(', ')}`);
} finally {
  await server.close();
  await blankServer.close();
  rmSync(blankFolder, { recursive: true, force: true });
}
console.log(ok ? 'PASS: every target met' : 'FAIL: a target was missed');
process.exitCode = ok ? 0 : 1;
