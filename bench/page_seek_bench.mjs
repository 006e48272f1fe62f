// Going back on the page (build-web/) in headless Chromium: a run of a demonstration of Q opened
// paused at a moment (as ?q=Q&t=MS asks), timed from the start of the run to the position the
// program reports there; then, each from a run opened there anew, Step back, Page Up and Home,
// each timed from the press to the program's word that the run stands paused where the move
// goes (before the moment; for Home the start of its pass). The median of RUNS for each, at each
// moment, for each Q, at each processor speed: THROTTLE slows the processor that many times
// (Chrome DevTools protocol Emulation.setCPUThrottlingRate; 4 is a phone's) once the page has
// loaded, for the runs and the moves alike.
// Needs scripts/build-web and the browser tests' packages (npm ci in tests/web), and a Chromium.
// Usage: node bench/page_seek_bench.mjs
//        MOMENTS=60250,3600250,28800250 Q=20,26,28 THROTTLE=1,4 RUNS=3 node bench/page_seek_bench.mjs
//   MOMENTS (ms), Q and THROTTLE are comma-separated lists; MOVES chooses among back, pageup and
//   home (default all three).
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { serve } from '../tests/web/serve.mjs';
import { findOnPath, until } from '../tests/web/walk.mjs';

const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..');
const { chromium } = createRequire(join(ROOT, 'tests/web/package.json'))('playwright-core');
const listOf = (name, fallback) => (process.env[name] ?? fallback).split(',');
const RUNS = Number(process.env.RUNS ?? 3);
const MOMENTS_MS = listOf('MOMENTS', '60250,3600250,28800250').map(Number);
const QS = listOf('Q', '20,26,28');
const THROTTLES = listOf('THROTTLE', '1').map(Number);
const MOVES = listOf('MOVES', 'back,pageup,home');
// How long one run may take to open or one move to land, at the slowest processor.
const LAND_TIMEOUT_MS = Number(process.env.LAND_TIMEOUT_MS ?? 600000);

// Has the page call `benchWatch`, when set, with where the run stands each time the program
// tells it, after the page has shown it (the seek bar and the buttons stay as they are).
function watchPositions(page) {
  return page.evaluate(() => {
    const canal = Module.canalPage;
    const shown = canal.position;
    window.benchWatch = null;
    canal.position = (...where) => {
      shown(...where);
      if (window.benchWatch) window.benchWatch(...where);
    };
  });
}

// Starts a run of a demonstration of `q` opened paused at `ms` and resolves to the milliseconds
// until the program says it stands there.
function openAt(page, ms, q) {
  return page.evaluate(([at, demonstrated]) => new Promise((resolve) => {
    const canal = Module.canalPage;
    let start = 0;
    canal.runKeys = () => `\r${demonstrated}\r`;
    canal.runStartAt = () => at;
    window.benchWatch = (atMs, paused) => {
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
  }), [ms, q]);
}

// Presses `move` (back: the Step back button; pageup: Page Up on the picture; home: Home on it)
// on the run paused at `from` and resolves to the milliseconds until the run stands paused
// where the move goes: before `from`, and at the start of the pass for Home.
async function press(page, move, from) {
  // Step back is enabled once the page has been told that the new run is paused, which may
  // come just after its position.
  if (move === 'back') await page.waitForFunction(() => !document.getElementById('step-back').disabled);
  return page.evaluate(([kind, at]) => new Promise((resolve) => {
    const start = performance.now();
    window.benchWatch = (atMs, paused, pass, passStartMs) => {
      if (paused && atMs < at && (kind !== 'home' || atMs === passStartMs)) {
        resolve(performance.now() - start);
      }
    };
    const key = (name) => document.getElementById('screen').dispatchEvent(
      new KeyboardEvent('keydown', { key: name, code: name, bubbles: true, cancelable: true }));
    if (kind === 'back') document.getElementById('step-back').click();
    else key(kind === 'home' ? 'Home' : 'PageUp');
  }), [move, from]);
}

async function within(promise, what) {
  let timer = null;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: not there in ${LAND_TIMEOUT_MS} ms`)),
      LAND_TIMEOUT_MS);
  });
  try {
    return await Promise.race([promise, late]);
  } finally {
    clearTimeout(timer);
  }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const MOVE_NAMES = { back: 'step back', pageup: 'Page Up', home: 'Home' };

const server = await serve(join(ROOT, 'build-web'));
const browser = await chromium.launch({
  executablePath: findOnPath(['chromium', 'chromium-browser']),
  headless: true,
  args: ['--disable-gpu', '--no-first-run'],
});
try {
  for (const throttle of THROTTLES) {
    const page = await browser.newPage();
    await page.goto(server.url);
    await until('the program runs',
      () => page.evaluate(() => document.body.dataset.state === 'running'), 10000);
    await watchPositions(page);
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: throttle });
    for (const q of QS) {
      for (const ms of MOMENTS_MS) {
        const opens = [];
        const moves = Object.fromEntries(MOVES.map((move) => [move, []]));
        for (let run = 0; run < RUNS; ++run) {
          for (const move of MOVES) {
            opens.push(await within(openAt(page, ms, q), `Q = ${q} opened at ${ms}`));
            moves[move].push(await within(press(page, move, ms), `${move} from ${ms}`));
          }
        }
        const figures = MOVES.map((move) => `${MOVE_NAMES[move]} ${median(moves[move]).toFixed(1)}`);
        console.log(`CPU ${throttle}x, Q = ${q}, at ${ms / 1000} s: open ` +
          `${median(opens).toFixed(1)} ms; ${figures.join(' ms, ')} ms (medians of ${RUNS})`);
      }
    }
    await page.close();
  }
} finally {
  await browser.close();
  await server.close();
}
