// The web build (build-web/) in headless Chromium: the title screen, the menu, a low-flow
// demonstration in real time, its end after the pass, Esc, and starting again. Needs
// scripts/build-web to have run and a Chromium on PATH.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { accessSync, constants, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

import { serve } from './serve.mjs';

const BUILD = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'build-web');
const TITLE = "Канал: регулювання рівня води за нижнім б'єфом";
const BLUE = [0x00, 0x00, 0xaa];
const LIGHT_GREEN = [0x55, 0xff, 0x55];
const LIGHT_RED = [0xff, 0x55, 0x55];
const WHITE = [0xff, 0xff, 0xff];
const BLACK = [0, 0, 0];
const PALETTE = [
  0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
  0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
];

function findOnPath(names) {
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

async function launch(profile) {
  // Playwright adds --headless and its own flags; the profile is a fresh folder.
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return chromium.launchPersistentContext(profile, {
    executablePath: findOnPath(['chromium', 'chromium-browser']),
    headless: true,
    args,
    viewport: { width: 1400, height: 1200 },
  });
}

// The canvas pixels in the rectangle [x0, x1] x [y0, y1] as [r, g, b] triples.
function pixels(page, x0, y0, x1, y1) {
  return page.evaluate(([x, y, w, h]) => {
    const data = document.getElementById('screen').getContext('2d').getImageData(x, y, w, h).data;
    const out = [];
    for (let i = 0; i < data.length; i += 4) out.push([data[i], data[i + 1], data[i + 2]]);
    return out;
  }, [x0, y0, x1 - x0 + 1, y1 - y0 + 1]);
}

const same = (a, b) => a[0] === b[0] && a[1] === b[1] && a[2] === b[2];

async function count(page, rect, colour) {
  return (await pixels(page, ...rect)).filter((p) => same(p, colour)).length;
}

async function pixel(page, x, y) {
  return (await pixels(page, x, y, x, y))[0];
}

// Polls `condition` until it holds; fails with `what` after `timeoutMs`.
async function until(what, condition, timeoutMs) {
  const start = Date.now();
  while (!(await condition())) {
    if (Date.now() - start > timeoutMs) assert.fail(`${what}: not within ${timeoutMs} ms`);
    await new Promise((done) => setTimeout(done, 25));
  }
  return Date.now() - start;
}

// A key press of a layout that Playwright's keyboard lacks, as the browser reports it.
function typeOnLayout(page, key, code) {
  return page.evaluate(([k, c]) => {
    const init = { key: k, code: c, bubbles: true, cancelable: true };
    document.getElementById('screen').dispatchEvent(new KeyboardEvent('keydown', init));
  }, [key, code]);
}

const TITLE_AREA = [0, 0, 639, 99];
const PROMPT_AREA = [240, 400, 343, 407];
const ECHO_CELL = [24, 64, 31, 79]; // the first character typed after "Q="

async function menuShown(page) {
  return same(await pixel(page, 16, 421), BLUE) && same(await pixel(page, 15, 420), LIGHT_GREEN);
}

async function titleShown(page) {
  return (await count(page, TITLE_AREA, WHITE)) > 500;
}

test('the demonstration in the browser', async (t) => {
  const server = await serve(BUILD);
  const profile = mkdtempSync(join(tmpdir(), 'canal-chromium-'));
  const context = await launch(profile);
  const errors = [];
  try {
    const page = context.pages()[0] ?? (await context.newPage());
    page.on('pageerror', (error) => errors.push(String(error)));
    await page.goto(server.url);

    await t.test('the page names the program and tells the keys', async () => {
      assert.equal(await page.title(), TITLE);
      assert.equal((await page.textContent('h1')).trim(), TITLE);
      const keys = await page.textContent('#keys');
      for (const word of ['Enter', 'Esc', 'Q']) assert.ok(keys.includes(word), keys);
    });

    await t.test('the canvas has the keyboard, and takes it back when clicked', async () => {
      assert.equal(await page.evaluate(() => document.activeElement?.id), 'screen');
      await page.evaluate(() => document.activeElement.blur());
      await page.click('#screen');
      assert.equal(await page.evaluate(() => document.activeElement?.id), 'screen');
    });

    await t.test('the canvas is scaled by the largest whole factor, pixelated', async () => {
      const box = () => page.evaluate(() => {
        const canvas = document.getElementById('screen');
        const r = canvas.getBoundingClientRect();
        return [r.width, r.height, getComputedStyle(canvas).imageRendering];
      });
      // The page refits on the resize event, which follows the new size shortly.
      const scaledTo = async (viewport, factor) => {
        await page.setViewportSize(viewport);
        const expected = [640 * factor, 480 * factor, 'pixelated'];
        const fits = async () => JSON.stringify(await box()) === JSON.stringify(expected);
        await until(`scale ${factor} in ${viewport.width} x ${viewport.height}`, fits, 2000)
            .catch(async () => assert.deepEqual(await box(), expected));
      };
      await scaledTo({ width: 1400, height: 1200 }, 2);
      await scaledTo({ width: 900, height: 1200 }, 1);
      await scaledTo({ width: 2100, height: 1700 }, 3);
      await scaledTo({ width: 2100, height: 1000 }, 1);
      await page.setViewportSize({ width: 1400, height: 1200 });
    });

    await t.test('the title screen shows, its prompt blinking', async () => {
      await until('the Gothic title', () => titleShown(page), 5000);
      const prompt = () => count(page, PROMPT_AREA, BLUE);
      await until('PRESS ANY KEY shown', async () => (await prompt()) > 20, 3000);
      await until('PRESS ANY KEY hidden', async () => (await prompt()) === 0, 3000);
      await until('PRESS ANY KEY again', async () => (await prompt()) > 20, 3000);
    });

    await t.test('every pixel is one of the 16 colours', async () => {
      const palette = new Set(PALETTE);
      const odd = (await pixels(page, 0, 0, 639, 479))
          .filter(([r, g, b]) => !palette.has((r << 16) | (g << 8) | b));
      assert.equal(odd.length, 0, `first: ${odd[0]}`);
    });

    await t.test('a key leads to the menu', async () => {
      await page.keyboard.press('x');
      await until('the menu box', () => menuShown(page), 3000);
    });

    await t.test('Enter asks for Q, whose line takes typed Cyrillic and refuses other keys',
        async () => {
          await page.keyboard.press('Enter');
          const promptBlack = () => count(page, [0, 0, 639, 79], BLACK);
          await until('the prompt', async () => (await promptBlack()) < 640 * 80, 3000);
          const echoed = async () => (await count(page, ECHO_CELL, BLACK)) < 8 * 16;
          // The prompt's first line, "Введіть Q в межах ...", has ж as its 15th character.
          const zhe = await pixels(page, 112, 0, 119, 15);
          assert.ok(zhe.some((p) => !same(p, BLACK)), 'the prompt shows ж');
          const promptZhe = JSON.stringify(zhe);
          await typeOnLayout(page, 'ж', 'Semicolon');
          await until('ж echoed as the prompt draws it',
              async () => JSON.stringify(await pixels(page, ...ECHO_CELL)) === promptZhe, 2000);
          await page.keyboard.press('Backspace');
          await until('ж erased', async () => !(await echoed()), 2000);
          await page.keyboard.press('F1');
          await page.keyboard.press('Alt+q');
          await typeOnLayout(page, '😀', '');
          await new Promise((done) => setTimeout(done, 300));
          assert.equal(await echoed(), false, 'a key without a character was echoed');
        });

    let passStart;
    await t.test('Q = 20 engages regulator 2 after the middle wedge and the blink', async (st) => {
      await page.keyboard.type('20');
      await page.keyboard.press('Enter');
      passStart = Date.now();
      const engagedAfter = await until('regulator 2 filled', async () =>
        same(await pixel(page, 455, 196), LIGHT_RED), 8000);
      // 20 wedge rows of 100 ms, then a blink of 1.2 s; then the regulator is filled.
      st.diagnostic(`regulator 2 filled ${engagedAfter} ms after Enter`);
      assert.ok(engagedAfter >= 3000 && engagedAfter <= 4500, `engaged after ${engagedAfter} ms`);
    });

    await t.test('a key ends the demonstration when the pass is over', async (st) => {
      await page.keyboard.press('x');
      await until('the menu after the pass', () => menuShown(page), 25000);
      const passMs = Date.now() - passStart;
      st.diagnostic(`the menu came back ${passMs} ms after the pass began`);
      assert.ok(passMs >= 20500 && passMs <= 23000, `the pass took ${passMs} ms`);
    });

    await t.test('Esc in the menu ends the program, and the page says so', async () => {
      assert.equal(await page.isVisible('#again'), false);
      await page.keyboard.press('Escape');
      await page.waitForSelector('#again', { state: 'visible', timeout: 3000 });
      assert.equal((await page.textContent('#status')).trim(), 'Програму завершено.');
      assert.equal(await page.evaluate(() => document.body.dataset.state), 'ended');
      assert.ok(await menuShown(page), 'the last picture stays on the canvas');
    });

    await t.test('starting again brings back the title screen and the menu', async () => {
      await page.click('#again');
      assert.equal(await page.isVisible('#again'), false);
      assert.equal(await page.evaluate(() => document.activeElement?.id), 'screen');
      const titleAgain = async () => !(await menuShown(page)) && (await titleShown(page));
      await until('the title again', titleAgain, 5000);
      await page.keyboard.press('x');
      await until('the menu again', () => menuShown(page), 3000);
    });

    assert.deepEqual(errors, []);
  } finally {
    await context.close();
    await server.close();
    rmSync(profile, { recursive: true, force: true });
  }
});
