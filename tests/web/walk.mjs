// What the browser tests share: reading the canvas, waiting for a condition, finding a program
// on PATH, and the walk a student makes with taps alone: from the title screen to a running
// demonstration of Q = 20, then stopping it and leaving. A driver runs the walk in one browser:
// { run(expression) -> its value in the page, tap(selector) }.
import assert from 'node:assert/strict';
import { accessSync, constants, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { delimiter, join } from 'node:path';

const require = createRequire(import.meta.url);
const { legendElement, sharpFilter, sharpRegion } = require('../../web/layout.js');
const AXE_SOURCE = readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

export const BLUE = [0x00, 0x00, 0xaa];
export const LIGHT_GREEN = [0x55, 0xff, 0x55];
export const LIGHT_RED = [0xff, 0x55, 0x55];
export const WHITE = [0xff, 0xff, 0xff];
export const BLACK = [0, 0, 0];
export const PALETTE = [
  0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
  0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
];
export const TITLE_AREA = [0, 0, 639, 99];
export const PROMPT_AREA = [240, 400, 343, 407];
export const ECHO_CELL = [24, 64, 31, 79]; // the first character typed after "Q="
export const REGULATOR_2 = legendElement('regulator2').circle.slice(0, 2); // its centre

export function findOnPath(names) {
  for (const folder of (process.env.PATH ?? '').split(delimiter)) {
    for (const name of names) {
      try {
        accessSync(join(folder, name), constants.X_OK);
        return join(folder, name);
      } catch {
        // not in this folder
      }
    }
  }
  throw new Error(`none of ${names.join(', ')} on PATH`);
}

// An expression that gives the canvas pixels in [x0, x1] x [y0, y1] as [r, g, b] triples.
export function pixelsExpression(x0, y0, x1, y1) {
  return `(() => {
    const data = document.getElementById('screen').getContext('2d')
      .getImageData(${x0}, ${y0}, ${x1 - x0 + 1}, ${y1 - y0 + 1}).data;
    const out = [];
    for (let i = 0; i < data.length; i += 4) out.push([data[i], data[i + 1], data[i + 2]]);
    return out;
  })()`;
}

export const same = (a, b) => a[0] === b[0] && a[1] === b[1] && a[2] === b[2];

export async function pixels(driver, x0, y0, x1, y1) {
  return driver.run(pixelsExpression(x0, y0, x1, y1));
}

export async function pixel(driver, x, y) {
  return (await pixels(driver, x, y, x, y))[0];
}

// An expression that gives how many canvas pixels in [x0, x1] x [y0, y1] are [r, g, b]. The
// page counts them itself: the answer is one number, where the pixels of the title area would
// be some 64000 triples a poll, a result that WebKitWebDriver could not parse on a loaded
// machine.
export function countExpression([x0, y0, x1, y1], [r, g, b]) {
  return `(() => {
    const data = document.getElementById('screen').getContext('2d')
      .getImageData(${x0}, ${y0}, ${x1 - x0 + 1}, ${y1 - y0 + 1}).data;
    let n = 0;
    for (let i = 0; i < data.length; i += 4) {
      if (data[i] === ${r} && data[i + 1] === ${g} && data[i + 2] === ${b}) ++n;
    }
    return n;
  })()`;
}

export async function count(driver, rect, colour) {
  return driver.run(countExpression(rect, colour));
}

// Polls `condition` until it holds; fails with `what` after `timeoutMs`. Returns the time taken.
// The options of a headless Firefox (puppeteer-core) on the profile folder `profile`, in
// Ukrainian, the page's own language (the page follows the browser's).
export const firefoxOptions = (profile) => ({
  browser: 'firefox',
  executablePath: findOnPath(['firefox-esr', 'firefox']),
  headless: true,
  userDataDir: profile,
  extraPrefsFirefox: { 'intl.accept_languages': 'uk-UA, uk', 'intl.locale.requested': 'uk-UA' },
});

export async function until(what, condition, timeoutMs, pollMs = 25) {
  const start = Date.now();
  while (!(await condition())) {
    if (Date.now() - start > timeoutMs) assert.fail(`${what}: not within ${timeoutMs} ms`);
    await new Promise((done) => setTimeout(done, pollMs));
  }
  return Date.now() - start;
}

export async function menuShown(driver) {
  return same(await pixel(driver, 16, 421), BLUE) &&
    same(await pixel(driver, 15, 420), LIGHT_GREEN);
}

export async function titleShown(driver) {
  return (await count(driver, TITLE_AREA, WHITE)) > 500;
}

async function promptShown(driver) {
  return (await count(driver, [0, 0, 639, 79], BLACK)) < 640 * 80;
}

async function echoed(driver) {
  return (await count(driver, ECHO_CELL, BLACK)) < 8 * 16;
}

// Whether the control `selector` is behind the phone's menu button now: not laid out while the
// button is.
export const behindMenu = (selector) => `(() => {
  const control = document.querySelector(${JSON.stringify(selector)});
  const more = document.getElementById('more');
  return control.getClientRects().length === 0 && more.getClientRects().length > 0;
})()`;

// Taps the control `selector`, opening the phone's menu first where it is behind it.
export async function tapControl(driver, selector) {
  if (await driver.run(behindMenu(selector))) await driver.tap('#more');
  await driver.tap(selector);
}

// Chooses `value` in the list `selector` of a Playwright page, behind the phone's menu or not.
export async function selectControl(page, selector, value) {
  if (await page.evaluate(behindMenu(selector))) await page.click('#more');
  await page.selectOption(selector, value);
}

// The walk with taps alone. Shows the on-screen keys first where the page has not (a mouse
// instead of a touch screen): with them shown a click on the picture is a tap too. Returns how
// long after the tap on Enter regulator 2 engaged and how long the pass took from there.
export async function tapsWalk(driver, log = () => {}) {
  await until('the title screen', () => titleShown(driver), 15000);
  if (await driver.run("document.getElementById('keypad').hidden")) {
    await tapControl(driver, '#keys-button');
  }
  await driver.tap('#screen');
  await until('the menu after a tap on the picture', () => menuShown(driver), 5000);
  await driver.tap('#keypad [data-key="Enter"]');
  await until('the Q prompt after a tap on Enter', () => promptShown(driver), 5000);
  await driver.tap('#keypad [data-key="2"]');
  await until('2 echoed', () => echoed(driver), 3000);
  await driver.tap('#keypad [data-key="0"]');
  const start = Date.now();
  await driver.tap('#keypad [data-key="Enter"]');
  await until('regulator 2 light red', async () =>
    same(await pixel(driver, ...REGULATOR_2), LIGHT_RED), 10000);
  const engagedAfter = Date.now() - start;
  log(`regulator 2 engaged ${engagedAfter} ms after the tap on Enter`);
  await driver.tap('#screen');
  await until('the menu after the pass', () => menuShown(driver), 30000, 100);
  const passMs = Date.now() - start;
  log(`the menu came back ${passMs} ms after the tap on Enter`);
  await driver.tap('#keypad [data-key="Escape"]');
  await until('the end of the program after a tap on Esc',
    () => driver.run("document.body.dataset.state === 'ended'"), 5000);
  return { engagedAfter, passMs };
}

// The times of the walk, as the program paces them: 20 wedge rows of 100 ms and a blink of
// 1.2 s before regulator 2 engages; the pass of Q = 20 is about 20.8 s. A page that does not
// wait comes sooner; on a loaded machine the taps and the looks at the picture come later, so
// the bounds above leave room for that, and a page at half the speed still falls outside them.
export function assertWalkTimes({ engagedAfter, passMs }) {
  assert.ok(engagedAfter >= 3000 && engagedAfter <= 6000, `engaged after ${engagedAfter} ms`);
  assert.ok(passMs >= 20500 && passMs <= 30000, `the pass took ${passMs} ms`);
}

// An expression that gives what a student sees of the page: the viewport, how far the page
// scrolls, and the boxes of the picture, the caption and every key of the program's keypad
// shown now; the scene the page shows and how the picture is scaled.
export const VIEW_EXPRESSION = `(() => {
  const box = (element) => {
    const r = element.getBoundingClientRect();
    return { x: r.x, y: r.y, width: r.width, height: r.height };
  };
  const keypad = document.getElementById('keypad');
  const keys = keypad.hidden ? [] : [...keypad.querySelectorAll('button')]
    .filter((b) => !b.hidden).map((b) => ({ key: b.dataset.key, ...box(b) }));
  // Every control laid out now, and whether it is what a press at its centre reaches.
  const controls = [...document.querySelectorAll('button, select, input, [role="slider"]')]
    .filter((c) => c.getClientRects().length > 0 && getComputedStyle(c).visibility === 'visible')
    .map((c) => {
      const b = box(c);
      const there = document.elementFromPoint(b.x + b.width / 2, b.y + b.height / 2);
      return { name: c.id || c.dataset.key || c.textContent.trim(), ...b,
        hit: Boolean(there && (there === c || c.contains(there) || there.contains(c) &&
          there.tagName === 'LABEL')) };
    });
  const caption = document.getElementById('caption');
  return {
    innerWidth, innerHeight, ratio: devicePixelRatio, controls,
    captionFits: caption.scrollHeight <= caption.clientHeight,
    scrollWidth: document.documentElement.scrollWidth,
    scrollHeight: document.documentElement.scrollHeight,
    picture: box(document.getElementById('screen')),
    caption: box(document.getElementById('caption')),
    keys,
    scene: document.body.dataset.scene,
    scale: document.body.dataset.scale,
  };
})()`;

// The keys each scene needs on the keypad (web/index.html's data-for).
export const KEYS_NEEDED = {
  title: ['tap'],
  menu: ['Escape', 'Enter'],
  prompt: ['7', '8', '9', 'Backspace', 'Escape', '4', '5', '6', '.', '-', '1', '2', '3', '0',
    'Enter'],
  demonstration: ['tap'],
  ended: [],
};

// Fails unless the picture, the caption and the keys needed now lie inside the viewport and
// the page does not scroll; `keypadShown` when the on-screen keys are on.
export function assertAllInView(view, keypadShown, where) {
  const inside = (b) => b.x >= -0.01 && b.y >= -0.01 && b.x + b.width <= view.innerWidth + 0.01 &&
    b.y + b.height <= view.innerHeight + 0.01 && b.width > 0 && b.height > 0;
  const say = `${where}: ${JSON.stringify(view)}`;
  assert.ok(view.scrollWidth <= view.innerWidth && view.scrollHeight <= view.innerHeight,
    `${say}: scrolls`);
  assert.ok(inside(view.picture), `${say}: the picture`);
  assert.ok(inside(view.caption), `${say}: the caption`);
  assert.ok(view.captionFits, `${say}: the caption is cut`);
  for (const control of view.controls) {
    assert.ok(inside(control), `${where}: ${control.name} is out of view: ${JSON.stringify(control)}`);
    assert.ok(control.hit, `${where}: ${control.name} is covered: ${JSON.stringify(control)}`);
  }
  // A phone's picture as large as the screen allows: the whole width upright, the whole height
  // sideways.
  const phoneUpright = view.innerWidth <= 600 && view.innerHeight > view.innerWidth;
  const phoneSideways = view.innerHeight <= 520 && view.innerWidth > view.innerHeight;
  if (phoneUpright) {
    assert.ok(view.picture.width >= 0.9 * view.innerWidth, `${say}: the picture is narrow`);
  }
  if (phoneSideways) {
    assert.ok(view.picture.height >= 0.85 * view.innerHeight, `${say}: the picture is low`);
  }
  if (keypadShown) {
    assert.deepEqual(view.keys.map((k) => k.key), KEYS_NEEDED[view.scene], `${say}: the keys`);
    for (const key of view.keys) assert.ok(inside(key), `${say}: key ${key.key}`);
  }
}

// The picture as the screen should show it, in device pixels, from the canvas's own pixels
// `rgba` (640 x 480): each pixel a square at a whole factor, else sharp-bilinear filtered.
export function expectedPicture(rgba, view) {
  const width = Math.round(view.picture.width * view.ratio);
  const height = Math.round(view.picture.height * view.ratio);
  const out = new Uint8ClampedArray(width * height * 4);
  const filter = sharpFilter(width, height);
  sharpRegion(filter, rgba, out, 0, 0, 640, 480);
  return { width, height, rgba: out };
}

// How many device pixels of `shot` (the picture's part of a screenshot) differ from `expected`.
export function differingPixels(shot, expected) {
  assert.deepEqual([shot.width, shot.height], [expected.width, expected.height], 'the size');
  let differ = 0;
  for (let i = 0; i < shot.rgba.length; i += 4) {
    if (shot.rgba[i] !== expected.rgba[i] || shot.rgba[i + 1] !== expected.rgba[i + 1] ||
      shot.rgba[i + 2] !== expected.rgba[i + 2]) {
      ++differ;
    }
  }
  return differ;
}

// An expression that gives the canvas's 640 x 480 pixels, RGBA, as base64.
export const CANVAS_EXPRESSION = `(() => {
  const data = document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 480)
    .data;
  let text = '';
  for (let i = 0; i < data.length; i += 8192) {
    text += String.fromCharCode(...data.subarray(i, i + 8192));
  }
  return btoa(text);
})()`;

export const canvasPixels = (base64) => new Uint8ClampedArray(Buffer.from(base64, 'base64'));

// axe-core's rules, all of them, in the page's state now: one line a violation. Loads axe into
// the page the first time, as a script of the page's own.
export async function axeViolations(driver) {
  if (!(await driver.run('Boolean(window.axe)'))) {
    await driver.run(`(() => {
      const script = document.createElement('script');
      script.textContent = ${JSON.stringify(AXE_SOURCE)};
      document.head.append(script);
      return Boolean(window.axe);
    })()`);
  }
  return driver.run(`window.axe.run(document).then((result) => result.violations.map((v) =>
    v.id + ' (' + v.impact + '): ' + v.nodes.map((n) => n.target).join(', ')))`);
}

const sceneIs = (driver, scene) => driver.run(`document.body.dataset.scene === '${scene}'`);
const pausedNow = (driver) =>
  driver.run("document.getElementById('pause').getAttribute('aria-pressed') === 'true'");

// Walks from the title screen to the end with taps alone, on the on-screen keys and the
// controls, calling `check(state)` in each state a student meets: title, menu, prompt, running,
// paused, menu-open (the phone's menu of controls, where the page has one) and ended. The page
// is opened at `url` with ?speed=16, so that the pass ends soon after the tap that ends it.
export async function walkStates(driver, url, check) {
  await driver.go(`${url}?speed=16`);
  await until('the title screen', () => titleShown(driver), 15000);
  if (await driver.run("document.getElementById('keypad').hidden")) {
    await tapControl(driver, '#keys-button');
  }
  await check('title');
  await driver.tap('#keypad [data-key="tap"]');
  await until('the menu', () => menuShown(driver), 5000);
  await check('menu');
  await driver.tap('#keypad [data-key="Enter"]');
  await until('the prompt', () => sceneIs(driver, 'prompt'), 5000);
  await driver.tap('#keypad [data-key="2"]');
  await until('2 echoed', () => echoed(driver), 3000);
  await check('prompt');
  await driver.tap('#keypad [data-key="0"]');
  await driver.tap('#keypad [data-key="Enter"]');
  await until('the demonstration', () => sceneIs(driver, 'demonstration'), 5000);
  await check('running');
  await tapControl(driver, '#pause');
  await until('paused', () => pausedNow(driver), 3000);
  await check('paused');
  if (await driver.run("document.getElementById('more').getClientRects().length > 0")) {
    await driver.tap('#more');
    await check('menu-open');
    await driver.tap('#more');
  }
  await tapControl(driver, '#pause');
  await until('running again', async () => !(await pausedNow(driver)), 3000);
  await driver.tap('#keypad [data-key="tap"]');
  await until('the menu after the pass', () => menuShown(driver), 15000, 100);
  await driver.tap('#keypad [data-key="Escape"]');
  await until('the end', () => sceneIs(driver, 'ended'), 5000);
  await check('ended');
}

// Every caption three passes of Q = 20, 26 and 28 bring, in both languages, as the live region
// gets them from runs of the page at `url` at 16 times the speed. `eachRun(run)` runs each of
// the six (a browser whose page may crash can retry it); with `pictureHidden` the picture is
// not shown while they play (the captions do not depend on it).
export async function captionsOfRuns(driver, url,
  { eachRun = (run) => run(), pictureHidden = false } = {}) {
  const all = new Set();
  for (const lang of ['uk', 'en']) {
    for (const q of ['20', '26', '28']) {
      const runUrl = `${url}?q=${q}&speed=16&lang=${lang}`;
      const told = await eachRun(() => captionsOfRun(driver, runUrl, pictureHidden));
      for (const text of told) {
        if (/ (прохід|pass) [123]\b/.test(text)) all.add(text);
      }
    }
  }
  return [...all];
}

// Every caption the live region of the page at `url` gets until pass 4 starts.
async function captionsOfRun(driver, url, pictureHidden) {
  await driver.go(url);
  await driver.run(`(() => {
    if (${pictureHidden}) {
      for (const id of ['screen', 'view']) document.getElementById(id).style.display = 'none';
    }
    const caption = document.getElementById('caption-text');
    window.told = new Set();
    new MutationObserver(() => window.told.add(caption.textContent)).observe(caption,
      { subtree: true, childList: true, characterData: true });
    return true;
  })()`);
  await until(`pass 4 of ${url}`, () => driver.run(
    '[...window.told].some((text) => / (прохід|pass) 4/.test(text))'), 30000, 20);
  return driver.run('[...window.told]');
}

// An expression that gives those of `captions` that do not fit the caption's box, each shown as
// the program would give it, paused (the longest form, with its badge). For the title screen.
export const cutCaptionsExpression = (captions) => `${JSON.stringify(captions)}.filter((text) => {
  Module.canalPage.indicate(true, '', text, false, '', 'title');
  const box = document.getElementById('caption');
  return box.scrollHeight > box.clientHeight;
})`;

// A new Playwright page of `context` that records script errors, console errors, failed
// requests and every violation of the Content-Security-Policy that the page reports.
export async function watchedPage(context) {
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(`error: ${error}`));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console: ${message.text()}`);
  });
  page.on('response', (response) => {
    if (response.status() >= 400) problems.push(`${response.status()}: ${response.url()}`);
  });
  await context.addInitScript(() => {
    document.addEventListener('securitypolicyviolation', (event) => {
      console.error(`CSP: ${event.violatedDirective} ${event.blockedURI}`);
    });
  });
  return { page, problems };
}
