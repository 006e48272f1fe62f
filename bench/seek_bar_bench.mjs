// Seeking on the page (build-web/) in headless Chromium: a low-flow demonstration opened paused
// ten minutes of program time in (?q=20&t=600000, itself a rebuild of those ten minutes), then
// taps on the seek bar at places along it, back and forth, each timed from the tap to the
// program's word that the run stands at the new moment (Module.canalPage.position), and the
// same for Step back. Prints each time, the median and the largest.
// Needs scripts/build-web and the browser tests' packages (npm ci in tests/web), and a Chromium.
// Usage: node bench/seek_bar_bench.mjs
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { serve } from '../tests/web/serve.mjs';
import { findOnPath, until } from '../tests/web/walk.mjs';
import { WHERE } from '../tests/web/moment.mjs';

const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..');
const { chromium } = createRequire(join(ROOT, 'tests/web/package.json'))('playwright-core');
const TEN_MINUTES_MS = 600000;
// Places along the bar, 0 to 1, in the order they are tapped: back, forth, and near.
const PLACES = [0.02, 0.98, 0.5, 0.1, 0.9, 0.3, 0.7, 0.51, 0.49, 0.02];
const STEPS_BACK = 5;

// Runs `act` in the page (a tap or a click) and resolves to { took, ms }: the ms from it to the
// program's position at another moment, measured in the page, and that moment.
async function timedMove(page, act) {
  await page.evaluate(() => {
    const canal = Module.canalPage;
    const from = Number(document.getElementById('seek-track').getAttribute('aria-valuenow'));
    window.moveTime = new Promise((resolve) => {
      const position = canal.position;
      const started = () => window.moveStart;
      canal.position = function (ms, ...rest) {
        position.call(this, ms, ...rest);
        if (ms !== from && rest[0]) {
          canal.position = position;
          resolve({ took: performance.now() - started(), ms });
        }
      };
    });
    window.moveStart = performance.now();
    for (const name of ['pointerdown', 'click']) {
      addEventListener(name, () => { window.moveStart = performance.now(); },
        { capture: true, once: true });
    }
  });
  await act();
  return page.evaluate(() => window.moveTime);
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
// The moves' times and where each landed, then the median and the largest time.
function summary(moves) {
  const times = moves.map((move) => move.took);
  return `${moves.map((m) => `${m.took.toFixed(0)} (to ${(m.ms / 1000).toFixed(1)} s)`)
    .join(', ')} ms; median ${median(times).toFixed(0)} ms, largest ` +
    `${Math.max(...times).toFixed(0)} ms`;
}

const server = await serve(join(ROOT, 'build-web'));
const browser = await chromium.launch({
  executablePath: findOnPath(['chromium', 'chromium-browser']),
  headless: true,
  args: ['--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'],
});
try {
  const page = await browser.newPage({ viewport: { width: 1920, height: 969 } });
  const opened = Date.now();
  await page.goto(`${server.url}?q=20&t=${TEN_MINUTES_MS}`);
  await until('paused ten minutes in', async () => {
    const where = await page.evaluate(WHERE);
    return where.paused && where.ms === TEN_MINUTES_MS && where.bar;
  }, 60000);
  console.log(`opened paused at 10:00.0 of program time ${Date.now() - opened} ms after the ` +
    'page was asked for (loading the page included)');

  const box = await page.locator('#seek-track').boundingBox();
  const taps = [];
  for (const place of PLACES) {
    const x = box.x + place * box.width;
    taps.push(await timedMove(page, () => page.mouse.click(x, box.y + box.height / 2)));
  }
  console.log(`a tap on the seek bar to a moment of the ten minutes: ${summary(taps)}`);

  const backs = [];
  for (let i = 0; i < STEPS_BACK; ++i) {
    backs.push(await timedMove(page, () => page.click('#step-back')));
  }
  console.log(`Step back: ${summary(backs)}`);
} finally {
  await browser.close();
  await server.close();
}
