// The page's main-thread time while it plays, after a short and after a long run, in headless
// Chromium: a low-flow demonstration opened paused at a moment (?q=20&t=MS, 5 s, 1 h and 8 h
// of program time), then played on; after SETTLE_MS of play, the main thread's busy time
// (the Chrome DevTools protocol's Performance metric TaskDuration: every task the renderer's
// main thread ran, the program's wasm, the page's scripts, style, layout and paint) is read
// at the start and the end of MEASURE_MS of real time, and printed per second of real time.
// Each moment is measured with the processor at full speed and slowed four times (CDP
// Emulation.setCPUThrottlingRate, a phone's), each in a fresh page.
// With several built pages (directories like build-web/) it measures each, interleaved, so
// that a change can be compared with the build before it in one run.
// Needs scripts/build-web and the browser tests' packages (npm ci in tests/web), and a Chromium.
// Usage: node bench/page_play_bench.mjs [build-dir ...]   (default build-web)
//   ROUNDS (default 1) repeats the whole set; MEASURE_MS (default 10000); SPEED (default 1);
//   THROTTLE (comma-separated rates, default 1,4) and MOMENTS (comma-separated program times in
//   ms, default 5000,3600000,28800000) choose fewer; COMPARE (a list of Q, such as 20,26,28)
//   measures that comparison (?compare=...&t=MS) instead of one run, and with COMPARE=both
//   each moment is measured as one run of Q = 20 and as the comparison 20,26,28, in turn.
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { serve } from '../tests/web/serve.mjs';
import { findOnPath, until } from '../tests/web/walk.mjs';
import { WHERE } from '../tests/web/moment.mjs';

const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..');
const { chromium } = createRequire(join(ROOT, 'tests/web/package.json'))('playwright-core');
// A program time as the figures name it: 5 s, 1 min, 8 h.
const momentName = (ms) => (ms % 3600000 === 0 ? `${ms / 3600000} h`
  : ms % 60000 === 0 ? `${ms / 60000} min` : `${ms / 1000} s`);
const listOf = (text, fallback) => (text ?? fallback).split(',').map(Number);
const MOMENTS = listOf(process.env.MOMENTS, '5000,3600000,28800000')
  .map((ms) => [momentName(ms), ms]);
const THROTTLES = listOf(process.env.THROTTLE, '1,4');
const SETTLE_MS = 2000; // after Play, before measuring: the first pictures and chapters
const MEASURE_MS = Number(process.env.MEASURE_MS ?? 10000);
const ROUNDS = Number(process.env.ROUNDS ?? 1);
const SPEED = Number(process.env.SPEED ?? 1);
const OPEN_TIMEOUT_MS = 180000;
// What is played: one run of Q = 20, or a comparison.
const QUERIES = process.env.COMPARE === 'both' ? ['q=20', 'compare=20,26,28']
  : [process.env.COMPARE ? `compare=${process.env.COMPARE}` : 'q=20'];

const builds = process.argv.length > 2 ? process.argv.slice(2) : [join(ROOT, 'build-web')];

// The main thread's busy time per second of real time while the page at `url` plays, in a
// fresh page, the processor slowed `throttle` times.
async function playingLoad(browser, url, throttle) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  try {
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Performance.enable', { timeDomain: 'timeTicks' });
    await page.goto(url);
    await until('paused at the moment', async () => {
      const where = await page.evaluate(WHERE);
      return where.paused && where.bar;
    }, OPEN_TIMEOUT_MS, 100);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: throttle });
    await page.click('#pause');
    await until('playing', async () => !(await page.evaluate(WHERE)).paused, 10000);
    await page.waitForTimeout(SETTLE_MS);
    const taskSeconds = async () => {
      const { metrics } = await cdp.send('Performance.getMetrics');
      const value = (name) => metrics.find((metric) => metric.name === name).value;
      return { busy: value('TaskDuration'), at: value('Timestamp') };
    };
    const before = await taskSeconds();
    const fromMs = (await page.evaluate(WHERE)).ms;
    await page.waitForTimeout(MEASURE_MS);
    const after = await taskSeconds();
    const where = await page.evaluate(WHERE);
    if (where.paused) throw new Error(`${url}: paused while measured`);
    const ticks = await page.evaluate(() => document.querySelectorAll('#seek *').length);
    return {
      msPerSecond: ((after.busy - before.busy) / (after.at - before.at)) * 1000,
      played: (where.ms - fromMs) / 1000,
      elements: ticks,
    };
  } finally {
    await page.close();
  }
}

const servers = await Promise.all(builds.map((dir) => serve(resolve(dir))));
const browser = await chromium.launch({
  executablePath: findOnPath(['chromium', 'chromium-browser']),
  headless: true,
  args: ['--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'],
});
try {
  console.log(`main-thread time per second of real time, ${MEASURE_MS / 1000} s of play at ` +
    `speed ${SPEED} measured after ${SETTLE_MS / 1000} s (?${QUERIES.join(', ?')}&t=...)`);
  for (let round = 1; round <= ROUNDS; ++round) {
    for (const throttle of THROTTLES) {
      for (const [name, ms] of MOMENTS) {
        for (const [i, server] of servers.entries()) for (const query of QUERIES) {
          const speed = SPEED === 1 ? '' : `&speed=${SPEED}`;
          const load = await playingLoad(browser, `${server.url}?${query}&t=${ms}${speed}`,
            throttle);
          console.log(`${builds[i]} ?${query}: CPU ${throttle}x, after ${name}: ` +
            `${load.msPerSecond.toFixed(1)} ms/s (played ${load.played.toFixed(1)} s of ` +
            `program time; ${load.elements} elements in the seek bar)`);
        }
      }
    }
  }
} finally {
  await browser.close();
  await Promise.all(servers.map((server) => server.close()));
}
