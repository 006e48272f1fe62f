// The page (build-web/) in headless Chromium, measured:
//  - timer wake-ups per second (setTimeout, setInterval and animation-frame callbacks that run)
//    on the title screen, in the menu and paused in a low-flow pass;
//  - key to echo: from a key press at the Q prompt to the picture that shows it (the page's
//    putImageData), median and largest of 30 presses;
//  - pixels written to the canvas during one low-flow pass against the pixels that changed;
//  - idle CPU: the CPU time of all the browser's processes over SECONDS with the page in the
//    menu, against the same with a blank page.
// Needs scripts/build-web and the browser tests' packages (npm ci in tests/web), and a Chromium.
// Usage: node bench/page_bench.mjs   SECONDS (default 10) sets the idle and wake-up spans.
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { serve } from '../tests/web/serve.mjs';
import { findOnPath, menuShown, titleShown, until } from '../tests/web/walk.mjs';

const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..');
const { chromium } = createRequire(join(ROOT, 'tests/web/package.json'))('playwright-core');
const SECONDS = Number(process.env.SECONDS ?? 10);
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// Counts the timer callbacks that run in the page.
function countTimers() {
  window.timerRuns = 0;
  for (const name of ['setTimeout', 'setInterval', 'requestAnimationFrame']) {
    const original = window[name];
    window[name] = function (callback, ...rest) {
      const counted = typeof callback === 'function'
        ? function (...args) { window.timerRuns += 1; return callback.apply(this, args); }
        : callback;
      return original.call(this, counted, ...rest);
    };
  }
}

async function timerRunsPerSecond(page, seconds) {
  const before = await page.evaluate(() => window.timerRuns);
  await sleep(seconds * 1000);
  return ((await page.evaluate(() => window.timerRuns)) - before) / seconds;
}

// Presses `key` at the canvas and resolves to the milliseconds until the page next draws.
function keyToPicture(page, key, code) {
  return page.evaluate(([k, c]) => new Promise((resolve) => {
    const page = Module.canalPage;
    const show = page.show;
    let start = 0;
    page.show = function (...args) {
      show.apply(this, args);
      page.show = show;
      resolve(performance.now() - start);
    };
    start = performance.now();
    document.getElementById('screen').dispatchEvent(
      new KeyboardEvent('keydown', { key: k, code: c, bubbles: true, cancelable: true }));
  }), [key, code]);
}

// The CPU time, in ms, that all the browser's processes have used so far.
async function browserCpuMs(session) {
  const { processInfo } = await session.send('SystemInfo.getProcessInfo');
  return processInfo.reduce((sum, p) => sum + p.cpuTime * 1000, 0);
}

async function idleCpuMs(session, seconds) {
  const before = await browserCpuMs(session);
  await sleep(seconds * 1000);
  return (await browserCpuMs(session)) - before;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const server = await serve(join(ROOT, 'build-web'));
const browser = await chromium.launch({
  executablePath: findOnPath(['chromium', 'chromium-browser']),
  headless: true,
  args: ['--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'],
});
try {
  const session = await browser.newBrowserCDPSession();
  const context = await browser.newContext({ viewport: { width: 1920, height: 969 } });
  const blank = await context.newPage();
  await blank.goto('data:text/html,<title>blank</title><p>blank</p>');
  await sleep(3000);  // the browser's own start-up settles
  const blankCpu = await idleCpuMs(session, SECONDS);
  await blank.close();

  const page = await context.newPage();
  await page.addInitScript(countTimers);
  await page.goto(server.url);
  const driver = { run: (expression) => page.evaluate(expression) };
  await until('the title screen', () => titleShown(driver), 10000);
  const title = await timerRunsPerSecond(page, SECONDS / 2);
  await page.keyboard.press('x');
  await until('the menu', () => menuShown(driver), 3000);
  await sleep(500);
  const menuCpu = await idleCpuMs(session, SECONDS);
  const menu = await timerRunsPerSecond(page, SECONDS / 2);

  await page.keyboard.press('Enter');
  await sleep(500);
  const echoes = [];
  for (let i = 0; i < 30; ++i) {
    echoes.push(await keyToPicture(page, '2', 'Digit2'));
    await sleep(50);
    echoes.push(await keyToPicture(page, 'Backspace', 'Backspace'));
    await sleep(50);
  }
  await page.keyboard.type('20');
  const shownBefore = await page.evaluate(() => ({ ...Module.canalPage.shown }));
  await page.keyboard.press('Enter');
  await sleep(1000);
  await page.keyboard.press('Pause');
  await sleep(500);
  const paused = await timerRunsPerSecond(page, SECONDS / 2);
  await page.keyboard.press('Pause');
  await sleep(20500 - 1000);
  const shownAfter = await page.evaluate(() => ({ ...Module.canalPage.shown }));
  const written = shownAfter.pixels - shownBefore.pixels;
  const changed = shownAfter.changed - shownBefore.changed;

  console.log(`timer wake-ups per second: title ${title.toFixed(1)}, menu ${menu.toFixed(1)},` +
    ` paused ${paused.toFixed(1)}`);
  console.log(`key to echo: median ${median(echoes).toFixed(1)} ms, largest` +
    ` ${Math.max(...echoes).toFixed(1)} ms (${echoes.length} presses)`);
  console.log(`one low-flow pass: ${written} pixels written in` +
    ` ${shownAfter.calls - shownBefore.calls} putImageData calls for ${changed} that changed` +
    ` (${(written / changed).toFixed(2)} times)`);
  console.log(`idle CPU over ${SECONDS} s: menu ${menuCpu.toFixed(0)} ms, blank page` +
    ` ${blankCpu.toFixed(0)} ms (${(menuCpu / blankCpu).toFixed(2)} times)`);
} finally {
  await browser.close();
  await server.close();
}
