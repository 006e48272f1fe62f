// The web build in Firefox (Debian's firefox-esr, headless, driven over WebDriver BiDi by
// puppeteer-core): a phone-sized page walks from the title to Q = 20 and out again with taps
// on the on-screen keys and the picture, the desktop size shows the picture whole and visible,
// the phones and the desktop hold every state in view, uncovered, without an axe violation and
// with every caption of three passes fitting its box,
// the page in one file (canal.html) opened from the disk does the same walk, and a link to a
// moment opens paused on its frame. Screenshots go to CANAL_SCREENSHOTS (default
// build/web-screenshots).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

import { serve } from './serve.mjs';
import { decodeRgbaPng } from './png.mjs';
import {
  CANVAS_EXPRESSION, VIEW_EXPRESSION, assertAllInView, assertWalkTimes, axeViolations,
  canvasPixels, captionsOfRuns, cutCaptionsExpression, differingPixels, expectedPicture,
  firefoxOptions, menuShown, tapControl, tapsWalk, titleShown, until, walkStates,
} from './walk.mjs';
import { assertOpensOnEngagement } from './moment.mjs';

const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const BUILD = join(ROOT, 'build-web');
const SHOTS = process.env.CANAL_SCREENSHOTS ?? join(ROOT, 'build', 'web-screenshots');

const driverOf = (page) => ({
  run: (expression) => page.evaluate(expression),
  tap: (selector) => page.click(selector),
  go: (url) => page.goto(url),
});

const canvasBox = (page) => page.evaluate(`(() => {
  const r = document.getElementById('screen').getBoundingClientRect();
  return { x: r.x, y: r.y, width: r.width, height: r.height, innerWidth, innerHeight,
    scrollHeight: document.documentElement.scrollHeight };
})()`);

async function screenshot(page, name) {
  mkdirSync(SHOTS, { recursive: true });
  await page.screenshot({ path: join(SHOTS, `firefox-${name}.png`) });
}

test('the page in Firefox', async (t) => {
  const server = await serve(BUILD);
  const profile = mkdtempSync(join(tmpdir(), 'canal-firefox-'));
  const browser = await puppeteer.launch(firefoxOptions(profile));
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(String(error)));

    await t.test('a phone-sized page, walked with taps', async (st) => {
      await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3 });
      await page.goto(server.url);
      await until('the title screen', () => titleShown(driverOf(page)), 15000);
      const box = await canvasBox(page);
      assert.ok(box.width >= 351 && box.x >= 0 && box.x + box.width <= 390, JSON.stringify(box));
      await screenshot(page, 'phone-390x844-title');
      const times = await tapsWalk(driverOf(page), (line) => st.diagnostic(line));
      assertWalkTimes(times);
      await screenshot(page, 'phone-390x844-ended');
    });

    await t.test('the desktop size: twice, whole and visible', async () => {
      await page.setViewport({ width: 1920, height: 969, deviceScaleFactor: 1 });
      await page.goto(server.url);
      await until('the title screen', () => titleShown(driverOf(page)), 15000);
      await page.click('#legend-button');
      const box = await canvasBox(page);
      assert.deepEqual([box.width, box.height], [1280, 960]);
      assert.ok(box.y >= 0 && box.y + box.height <= box.innerHeight, JSON.stringify(box));
      assert.ok(box.scrollHeight <= box.innerHeight, 'nothing to scroll');
      await screenshot(page, 'desktop-1920x969-legend');
    });

    // The keys shown by their button: Firefox's headless pointer is a mouse.
    for (const [name, width, height, ratio] of [['phone-sideways', 844, 390, 3],
      ['desktop', 1920, 1080, 1]]) {
      await t.test(`${name}, ${width} x ${height} at ${ratio}: all in view, no seams`, async () => {
        await page.setViewport({ width, height, deviceScaleFactor: ratio });
        await page.goto(server.url);
        await until('the title screen', () => titleShown(driverOf(page)), 15000);
        await tapControl(driverOf(page), '#keys-button');
        await page.focus('#screen');
        await page.keyboard.press('x');
        await until('the menu', () => menuShown(driverOf(page)), 5000);
        await page.keyboard.press('Enter');
        await page.keyboard.type('2');
        await until('the prompt', () => page.evaluate(() =>
          document.body.dataset.scene === 'prompt'), 5000);
        const view = await page.evaluate(VIEW_EXPRESSION);
        assertAllInView(view, true, name);
        await screenshot(page, `${name}-prompt`);
        const pixels = await page.evaluate(CANVAS_EXPRESSION);
        const shot = decodeRgbaPng(Buffer.from(await page.screenshot({ clip: view.picture })));
        assert.equal(differingPixels(shot, expectedPicture(canvasPixels(pixels), view)), 0,
          'device pixels off the canvas\'s own');
      });
    }

    // Every state at each screen, walked with taps on the on-screen keys and the controls.
    const captions = await captionsOfRuns(driverOf(page), server.url);
    assert.ok(captions.length > 40, `${captions.length} captions`);
    for (const [name, width, height, ratio] of [['small-phone', 360, 640, 2],
      ['phone-upright', 390, 844, 3], ['phone-sideways', 844, 390, 3],
      ['desktop', 1920, 1080, 1]]) {
      await t.test(`${name}, ${width} x ${height} at ${ratio}: every state in view, axe, ` +
        'every caption fits', async () => {
        await page.setViewport({ width, height, deviceScaleFactor: ratio });
        await walkStates(driverOf(page), server.url, async (state) => {
          assertAllInView(await page.evaluate(VIEW_EXPRESSION), true, `${name}, ${state}`);
          assert.deepEqual(await axeViolations(driverOf(page)), [], `${name}, ${state}: axe`);
          await screenshot(page, `${name}-${state}`);
        });
        await page.goto(server.url);
        await until('the title screen', () => titleShown(driverOf(page)), 15000);
        assert.deepEqual(await page.evaluate(cutCaptionsExpression(captions)), [],
          `${name}: captions cut`);
      });
    }

    await t.test('the page in one file, opened from the disk, walked with taps', async (st) => {
      await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3 });
      await page.goto(pathToFileURL(join(BUILD, 'canal.html')).href);
      const times = await tapsWalk(driverOf(page), (line) => st.diagnostic(line));
      assertWalkTimes(times);
      await screenshot(page, 'one-file-ended');
    });

    await t.test('?q=28&t=2200 opens paused where regulator 1 has just engaged', async () => {
      await assertOpensOnEngagement(driverOf(page), server.url);
      await screenshot(page, 'moment-q28-t2200');
    });

    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
    await server.close();
    rmSync(profile, { recursive: true, force: true });
  }
});
