// Going back on the page (build-web/) in headless Chromium: a run opened paused at a moment of
// the first ten minutes of program time (as ?q=28&t=MS asks), from the start of the run to the
// position the program reports there, and Home from there back to the start of the pass; the
// median of RUNS (default 5) for each moment. MOMENTS (ms, comma-separated) and Q choose others:
// Home from a moment hours in replays from the run's checkpoints, the opening from its start.
// Needs scripts/build-web and the browser tests' packages (npm ci in tests/web), and a Chromium.
// Usage: node bench/page_seek_bench.mjs
//        MOMENTS=60000,3600000,28800000 Q=26 RUNS=3 node bench/page_seek_bench.mjs
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { serve } from '../tests/web/serve.mjs';
import { findOnPath, until } from '../tests/web/walk.mjs';

const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..');
const { chromium } = createRequire(join(ROOT, 'tests/web/package.json'))('playwright-core');
const RUNS = Number(process.env.RUNS ?? 5);
// A quarter second past each moment, as bench/run_length_bench.cpp opens: a pass of the normal
// class may begin on the minute, and Home there would not move.
const MOMENTS_MS = (process.env.MOMENTS ?? '60000,300000,600000').split(',').map((ms) => Number(ms) + 250);
const Q = process.env.Q ?? '28';

// Starts a run of a demonstration of Q (high flow by default) opened paused at `ms` and
// resolves to the
// milliseconds until the program says it stands there.
function openAt(page, ms) {
  return page.evaluate(([at, q]) => new Promise((resolve) => {
    const canal = Module.canalPage;
    let start = 0;
    canal.runKeys = () => `\r${q}\r`;
    canal.runStartAt = () => at;
    canal.position = (atMs, paused) => {
      if (paused && atMs === at) resolve(performance.now() - start);
    };
    // The page starts the next run once this one has ended (its Restart button).
    const ended = canal.ended;
    canal.ended = function (status) {
      canal.ended = ended;
      start = performance.now();
      ended.call(this, status);
    };
    document.getElementById('restart').click();
  }), [ms, Q]);
}

// Presses Home on the paused run and resolves to the milliseconds until the pass's start stands.
function home(page) {
  return page.evaluate(() => new Promise((resolve) => {
    const canal = Module.canalPage;
    const start = performance.now();
    canal.position = (atMs, paused, pass, passStartMs) => {
      if (paused && atMs === passStartMs) resolve(performance.now() - start);
    };
    document.getElementById('screen').dispatchEvent(
      new KeyboardEvent('keydown', { key: 'Home', code: 'Home', bubbles: true, cancelable: true }));
  }));
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const server = await serve(join(ROOT, 'build-web'));
const browser = await chromium.launch({
  executablePath: findOnPath(['chromium', 'chromium-browser']),
  headless: true,
  args: ['--disable-gpu', '--no-first-run'],
});
try {
  const page = await browser.newPage();
  await page.goto(server.url);
  await until('the program runs', () => page.evaluate(() => document.body.dataset.state === 'running'),
    10000);
  for (const ms of MOMENTS_MS) {
    const opens = [];
    const homes = [];
    for (let run = 0; run < RUNS; ++run) {
      opens.push(await openAt(page, ms));
      homes.push(await home(page));
    }
    console.log(`Q = ${Q}, open paused at ${(ms - 250) / 1000} s + 250 ms: median ${median(opens).toFixed(1)} ms; ` +
      `Home from there: median ${median(homes).toFixed(1)} ms (${RUNS} runs)`);
  }
} finally {
  await browser.close();
  await server.close();
}
