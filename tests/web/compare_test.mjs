// The comparison on the page (?compare=20,26,28) in Chromium (Playwright) and Firefox
// (puppeteer-core over WebDriver BiDi), at a desktop's, an upright phone's and a sideways
// phone's size: each run's canvas is the headless program's picture of its Q alone at the
// moment the page stands at, opened at ?t=, after Page Down, a seek along the bar, Step, Step
// back and a pause while playing; the pictures stand side by side, stacked or in a row as the
// screen's shape asks; Link to this moment names the comparison; the Compare field starts one;
// axe finds nothing. Needs scripts/build-web to have run and a native build (moment.mjs).
// Screenshots go to CANAL_SCREENSHOTS (default build/web-screenshots).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import puppeteer from 'puppeteer-core';

import { serve } from './serve.mjs';
import { assertSamePicture, canvasPictures, headless } from './moment.mjs';
import { axeViolations, findOnPath, firefoxOptions, until, watchedPage } from './walk.mjs';

const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const BUILD = join(ROOT, 'build-web');
const SHOTS = process.env.CANAL_SCREENSHOTS ?? join(ROOT, 'build', 'web-screenshots');
const QS = ['20', '26', '28'];

// Each run's canvas as a picture (moment.mjs).
const PANEL_PICTURES = canvasPictures(
  '[...document.querySelectorAll(\'#panels canvas[role="img"]\')]');

// Where the comparison stands: each run's program time and pause, whether a move is on, and
// what the seek bar says.
const STANDING = `(() => {
  const shown = Module.canalPage.comparison();
  return { moving: shown.moving, started: shown.started,
    runs: shown.runs.map((run) => ({ ms: run.where ? run.where.ms : null, paused: run.paused })),
    bar: Number(document.getElementById('seek-track').getAttribute('aria-valuenow')),
    paused: document.body.dataset.paused === 'true' };
})()`;

// The boxes of the pictures on the page, and whether the room scrolls.
const LAYOUT = `(() => ({
  pictures: [...document.querySelectorAll('#panels .panel-picture')].map((element) => {
    const r = element.getBoundingClientRect();
    return { x: r.x, y: r.y, width: r.width, height: r.height };
  }),
  scrolls: document.getElementById('room').classList.contains('scrolls'),
  note: !document.getElementById('compare-note').hidden,
  innerWidth, innerHeight,
  title: document.title,
}))()`;

// Waits until every run stands paused at one program time, no move on, other than `from`;
// gives that time.
async function standingStill(driver, what, from = null) {
  let standing = null;
  await until(what, async () => {
    standing = await driver.run(STANDING);
    const times = standing.runs.map((run) => run.ms);
    return standing.started && !standing.moving && standing.paused &&
      standing.runs.every((run) => run.paused && run.ms === times[0]) &&
      times[0] !== from && standing.bar === times[0];
  }, 15000);
  return standing.runs[0].ms;
}

// Fails unless each run's canvas is the headless picture of its Q alone at `ms`.
async function assertPicturesAt(driver, ms, what) {
  const pictures = await driver.run(PANEL_PICTURES);
  assert.equal(pictures.length, QS.length, 'a canvas a run');
  QS.forEach((q, i) => {
    assertSamePicture(pictures[i], headless(`\\r${q}\\r`, [ms]).pictures.get(ms),
      `${what}: Q = ${q} at ${ms} ms`);
  });
}

// The first pass start or regulation step of the run of `q` after program time `ms`.
function markAfter(q, ms) {
  const { trace } = headless(`\\r${q}\\r`, [ms + 5000]);
  return trace.find((e) => (e.event === 'pass' || e.event === 'step') && e.ms > ms).ms;
}

// The checks every browser and size share, on `driver` (run(expression), tap(selector),
// press(key), go(url), shot(name)) at the page `url`; `shape` is the arrangement the size
// asks for: 'row' (side by side), 'stacked'.
async function comparisonChecks(t, driver, url, shape) {
  await t.test('?compare=20,26,28&t=3200 opens paused on the headless pictures', async () => {
    await driver.go(`${url}?compare=20,26,28&t=3200`);
    assert.equal(await standingStill(driver, 'paused at 3200 ms'), 3200);
    await assertPicturesAt(driver, 3200, 'opened');
    // The bar's ticks are the steps of all the runs.
    const ticks = await driver.run('Module.canalPage.seekBar().steps.map((step) => step.ms)');
    for (const q of QS) {
      const steps = headless(`\\r${q}\\r`, [3200]).trace
        .filter((e) => e.event === 'step').map((e) => e.ms);
      assert.ok(steps.every((ms) => ticks.includes(ms)), `the steps of Q = ${q} among ${ticks}`);
    }
    const layout = await driver.run(LAYOUT);
    assert.match(layout.title, /20 · 26 · 28/);
    const [a, b, c] = layout.pictures;
    if (shape === 'row') {
      assert.ok(a.y === b.y && b.y === c.y && a.x < b.x && b.x < c.x, JSON.stringify(layout));
      assert.ok(c.x + c.width <= layout.innerWidth + 0.5, 'in the width');
      assert.equal(layout.scrolls, false);
    } else {
      assert.ok(a.x === b.x && b.x === c.x && a.y < b.y && b.y < c.y, JSON.stringify(layout));
      assert.ok(a.width >= 0.9 * layout.innerWidth, `${a.width} wide`);
      assert.equal(layout.note, layout.scrolls, 'the page says it scrolls when it does');
    }
    await driver.shot('opened-t3200');
  });

  await t.test('Page Down, a second along the bar, Step and Step back: one moment for all',
    async () => {
      await driver.press('#panels', 'PageDown');
      const chapter = await standingStill(driver, 'Page Down from 3200 ms', 3200);
      // The next start of a pass or a step of any of the runs: a step of one is a stop for all.
      assert.equal(chapter, Math.min(...QS.map((q) => markAfter(q, 3200))));
      await assertPicturesAt(driver, chapter, 'Page Down');
      await driver.press('#seek-track', 'ArrowRight');
      const along = await standingStill(driver, 'a second along the bar', chapter);
      assert.equal(along, chapter + 1000);
      await assertPicturesAt(driver, along, 'a second along');
      await driver.tap('#step');
      const stepped = await standingStill(driver, 'Step', along);
      assert.ok(stepped > along, `${stepped}`);
      await assertPicturesAt(driver, stepped, 'Step');
      await driver.tap('#step-back');
      const back = await standingStill(driver, 'Step back', stepped);
      assert.ok(back < stepped, `${back}`);
      await assertPicturesAt(driver, back, 'Step back');
    });

  await t.test('axe finds nothing', async () => {
    assert.deepEqual(await axeViolations(driver), []);
  });
}

const shots = (prefix) => (page) => async (name) => {
  mkdirSync(SHOTS, { recursive: true });
  await page.screenshot({ path: join(SHOTS, `${prefix}-${name}.png`) });
};

const launchChromium = () => chromium.launch({
  executablePath: findOnPath(['chromium', 'chromium-browser']), headless: true,
  args: ['--disable-gpu'] });

const SIZES = [
  { name: 'desktop', width: 1920, height: 969, ratio: 1, touch: false, shape: 'row' },
  { name: 'phone-upright', width: 390, height: 844, ratio: 3, touch: true, shape: 'stacked' },
  { name: 'phone-sideways', width: 844, height: 390, ratio: 3, touch: true, shape: 'row' },
];

test('the comparison in Chromium', async (t) => {
  const server = await serve(BUILD);
  const browser = await launchChromium();
  try {
    for (const size of SIZES) {
      await t.test(`${size.name}, ${size.width} x ${size.height}`, async (st) => {
        const context = await browser.newContext({ locale: 'uk-UA',
          viewport: { width: size.width, height: size.height },
          deviceScaleFactor: size.ratio, isMobile: size.touch, hasTouch: size.touch,
          permissions: ['clipboard-read', 'clipboard-write'] });
        const { page, problems } = await watchedPage(context);
        const shot = shots(`chromium-compare-${size.name}`)(page);
        const driver = {
          run: (expression) => page.evaluate(expression),
          tap: (selector) => page.click(selector),
          press: (selector, key) => page.press(selector, key),
          go: (address) => page.goto(address),
          shot,
        };
        await comparisonChecks(st, driver, server.url, size.shape);
        if (size.name === 'desktop') await desktopChecks(st, page, driver, server.url);
        assert.deepEqual(problems, [], 'no errors, no missing files');
        await context.close();
      });
    }
  } finally {
    await browser.close();
    await server.close();
  }
});

// Screens between the phone and the desktop: the arrangement that gives each picture the most
// room, all in view without scrolling, nothing for axe.
const ARRANGED = [
  { name: 'tablet-upright', width: 820, height: 1180, ratio: 2, rows: [2, 1] },
  { name: 'projector', width: 1024, height: 768, ratio: 1, rows: [3] },
  { name: 'laptop', width: 1366, height: 768, ratio: 1, rows: [3] },
];

test('the comparison on a tablet, a projector and a laptop', async (t) => {
  const server = await serve(BUILD);
  const browser = await launchChromium();
  try {
    for (const size of ARRANGED) {
      await t.test(`${size.name}, ${size.width} x ${size.height}: rows of ${size.rows}`,
        async () => {
          const context = await browser.newContext({ locale: 'uk-UA', deviceScaleFactor: size.ratio,
            viewport: { width: size.width, height: size.height } });
          const { page, problems } = await watchedPage(context);
          const driver = { run: (expression) => page.evaluate(expression) };
          await page.goto(`${server.url}?compare=20,26,28&t=3200`);
          await standingStill(driver, 'paused at 3200 ms');
          const layout = await driver.run(LAYOUT);
          const rows = [...new Set(layout.pictures.map((p) => p.y))].map((y) =>
            layout.pictures.filter((p) => p.y === y).length);
          assert.deepEqual(rows, size.rows, JSON.stringify(layout));
          assert.equal(layout.scrolls, false);
          for (const p of layout.pictures) {
            assert.ok(p.x >= 0 && p.y >= 0 && p.x + p.width <= size.width + 0.5 &&
              p.y + p.height <= size.height + 0.5, `in view: ${JSON.stringify(p)}`);
          }
          assert.deepEqual(await axeViolations(driver), []);
          await shots('chromium-compare')(page)(size.name);
          assert.deepEqual(problems, []);
          await context.close();
        });
    }
  } finally {
    await browser.close();
    await server.close();
  }
});

// What the desktop adds: a pause while playing, Link to this moment, the Compare field and
// three pictures at scale 1.
async function desktopChecks(t, page, driver, url) {
  await t.test('three pictures side by side at scale 1 on 1920 pixels', async () => {
    const { pictures } = await driver.run(LAYOUT);
    assert.deepEqual(pictures.map((p) => [p.width, p.height]), QS.map(() => [640, 480]));
  });

  await t.test('paused while playing, the runs stand at one moment, the headless pictures',
    async () => {
      await driver.go(`${url}?compare=20,26,28`);
      await until('playing past 1.5 s', async () => (await driver.run(STANDING)).bar > 1500,
        15000);
      await driver.tap('#pause');
      const ms = await standingStill(driver, 'paused');
      await assertPicturesAt(driver, ms, 'paused while playing');
      await driver.tap('#link');
      await until('the link', async () => (await page.evaluate(() =>
        navigator.clipboard.readText())).includes('compare='), 5000);
      const link = new URL(await page.evaluate(() => navigator.clipboard.readText()));
      assert.deepEqual([link.searchParams.get('compare'), link.searchParams.get('t'),
        link.searchParams.get('q')], ['20,26,28', String(ms), null]);
    });

  await t.test('the Compare field starts a comparison of what it is given', async () => {
    await page.fill('#compare-value', '20; 28');
    await Promise.all([page.waitForURL(/compare=20,28/), page.click('#compare-form button')]);
    await until('two runs', async () => (await driver.run(STANDING)).runs.length === 2 &&
      (await driver.run(STANDING)).started, 15000);
    await page.fill('#compare-value', '20');
    await page.click('#compare-form button');
    assert.match(await page.textContent('#status'), /«20»/, 'one Q is no comparison');
  });
}

test('the comparison in Firefox', async (t) => {
  const server = await serve(BUILD);
  const profile = mkdtempSync(join(tmpdir(), 'canal-firefox-compare-'));
  const browser = await puppeteer.launch(firefoxOptions(profile));
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(String(error)));
    const driver = {
      run: (expression) => page.evaluate(expression),
      tap: (selector) => page.click(selector),
      press: async (selector, key) => {
        await page.focus(selector);
        await page.keyboard.press(key);
      },
      go: (address) => page.goto(address),
      shot: shots('firefox-compare')(page),
    };
    for (const size of SIZES) {
      await t.test(`${size.name}, ${size.width} x ${size.height}`, async (st) => {
        await page.setViewport({ width: size.width, height: size.height,
          deviceScaleFactor: size.ratio });
        driver.shot = shots(`firefox-compare-${size.name}`)(page);
        await comparisonChecks(st, driver, server.url, size.shape);
      });
    }
    assert.deepEqual(errors, [], 'no script errors');
  } finally {
    await browser.close();
    await server.close();
    rmSync(profile, { recursive: true, force: true });
  }
});
