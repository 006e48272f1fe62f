// The web build (build-web/) in headless Chromium: the page on a desktop (its size, keys,
// focus, controls, captions, legend and languages, and the program's title screen, menu, Q
// prompt and a low-flow demonstration in real time), a phone that does it all with taps, its
// first paint before the scripts, the page again without a network, its manifest, a new build
// taking the kept copy's place, and the page opened from the disk, as it is and in one file.
// Needs scripts/build-web to have run (build-web/ and the web preset's build/web) and a Chromium
// on PATH.
// Screenshots go to CANAL_SCREENSHOTS (default build/web-screenshots).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

import { createRequire } from 'node:module';

import { builtFile, keptFiles, serve, serveCompressed } from './serve.mjs';
import {
  BLACK, ECHO_CELL, LIGHT_RED, PALETTE, PROMPT_AREA, BLUE, REGULATOR_2,
  assertWalkTimes, count, findOnPath, menuShown, pixel, pixels, same, tapsWalk, titleShown, until,
  watchedPage,
} from './walk.mjs';
import {
  CANVAS_PICTURE, WHERE, assertOpensOnEngagement, assertSamePicture, headless, pausedAt, stepFrom,
  stepsFrom, timesOf,
} from './moment.mjs';

const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const BUILD = join(ROOT, 'build-web');
const SHOTS = process.env.CANAL_SCREENSHOTS ?? join(ROOT, 'build', 'web-screenshots');
const TITLE = "Канал: регулювання рівня води за нижнім б'єфом";
const TITLE_EN = 'Canal: water level regulation by the downstream level';
const REGULATOR_2_NAME = createRequire(import.meta.url)('../../web/layout.js')
  .legendElement('regulator2').at;

// Playwright adds --headless, --no-sandbox and its own flags.
const LAUNCH = {
  headless: true,
  args: ['--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
};

// The page opens in the browser's language: the tests' browsers speak Ukrainian, the page's own,
// but where a test asks for another (`locale` of a context).
const BROWSER_LOCALE = 'uk-UA';

async function launch() {
  const browser = await chromium.launch({
    executablePath: findOnPath(['chromium', 'chromium-browser']), ...LAUNCH });
  const newContext = browser.newContext.bind(browser);
  browser.newContext = (options = {}) => newContext({ locale: BROWSER_LOCALE, ...options });
  return browser;
}

// The Playwright page as a driver of the walk (walk.mjs).
const driverOf = (page, touch) => ({
  run: (expression) => page.evaluate(expression),
  tap: (selector) => (touch ? page.tap(selector) : page.click(selector)),
});

const screenshot = (page, name) => {
  mkdirSync(SHOTS, { recursive: true });
  return page.screenshot({ path: join(SHOTS, `chromium-${name}.png`) });
};

function canvasBox(page) {
  return page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return { x: r.x, y: r.y, width: r.width, height: r.height,
      rendering: getComputedStyle(document.getElementById('screen')).imageRendering,
      innerWidth, innerHeight, scrollHeight: document.documentElement.scrollHeight,
      scrollWidth: document.documentElement.scrollWidth };
  });
}

// Dispatches a key press on the canvas as the browser would and tells whether the page took it
// from the browser (preventDefault).
function keyTakenFromBrowser(page, init) {
  return page.evaluate((fields) => {
    const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...fields });
    document.getElementById('screen').dispatchEvent(event);
    return event.defaultPrevented;
  }, init);
}

// A key press of a layout that Playwright's keyboard lacks, as the browser reports it.
function typeOnLayout(page, key, code) {
  return page.evaluate(([k, c]) => {
    const init = { key: k, code: c, bubbles: true, cancelable: true };
    document.getElementById('screen').dispatchEvent(new KeyboardEvent('keydown', init));
  }, [key, code]);
}

// Where the running pass stands in program time, as the page's seek bar was last told.
const passMs = (page) => page.evaluate(() => {
  const where = Module.canalPage.seekBar().where;
  return where.ms - where.passStart;
});
const canvasPicture = (page) => page.evaluate(() => {
  const data = document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 480).data;
  let hash = 0;
  for (let i = 0; i < data.length; i += 4) hash = (hash * 31 + data[i] * 7 + data[i + 1] * 3 + data[i + 2]) | 0;
  return hash;
});

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// What the page gets for the picture at `src`: "STATUS TYPE WIDTHxHEIGHT".
const pictureAt = (page, src) => page.evaluate(async (url) => {
  const response = await fetch(url);
  const image = await createImageBitmap(await response.blob());
  const type = response.headers.get('content-type');
  return `${response.status} ${type} ${image.width}x${image.height}`;
}, src);

// Runs `body(page, url)` on a new page of a Chromium, its context made with `options` and
// readied by `prepare(context)`, with the build served at `url`; then fails on any problem the
// page had: script errors, console errors, failed requests.
async function onServedPage(options, body, prepare = async () => {}) {
  const server = await serve(BUILD);
  const browser = await launch();
  try {
    const context = await browser.newContext(options);
    await prepare(context);
    const { page, problems } = await watchedPage(context);
    await body(page, server.url);
    assert.deepEqual(problems, [], 'no errors, no missing files (the favicon among them)');
    await context.close();
  } finally {
    await browser.close();
    await server.close();
  }
}

test('the page on a desktop', (t) => onServedPage({ viewport: { width: 1920, height: 969 },
  acceptDownloads: true }, async (page, url) => {
  const driver = driverOf(page, false);
  await page.goto(url);

  await t.test('the page names the program and tells the keys, in Ukrainian', async () => {
    assert.equal(await page.title(), TITLE);
    assert.equal((await page.textContent('h1')).trim(), TITLE);
    assert.equal(await page.evaluate(() => document.documentElement.lang), 'uk');
    const help = await page.textContent('#help');
    for (const word of ['Enter', 'Esc', 'Q', 'Pause']) assert.ok(help.includes(word), help);
  });

  await t.test('a link to it previews: a description, an Open Graph title and picture',
    async () => {
      const meta = (selector) => page.getAttribute(`meta[${selector}]`, 'content');
      assert.ok((await meta('name="description"')).length > 50);
      assert.equal(await meta('property="og:title"'), TITLE);
      assert.equal(await pictureAt(page, await meta('property="og:image"')),
        '200 image/png 640x480');
    });

  await t.test('the controls are there by their names', async () => {
    const names = ['Пауза', 'Крок', 'Зберегти малюнок', 'Почати знову', 'Легенда',
      'Клавіші на екрані', 'На весь екран'];
    for (const name of names) {
      assert.equal(await page.getByRole('button', { name, exact: true }).count(), 1, name);
    }
    assert.equal(await page.getByRole('combobox', { name: 'Швидкість' }).count(), 1);
    assert.ok(await page.isDisabled('#step'), 'Step only while paused');
    assert.equal(await page.isVisible('#keypad'), false, 'keys behind their button');
  });

  await t.test('the title screen shows, its prompt blinking', async () => {
    await until('the Gothic title', () => titleShown(driver), 5000);
    const prompt = () => count(driver, PROMPT_AREA, BLUE);
    await until('PRESS ANY KEY shown', async () => (await prompt()) > 20, 3000);
    await until('PRESS ANY KEY hidden', async () => (await prompt()) === 0, 3000);
    await until('PRESS ANY KEY again', async () => (await prompt()) > 20, 3000);
  });

  await t.test('the picture is twice its size, whole and sharp, in 1920 x 969', async () => {
    const box = await canvasBox(page);
    assert.deepEqual([box.width, box.height, box.rendering], [1280, 960, 'pixelated']);
    assert.ok(box.y >= 0 && box.y + box.height <= box.innerHeight, JSON.stringify(box));
    assert.ok(box.x >= 0 && box.x + box.width <= box.innerWidth, JSON.stringify(box));
    assert.ok(box.scrollHeight <= box.innerHeight, 'nothing to scroll');
    await screenshot(page, 'desktop-1920x969-title');
  });

  await t.test('other sizes: whole factors where they fill the room, else all of it', async () => {
    const sizeIn = async (viewport, check) => {
      await page.setViewportSize(viewport);
      await until(`the size in ${viewport.width} x ${viewport.height}`,
        async () => check(await canvasBox(page)), 2000)
        .catch(async () => assert.fail(JSON.stringify(await canvasBox(page))));
    };
    // Each size differs from the one before, so that a check cannot pass on a picture that has
    // not been fitted again yet.
    // 900 px wide: once would be 640 of 900, less than three quarters: the whole width.
    await sizeIn({ width: 900, height: 1200 }, (b) => b.width === 900 && b.height === 675);
    // Under the picture are its caption, the seek bar, another Q and the help: 1400 px high
    // leaves the picture the room for twice its size.
    await sizeIn({ width: 1400, height: 1400 }, (b) => b.width === 1280);
    await sizeIn({ width: 2600, height: 1700 }, (b) => b.width === 1920);
    // Beside the controls the room is 1021 px wide: the width limits the picture.
    await sizeIn({ width: 1366, height: 768 }, (b) => b.width === 1020 && b.height === 765 &&
      b.scrollHeight <= b.innerHeight);
    await page.setViewportSize({ width: 1920, height: 969 });
    await until('back to twice', async () => (await canvasBox(page)).width === 1280, 2000);
  });

  await t.test('every pixel is one of the 16 colours', async () => {
    const palette = new Set(PALETTE);
    const odd = (await pixels(driver, 0, 0, 639, 479))
      .filter(([r, g, b]) => !palette.has((r << 16) | (g << 8) | b));
    assert.equal(odd.length, 0, `first: ${odd[0]}`);
  });

  await t.test('the caption tells what the picture shows', async () => {
    assert.equal(await page.textContent('#caption-text'),
      'Титульний екран: натисніть будь-яку клавішу');
    assert.equal(await page.textContent('#caption-state'), '');
  });

  await t.test('the browser keeps its shortcuts, F5, F11, F12 and Tab', async () => {
    const browserKeys = [
      { key: 'F5', code: 'F5' }, { key: 'F11', code: 'F11' }, { key: 'F12', code: 'F12' },
      { key: 'r', code: 'KeyR', ctrlKey: true }, { key: 'c', code: 'KeyC', ctrlKey: true },
      { key: 'r', code: 'KeyR', metaKey: true }, { key: 'Tab', code: 'Tab' },
    ];
    for (const init of browserKeys) {
      assert.equal(await keyTakenFromBrowser(page, init), false, JSON.stringify(init));
    }
    assert.ok(await titleShown(driver), 'still the title screen: nothing reached the program');
  });

  await t.test('Tab leaves the picture; the page says so; a click on the stage is back',
    async () => {
      assert.equal(await page.evaluate(() => document.activeElement?.id), 'screen');
      assert.equal(await page.isVisible('#focus-hint'), false);
      await page.keyboard.press('Tab');
      assert.notEqual(await page.evaluate(() => document.activeElement?.id), 'screen');
      assert.equal((await page.textContent('#focus-hint')).trim(),
        'Щоб вводити з клавіатури, клацніть на малюнок або перейдіть до нього клавішею Tab');
      assert.ok(await page.isVisible('#focus-hint'));
      const [hint, picture] = await Promise.all(['#focus-hint', '#screen'].map((selector) =>
        page.$eval(selector, (element) => element.getBoundingClientRect().toJSON())));
      assert.ok(hint.top >= picture.bottom || hint.bottom <= picture.top ||
        hint.left >= picture.right || hint.right <= picture.left,
        `the hint ${JSON.stringify(hint)} covers the picture ${JSON.stringify(picture)}`);
      await page.mouse.click(20, 400); // the stage beside the picture
      assert.equal(await page.evaluate(() => document.activeElement?.id), 'screen');
      assert.equal(await page.isVisible('#focus-hint'), false);
      await page.click('#screen');
      await sleep(200);
      assert.ok(await titleShown(driver), 'a mouse click is no key');
    });

  await t.test('a key leads to the menu, and the page keeps it from the browser', async () => {
    // Down would scroll the page, were it the browser's.
    assert.equal(await keyTakenFromBrowser(page, { key: 'ArrowDown', code: 'ArrowDown' }), true);
    await until('the menu box', () => menuShown(driver), 3000);
  });

  await t.test('200,000 presses queued at once do not freeze the page', async (st) => {
    const queuedMs = await page.evaluate((n) => {
      const canvas = document.getElementById('screen');
      const start = performance.now();
      for (let i = 0; i < n; ++i) {
        canvas.dispatchEvent(new KeyboardEvent('keydown', { key: 'x', code: 'KeyX',
          bubbles: true, cancelable: true }));
      }
      return performance.now() - start;
    }, 200000);
    st.diagnostic(`200,000 presses queued in ${Math.round(queuedMs)} ms`);
    await page.keyboard.press('Enter'); // read after every x, which the menu ignores
    const promptAfter = await until('the Q prompt after the presses', async () =>
      (await count(driver, [0, 0, 639, 79], BLACK)) < 640 * 80, 10000);
    st.diagnostic(`the menu read them all and Enter ${promptAfter} ms later`);
    assert.ok(queuedMs < 5000, `queueing took ${queuedMs} ms`);
  });

  await t.test('the Q line takes typed Cyrillic and refuses keys without a character',
    async () => {
      const echoed = async () => (await count(driver, ECHO_CELL, BLACK)) < 8 * 16;
      // The prompt's first line, "Введіть Q в межах ...", has ж as its 15th character.
      const zhe = await pixels(driver, 112, 0, 119, 15);
      assert.ok(zhe.some((p) => !same(p, BLACK)), 'the prompt shows ж');
      const promptZhe = JSON.stringify(zhe);
      await typeOnLayout(page, 'ж', 'Semicolon');
      await until('ж echoed as the prompt draws it',
        async () => JSON.stringify(await pixels(driver, ...ECHO_CELL)) === promptZhe, 2000);
      await page.keyboard.press('Backspace');
      await until('ж erased', async () => !(await echoed()), 2000);
      await page.keyboard.press('F1');
      await page.keyboard.press('Alt+q');
      await typeOnLayout(page, '😀', '');
      await sleep(300);
      assert.equal(await echoed(), false, 'a key without a character was echoed');
    });

  await t.test('Pause holds the picture and program time; Step moves on one change',
    async (st) => {
      await page.keyboard.type('20');
      await page.keyboard.press('Enter');
      await sleep(1000);
      await page.click('#pause');
      await until('paused', async () =>
        (await page.getAttribute('#pause', 'aria-pressed')) === 'true', 1000);
      assert.equal(await page.textContent('#caption-state'), 'Пауза');
      assert.equal(await page.isDisabled('#step'), false);
      const held = await canvasPicture(page);
      await sleep(4000);
      assert.ok(same(await pixel(driver, ...REGULATOR_2), BLACK), 'regulator 2 still black');
      assert.equal(await canvasPicture(page), held, 'nothing moved while paused');
      await page.click('#step');
      await until('one step', async () => (await canvasPicture(page)) !== held, 1000);
      const stepped = await canvasPicture(page);
      await sleep(500);
      assert.equal(await canvasPicture(page), stepped, 'one change, then paused again');
      // In program time, so that a loaded machine passes too: regulator 2 engages no sooner
      // than the program time left to 3.2 s, and from the pause on the program has run no
      // longer than the real time since resuming (a pause that let program time run adds its
      // 4 s there).
      const pausedAt = await passMs(page);
      const resumed = Date.now();
      await page.click('#pause');
      const resumedAfter = await until('regulator 2 light red after resuming', async () =>
        same(await pixel(driver, ...REGULATOR_2), LIGHT_RED), 15000);
      const ran = (await passMs(page)) - pausedAt;
      const real = Date.now() - resumed;
      st.diagnostic(`paused at ${pausedAt} ms of the pass; regulator 2 engaged ${resumedAfter} ms ` +
        `after resuming; the program ran ${ran} ms in ${real} ms`);
      assert.ok(pausedAt >= 300 && pausedAt <= 2800, `paused at ${pausedAt} ms`);
      assert.ok(resumedAfter >= 3200 - pausedAt - 250, `${resumedAfter} ms`);
      assert.ok(ran <= real + 300, `the program ran ${ran} ms in ${real} ms`);
      assert.equal(await page.getAttribute('#pause', 'aria-pressed'), 'false');
      assert.ok(await page.isDisabled('#step'));
    });

  await t.test('the Pause key pauses, Space steps, Pause resumes', async () => {
    await page.keyboard.press('Pause');
    await until('paused by the key', async () =>
      (await page.getAttribute('#pause', 'aria-pressed')) === 'true', 1000);
    const held = await canvasPicture(page);
    await sleep(400);
    assert.equal(await canvasPicture(page), held);
    await page.keyboard.press(' ');
    await until('a step by Space', async () => (await canvasPicture(page)) !== held, 1000);
    await page.keyboard.press('Pause');
    await until('resumed by the key', async () =>
      (await page.getAttribute('#pause', 'aria-pressed')) === 'false', 1000);
    assert.equal(await page.textContent('#caption-state'), '');
  });

  await t.test('the Pause key acts wherever the focus is but in a text field', async () => {
    const pressed = () => page.getAttribute('#pause', 'aria-pressed');
    for (const [where, after] of [['#legend-button', 'true'], ['#another-q-value', 'true'],
      ['#speed', 'false']]) {
      await page.focus(where);
      await page.keyboard.press('Pause');
      if (where === '#another-q-value') {
        await sleep(300);
        assert.equal(await pressed(), after, 'a text field keeps its keys');
      } else {
        await until(`${after === 'true' ? 'paused' : 'resumed'} from ${where}`,
          async () => (await pressed()) === after, 1000);
      }
    }
    await page.focus('#screen');
  });

  await t.test('Save picture downloads the 640 x 480 screen as a PNG', async () => {
    const [download] = await Promise.all([page.waitForEvent('download'),
      page.click('#picture')]);
    assert.match(download.suggestedFilename(), /^canal-\d{8}-\d{6}\.png$/);
    const png = readFileSync(await download.path());
    assert.deepEqual([...png.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    assert.equal(png.toString('latin1', 12, 16), 'IHDR');
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [640, 480]);
    assert.ok((await page.textContent('#status')).includes(download.suggestedFilename()));
  });

  await t.test('the legend names the scheme over its places, off by default', async () => {
    assert.equal(await page.isVisible('#legend'), false);
    await page.click('#legend-button');
    assert.equal(await page.getAttribute('#legend-button', 'aria-pressed'), 'true');
    assert.ok(await page.isVisible('#legend'));
    await screenshot(page, 'desktop-1920x969-legend');
    const names = await page.$$eval('#legend .name', (all) => all.map((n) => n.textContent));
    for (const name of ["Верхній б'єф", "Середній б'єф", "Нижній б'єф", 'Затвор 1', 'Затвор 2',
      'Регулятор 1', 'Регулятор 2', 'Датчик рівня 1', 'Датчик рівня 2', 'Лінія сигналу 1',
      'Лінія сигналу 2', 'Вода']) {
      assert.ok(names.includes(name), `${name} in ${names}`);
    }
    // "Регулятор 2" ends where the legend writes it, left of the regulator, at its height.
    const box = await canvasBox(page);
    const scale = box.width / 640;
    const [atX, atY] = REGULATOR_2_NAME;
    const label = await page.locator('#legend .name', { hasText: 'Регулятор 2' }).boundingBox();
    assert.ok(Math.abs(label.x + label.width - (box.x + atX * scale)) <= 2, JSON.stringify(label));
    assert.ok(Math.abs(label.y + label.height / 2 - (box.y + atY * scale)) <= 2);
    const legendBox = await page.locator('#legend').boundingBox();
    assert.deepEqual([legendBox.width, legendBox.height], [box.width, box.height]);
    await page.click('#legend-button');
    assert.equal(await page.isVisible('#legend'), false);
  });

  await t.test('a key ends the demonstration after the pass', async () => {
    await page.keyboard.press('x');
    await until('the menu after the pass', () => menuShown(driver), 25000, 100);
  });

  await t.test('at speed ×4 the demonstration runs four times as fast', async (st) => {
    await page.selectOption('#speed', '4');
    await page.click('#screen'); // the keyboard back to the program
    await page.keyboard.press('Enter');
    await until('the Q prompt', async () =>
      (await count(driver, [0, 0, 639, 79], BLACK)) < 640 * 80, 3000);
    await page.keyboard.type('20');
    await page.keyboard.press('Enter');
    const start = Date.now();
    await until('regulator 2 light red', async () =>
      same(await pixel(driver, ...REGULATOR_2), LIGHT_RED), 10000);
    // The speed as program time over real time since Enter, both read once regulator 2 is
    // red: a loaded machine that looks at the picture late sees more of both.
    const ran = await passMs(page);
    const real = Date.now() - start;
    st.diagnostic(`regulator 2 engaged; ${ran} ms of the pass in ${real} ms at ×4`);
    assert.ok(ran >= 3200, `${ran} ms of the pass`);
    assert.ok(ran >= 3 * real && ran <= 5 * real, `${ran} ms of the pass in ${real} ms`);
    await page.keyboard.press('x');
    await until('the menu after the pass', () => menuShown(driver), 10000, 100);
    await page.selectOption('#speed', '1');
    await page.click('#screen');
  });

  await t.test('Restart brings back the title screen of a new run', async () => {
    await page.click('#restart');
    await until('the title again', async () =>
      !(await menuShown(driver)) && (await titleShown(driver)), 5000);
    assert.equal(await page.evaluate(() => document.body.dataset.state), 'running');
    assert.equal(await page.isVisible('#again'), false);
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'screen');
    await page.keyboard.press('x');
    await until('the menu of the new run', () => menuShown(driver), 3000);
  });

  await t.test('40 Restart clicks 20 ms apart leave one working run', async () => {
    const button = await page.locator('#restart').boundingBox();
    for (let i = 0; i < 40; ++i) {
      await page.mouse.click(button.x + button.width / 2, button.y + button.height / 2);
      await sleep(20);
    }
    await until('the title of the last run', async () =>
      !(await menuShown(driver)) && (await titleShown(driver)), 5000);
    assert.equal(await page.evaluate(() => document.body.dataset.state), 'running');
    await page.keyboard.press('x');
    await until('the menu of that run', () => menuShown(driver), 3000);
  });

  await t.test('Esc in the menu ends the program, and the page says so', async () => {
    await page.keyboard.press('Escape');
    await page.waitForSelector('#again', { state: 'visible', timeout: 3000 });
    assert.equal((await page.textContent('#status')).trim(), 'Програму завершено.');
    assert.equal(await page.evaluate(() => document.body.dataset.state), 'ended');
    assert.ok(await menuShown(driver), 'the last picture stays on the canvas');
  });

  await t.test('starting again brings back the title screen and the menu', async () => {
    await page.click('#again');
    assert.equal(await page.isVisible('#again'), false);
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'screen');
    await until('the title again', async () =>
      !(await menuShown(driver)) && (await titleShown(driver)), 5000);
    await page.keyboard.press('x');
    await until('the menu again', () => menuShown(driver), 3000);
  });

}));

test('the page in English, by ?lang=en and by its list of languages', () => onServedPage(
  { viewport: { width: 1280, height: 800 } }, async (page, url) => {
  await page.goto(`${url}?lang=en`);
  assert.equal(await page.title(), TITLE_EN);
  assert.equal(await page.evaluate(() => document.documentElement.lang), 'en');
  for (const name of ['Pause', 'Step', 'Save picture', 'Restart', 'Legend', 'Full screen']) {
    assert.equal(await page.getByRole('button', { name, exact: true }).count(), 1, name);
  }
  await until('the title screen', () => titleShown(driverOf(page, false)), 5000);
  assert.equal(await page.textContent('#caption-text'), 'Title screen: press any key');
  assert.deepEqual(await page.$$eval('#language option', (all) => all.map((o) =>
    [o.value, o.lang, o.textContent])), [['uk', 'uk', 'Українська'], ['en', 'en', 'English']]);
  assert.equal(await page.inputValue('#language'), 'en');
  assert.equal(await page.getByRole('combobox', { name: 'Page language' }).count(), 1);
  await page.click('#legend-button');
  assert.equal(await page.locator('#legend .name', { hasText: 'Regulator 2' }).count(), 1);
  assert.equal(await page.getAttribute('#legend-button', 'aria-pressed'), 'true');
  assert.equal(await page.isVisible('#legend'), false, 'no legend over the title screen');
  await page.keyboard.press('Tab');
  assert.equal((await page.textContent('#focus-hint')).trim(),
    'To type, click the picture or Tab to it');
  await screenshot(page, 'desktop-1280x800-english');
  await page.selectOption('#language', 'uk');
  assert.equal(await page.title(), TITLE);
  assert.doesNotMatch(page.url(), /lang=/);
  await until('the program\'s caption in Ukrainian', async () => (await page.textContent(
    '#caption-text')) === 'Титульний екран: натисніть будь-яку клавішу', 2000);
  assert.equal(await page.locator('#legend .name', { hasText: 'Регулятор 2' }).count(), 1);
  await page.selectOption('#language', 'en');
  assert.match(page.url(), /[?&]lang=en/);
  await until('the program\'s caption in English again', async () => (await page.textContent(
    '#caption-text')) === 'Title screen: press any key', 2000);
}));

// Without ?lang= the page speaks the first of the browser's languages that it has, else its own.
test('the page in the browser\'s language', async () => {
  for (const [locale, language, title] of [['en-US', 'en', /Canal/], ['de-DE', 'uk', /Канал/]]) {
    await onServedPage({ locale }, async (page, url) => {
      await page.goto(url);
      assert.equal(await page.evaluate(() => document.documentElement.lang), language, locale);
      assert.equal(await page.inputValue('#language'), language, locale);
      assert.match(await page.title(), title, locale);
      assert.doesNotMatch(page.url(), /lang=/, locale);
    });
  }
});

// Adds a language to the page texts (web/texts.js) before the page reads them: one block.
const addDummyLanguage = (context) => context.addInitScript(() => {
  let texts;
  Object.defineProperty(window, 'canalTexts', {
    configurable: true,
    get: () => texts,
    set(value) {
      const english = value.TEXTS.en;
      value.TEXTS.xx = { ...english, languageName: 'Dummy', title: 'Dummy title',
        pause: 'Dummy pause', legendNames: { ...english.legendNames, gate1: 'Dummy gate 1' } };
      texts = value;
    },
  });
});

// The program has no captions in the added language and writes them in its first one.
test('a third language of the page texts is in the list and names the page', () => onServedPage(
  { viewport: { width: 1280, height: 800 } }, async (page, url) => {
  await page.goto(url);
  assert.deepEqual(await page.$$eval('#language option', (all) => all.map((o) => o.value)),
    ['uk', 'en', 'xx']);
  await page.selectOption('#language', 'xx');
  assert.equal(await page.title(), 'Dummy title');
  assert.equal(await page.evaluate(() => document.documentElement.lang), 'xx');
  assert.equal(await page.getByRole('button', { name: 'Dummy pause', exact: true }).count(), 1);
  assert.equal(await page.locator('#legend .name', { hasText: 'Dummy gate 1' }).count(), 1);
  assert.match(page.url(), /[?&]lang=xx/);
  await until('the title screen', () => titleShown(driverOf(page, false)), 5000);
  await until('the caption in the program\'s first language', async () => (await page.textContent(
    '#caption-text')) === 'Титульний екран: натисніть будь-яку клавішу', 2000);
  await page.reload();
  assert.equal(await page.inputValue('#language'), 'xx', 'the address keeps the language');
}, addDummyLanguage));

test('a phone: from the title to Q = 20 and out again with taps alone', (t) => onServedPage(
  { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true },
  async (page, url) => {
  await page.goto(url);

  await t.test('the on-screen keys are shown, every button at least 44 x 44', async () => {
    assert.ok(await page.isVisible('#keypad'));
    await until('the title screen', () => titleShown(driverOf(page, true)), 10000);
    assert.equal(await page.getByRole('button', { name: 'Будь-яка клавіша', exact: true })
      .count(), 1, 'the title screen reads any key');
    for (const name of ['Enter', 'Esc', '0', '9', 'Backspace']) {
      assert.equal(await page.getByRole('button', { name, exact: true }).count(), 0, name);
    }
    // Every control and field shown, with the menu of controls closed and open.
    const small = () => page.$$eval('button, select, input, [role="slider"]', (all) => all
      .filter((b) => b.getClientRects().length > 0)
      .map((b) => [b.id || b.textContent, b.getBoundingClientRect()])
      .filter(([, r]) => r.width < 44 || r.height < 44)
      .map(([name, r]) => `${name}: ${r.width} x ${r.height}`));
    assert.deepEqual(await small(), []);
    await page.tap('#more');
    assert.ok(await page.isVisible('#another-q-value'), 'the menu shows Another Q');
    assert.deepEqual(await small(), []);
    await page.tap('#more');
    assert.equal(await page.isVisible('#another-q-value'), false, 'the menu closes again');
  });

  await t.test('the picture is at least 351 px wide', async () => {
    await until('the title screen', () => titleShown(driverOf(page, true)), 10000);
    const box = await canvasBox(page);
    assert.ok(box.width >= 351 && box.x >= 0 && box.x + box.width <= 390, JSON.stringify(box));
    assert.ok(box.scrollWidth <= 390, 'nothing to scroll sideways');
    await screenshot(page, 'phone-390x844-title');
  });

  await t.test('the walk', async (st) => {
    const times = await tapsWalk(driverOf(page, true), (line) => st.diagnostic(line));
    assertWalkTimes(times);
    assert.equal((await page.textContent('#status')).trim(), 'Програму завершено.');
    await screenshot(page, 'phone-390x844-ended');
  });

}));

test('opened from the disk, the page says how to serve it, and its link opens canal.html',
  async () => {
  const browser = await launch();
  try {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    const page = await context.newPage();
    await page.goto(pathToFileURL(join(BUILD, 'index.html')).href);
    await page.waitForSelector('#file-message', { state: 'visible', timeout: 5000 });
    const message = await page.textContent('#file-message');
    for (const part of ['HTTP', 'canal.html', 'npx http-server@14.1.1 build-web -b -g -p 8000',
      'python3 -m http.server -d build-web']) {
      assert.ok(message.includes(part), `${part} in ${message}`);
    }
    await screenshot(page, 'file-message');
    await page.click('#one-file');
    await until('the title screen of canal.html', () => titleShown(driverOf(page, false)), 15000);
    assert.equal(page.url(), pathToFileURL(join(BUILD, 'canal.html')).href);
    await context.close();
  } finally {
    await browser.close();
  }
});

const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true,
  isMobile: true };

// The layout shifts of the page so far that no input caused, added up as CLS does.
const layoutShift = (page) => page.evaluate(() => new Promise((done) => {
  let sum = 0;
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) if (!entry.hadRecentInput) sum += entry.value;
  }).observe({ type: 'layout-shift', buffered: true });
  setTimeout(() => done(sum), 200);
}));

test('nothing waits for the scripts: the first paint, the wasm and the picture\'s room',
  async (t) => {
    const SCRIPT_DELAY_MS = 1500;
    const server = await serve(BUILD);
    const browser = await launch();
    try {
      for (const [name, options] of [['a phone', PHONE],
        ['a desktop', { viewport: { width: 1920, height: 969 } }]]) {
        await t.test(name, async () => {
          const context = await browser.newContext(options);
          const { page, problems } = await watchedPage(context);
          // The script comes late, as on a slow network; the order of the requests is noted.
          const events = [];
          page.on('request',
            (request) => events.push(`asked ${request.url().slice(server.url.length)}`));
          const script = builtFile(BUILD, 'js');
          const program = builtFile(BUILD, 'wasm');
          await page.route(`**/${script}`, async (route) => {
            await sleep(SCRIPT_DELAY_MS);
            events.push('the script answered');
            await route.continue();
          });
          await page.goto(server.url);
          await until('the title screen', () => titleShown(driverOf(page, name === 'a phone')),
            15000);
          const firstPaint = await page.evaluate(() =>
            performance.getEntriesByName('first-contentful-paint')[0]?.startTime);
          assert.ok(firstPaint < SCRIPT_DELAY_MS, `first paint at ${firstPaint} ms`);
          assert.ok(events.indexOf(`asked ${program}`) < events.indexOf('the script answered'),
            events.join(', '));
          assert.equal(events.filter((event) => event === `asked ${program}`).length, 1,
            'the wasm is fetched once');
          assert.equal(await layoutShift(page), 0, 'nothing moved as the scripts arrived');
          assert.deepEqual(problems, []);
          await context.close();
        });
      }
    } finally {
      await browser.close();
      await server.close();
    }
  });

test('served by the README\'s command: compressed, installable, and then without a network',
  async (t) => {
    let server = await serveCompressed(BUILD);
    const base = server.url;
    // A browser profile of its own, as a person's: a page is not installable from a private one.
    const profile = mkdtempSync(join(tmpdir(), 'canal-chromium-'));
    const context = await chromium.launchPersistentContext(profile, { ...LAUNCH, ...PHONE,
      locale: BROWSER_LOCALE, executablePath: findOnPath(['chromium', 'chromium-browser']) });
    try {
      const { page, problems } = await watchedPage(context);
      const encodings = {};
      page.on('response', (response) => {
        encodings[response.url().slice(base.length)] = response.headers()['content-encoding'];
      });
      const cdp = await context.newCDPSession(page);
      await page.goto(base);
      await until('the title screen', () => titleShown(driverOf(page, true)), 15000);

      await t.test('the page, its script and its wasm come compressed with brotli', () => {
        for (const file of ['', builtFile(BUILD, 'css'), builtFile(BUILD, 'js'),
          builtFile(BUILD, 'wasm')]) {
          assert.equal(encodings[file], 'br', `${file || 'the page'}: ${encodings[file]}`);
        }
      });

      await t.test('the manifest parses and names icons that exist, cut as they say', async () => {
        const { errors, data } = await cdp.send('Page.getAppManifest');
        assert.deepEqual(errors, []);
        const manifest = JSON.parse(data);
        assert.equal(manifest.short_name, 'Канал');
        assert.equal(manifest.name, TITLE);
        assert.ok(['standalone', 'fullscreen'].includes(manifest.display), manifest.display);
        assert.match(manifest.theme_color, /^#[0-9a-f]{6}$/i);
        assert.match(manifest.background_color, /^#[0-9a-f]{6}$/i);
        const sizes = manifest.icons.map((icon) => icon.sizes);
        assert.ok(sizes.includes('192x192') && sizes.includes('512x512'), sizes.join(' '));
        for (const icon of manifest.icons) {
          assert.equal(await pictureAt(page, icon.src), `200 image/png ${icon.sizes}`, icon.src);
        }
      });

      await t.test('the service worker keeps every file the page loads', async () => {
        await page.evaluate(() => navigator.serviceWorker.ready);
        await until('the page under its service worker',
          () => page.evaluate(() => navigator.serviceWorker.controller !== null), 5000);
        const expected = keptFiles(BUILD).map((file) => new URL(file, base).href).sort();
        await until('every file kept', async () => JSON.stringify(await page.evaluate(async () => {
          const names = await caches.keys();
          if (names.length !== 1) return names;
          const kept = await (await caches.open(names[0])).keys();
          return kept.map((request) => request.url).sort();
        })) === JSON.stringify(expected), 10000);
      });

      await t.test('the browser can install it', async () => {
        const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
        assert.deepEqual(installabilityErrors, []);
      });

      await t.test('without a network the page loads again and runs a pass', async (st) => {
        await cdp.send('Network.emulateNetworkConditions',
          { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
        await server.close(); // nothing to fall back on, should a request get past the worker
        server = null;
        await page.reload();
        const times = await tapsWalk(driverOf(page, true), (line) => st.diagnostic(line));
        assertWalkTimes(times);
        await screenshot(page, 'offline-ended');
      });

      assert.deepEqual(problems, []);
    } finally {
      await context.close();
      await server?.close();
      rmSync(profile, { recursive: true, force: true });
    }
  });

// Publishes the page in `folder` as the build of `commit` would (tools/assemble_page.mjs, from
// the web preset's build), its page marked with the commit so that a test sees which it shows
// (and the worker told the marked page's digest).
function publish(folder, commit) {
  const run = spawnSync(process.execPath, [join(ROOT, 'tools', 'assemble_page.mjs'),
    join(ROOT, 'web'), join(ROOT, 'build', 'web'), folder, commit], { encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
  const page = join(folder, 'index.html');
  const marked = readFileSync(page, 'utf8')
    .replace('<head>', `<head><meta name="canal-build" content="${commit}">`);
  writeFileSync(page, marked);
  const worker = join(folder, 'sw.js');
  const digest = `sha256-${createHash('sha256').update(marked).digest('base64')}`;
  writeFileSync(worker, readFileSync(worker, 'utf8')
    .replace(/"\.\/":"sha256-[^"]*"/, () => `"./":"${digest}"`));
}

// The commits of the builds whose copies the page's origin keeps, and the one the page shows.
const keptBuilds = (page) => page.evaluate(async () => (await caches.keys())
  .map((name) => name.split(' ').at(-1).split('-')[0]).sort());
const shownBuild = (page) => page.evaluate(
  () => document.querySelector('meta[name="canal-build"]').content);

test('a new build replaces the kept copy: the next visit shows it, and only it is kept',
  async () => {
    const folder = mkdtempSync(join(tmpdir(), 'canal-page-'));
    const server = await serve(folder);
    const browser = await launch();
    try {
      publish(folder, 'first');
      const context = await browser.newContext();
      const { page, problems } = await watchedPage(context);
      await page.goto(server.url);
      await until('the page under its service worker',
        () => page.evaluate(() => navigator.serviceWorker.controller !== null), 10000);
      assert.deepEqual(await keptBuilds(page), ['first']);

      publish(folder, 'second');
      await page.reload();
      assert.equal(await shownBuild(page), 'first', 'the kept copy, while the new one is taken');
      await until('only the new build kept',
        async () => JSON.stringify(await keptBuilds(page)) === '["second"]', 10000);
      await page.reload();
      assert.equal(await shownBuild(page), 'second');
      await until('the title screen of the new build', () => titleShown(driverOf(page, false)),
        15000);
      assert.deepEqual(problems, []);
      await context.close();
    } finally {
      await browser.close();
      await server.close();
      rmSync(folder, { recursive: true, force: true });
    }
  });

test('the page in one file, opened from the disk: from the title to Q = 20 and a pass',
  async (st) => {
    const browser = await launch();
    try {
      const context = await browser.newContext(PHONE);
      const { page, problems } = await watchedPage(context);
      const requests = [];
      page.on('request', (request) => requests.push(request.url().slice(0, 60)));
      const file = pathToFileURL(join(BUILD, 'canal.html')).href;
      await page.goto(file);
      const times = await tapsWalk(driverOf(page, true), (line) => st.diagnostic(line));
      assertWalkTimes(times);
      assert.equal(await page.isVisible('#file-message'), false);
      assert.deepEqual(requests.filter((url) => !url.startsWith('data:')), [file.slice(0, 60)],
        'nothing but the file itself');
      await screenshot(page, 'one-file-ended');
      assert.deepEqual(problems, []);
      await context.close();
    } finally {
      await browser.close();
    }
  });

// The seek bar's step marks (web/seek.js): each step's time, the colour of the marks' canvas
// in the column where its time falls, and a point a few pixels beside it, towards the middle of
// the bar.
const STEP_MARKS = `(() => {
  const bar = Module.canalPage.seekBar();
  const track = document.getElementById('seek-track').getBoundingClientRect();
  const canvas = document.getElementById('seek-marks');
  const box = canvas.getBoundingClientRect();
  const row = canvas.getContext('2d').getImageData(0, 0, canvas.width, 1).data;
  return bar.steps.map(({ ms }) => {
    const x = track.x + ((ms - bar.span.from) / (bar.span.to - bar.span.from)) * track.width;
    const column = Math.floor(((x - box.x) * canvas.width) / box.width);
    return { ms, colour: [...row.slice(column * 4, column * 4 + 3)],
      x: x < track.x + track.width / 2 ? x + 3 : x - 3, y: box.y + box.height / 2 };
  });
})()`;
const STEP_TICK = [0x55, 0xff, 0xff];
// What the seek bar knows of the demonstration once it has looked to the end of the running
// pass (an 'end' chapter after its start), with the pixels of its canvases.
const BAR_KNOWN = `(() => {
  const bar = Module.canalPage.seekBar();
  const where = bar.where;
  if (!where || !bar.chapters.some((c) => c.kind === 'end' && c.ms > where.passStart)) return null;
  const pixels = (id) => {
    const canvas = document.getElementById(id);
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    return Array.from(data).join(',');
  };
  return { where, chapters: bar.chapters, passes: pixels('seek-passes'),
    marks: pixels('seek-marks') };
})()`;

// The Playwright page as a driver of going back (moment.mjs), with a mouse.
const momentDriverOf = (page) => ({ ...driverOf(page, false), go: (url) => page.goto(url) });

test('going back on the page: moments, steps, chapters, the seek bar and links', (t) =>
  onServedPage({ viewport: { width: 1280, height: 900 } }, async (page, url) => {
  const driver = momentDriverOf(page);
  const where = () => page.evaluate(WHERE);

  await t.test('?q=28&t=2200 opens paused where regulator 1 has just engaged', async () => {
    await assertOpensOnEngagement(driver, url);
    assert.equal(await page.isDisabled('#step-back'), false);
    assert.equal(await page.isDisabled('#step'), false);
    assert.ok((await where()).bar, 'the seek bar shows');
    await screenshot(page, 'moment-q28-t2200');
  });

  // From each moment, Step a few times and Step back as many: every step lands on the next
  // frame of the headless run, one that stands from its program time (the picture a
  // millisecond before it is the one stepped from), and Step back retraces them.
  const stepCases = [
    { keys: '\\r28\\r', q: '28', at: () => 2200, steps: 4, what: 'from regulator 1 engaging' },
    { keys: '\\r20\\r', q: '20', at: (trace) => timesOf(trace, 'pass')[1] - 150, steps: 4,
      what: 'across the start of pass 2' },
  ];
  for (const { keys, q, at, steps, what } of stepCases) {
    await t.test(`Step and Step back, Q = ${q}, ${what}`, async () => {
      const start = at(headless(keys, [60000]).trace);
      await driver.go(`${url}?q=${q}&t=${start}`);
      const frames = [{ ms: start, picture: await pausedAt(driver, start) }];
      frames.push(...await stepsFrom(driver, '#step', steps, start));
      const back = await stepsFrom(driver, '#step-back', steps, frames.at(-1).ms);
      const times = frames.flatMap((f) => [f.ms - 1, f.ms]).filter((ms) => ms >= 0);
      const { pictures } = headless(keys, times);
      frames.forEach((frame, i) => {
        assertSamePicture(frame.picture, pictures.get(frame.ms), `frame ${i} at ${frame.ms} ms`);
        if (i === 0) return;
        assert.ok(frame.ms > frames[i - 1].ms, `step ${i} goes on`);
        assertSamePicture(pictures.get(frame.ms - 1), frames[i - 1].picture,
          `no frame between ${frames[i - 1].ms} and ${frame.ms} ms`);
      });
      back.forEach((frame, i) => {
        const to = frames[steps - 1 - i];
        assertSamePicture(frame.picture, to.picture, `Step back ${i + 1}`);
        if (i < steps - 1) assert.equal(frame.ms, to.ms, `Step back ${i + 1} at its frame`);
      });
    });
  }

  // A key during the pass ends the demonstration after it; from the menu, Step back goes into
  // the pass's last frames and Step comes back, each a frame of the headless run (whose key
  // comes a little earlier, which changes no frame after it).
  await t.test('Step back from the menu into the end of the demonstration, and on again',
    async () => {
      await driver.go(`${url}?q=28&t=9000`);
      await pausedAt(driver, 9000);
      await page.click('#pause');
      await page.keyboard.press('x');
      await until('the menu after the pass', () => menuShown(driver), 5000);
      await page.click('#pause');
      await until('paused in the menu', async () => (await where()).paused, 2000);
      const menu = { ms: (await where()).ms, picture: await page.evaluate(CANVAS_PICTURE) };
      const frames = [menu, ...await stepsFrom(driver, '#step-back', 4, menu.ms)];
      const on = await stepsFrom(driver, '#step', 4, frames.at(-1).ms);
      const { pictures } = headless('\\r28\\r{at 9000}x', frames.map((f) => f.ms));
      frames.slice(1).forEach((frame, i) => {
        assert.ok(frame.ms < frames[i].ms, `Step back ${i + 1} goes back`);
        assertSamePicture(frame.picture, pictures.get(frame.ms), `Step back ${i + 1}`);
      });
      on.forEach((frame, i) => {
        assertSamePicture(frame.picture, frames[3 - i].picture, `Step ${i + 1}`);
      });
    });

  await t.test('Step back at the first frame of the run stays', async () => {
    await driver.go(`${url}?t=0`);
    const first = await pausedAt(driver, 0);
    await page.click('#step-back');
    await sleep(500);
    assert.deepEqual(await where(), { paused: true, ms: 0, bar: false });
    assertSamePicture(await page.evaluate(CANVAS_PICTURE), first, 'the first frame');
  });

  // The keys of the window, on the picture while paused, from where regulator 1 engages.
  await t.test('Page Down, Page Up, Home and Left on the picture', async () => {
    const { trace } = headless('\\r28\\r', [60000]);
    const steps = [...new Set(timesOf(trace, 'step'))];
    const next = steps.find((ms) => ms > 2200);
    const keyCases = [
      ['PageDown', next], ['PageDown', steps.find((ms) => ms > next)], ['PageUp', next],
      ['Home', timesOf(trace, 'pass')[0]],
    ];
    await driver.go(`${url}?q=28&t=2200`);
    await pausedAt(driver, 2200);
    await page.click('#screen');
    const landed = [];
    for (const [key, ms] of keyCases) {
      await page.keyboard.press(key);
      landed.push({ key, ms, picture: await pausedAt(driver, ms, 5000) });
    }
    const { pictures } = headless('\\r28\\r', keyCases.map(([, ms]) => ms));
    for (const { key, ms, picture } of landed) {
      assertSamePicture(picture, pictures.get(ms), `${key} to ${ms} ms`);
    }
    // From the start of the pass, Right is a frame on and Left the same frame back.
    const home = landed.at(-1);
    await page.keyboard.press('ArrowRight');
    await until('Right steps on', async () => (await where()).ms > home.ms, 5000);
    await page.keyboard.press('ArrowLeft');
    assertSamePicture(await pausedAt(driver, home.ms, 5000), home.picture, 'Left after Right');
  });

  // A tap on the bar near a mark goes to the mark: the start of a regulation step. The tap is
  // a few pixels beside the tick, towards the middle of the bar, in the order late, early,
  // middle.
  await t.test('a tap near a mark of the seek bar goes to its regulation step', async () => {
    await driver.go(`${url}?q=28&t=100`);
    await pausedAt(driver, 100);
    // The marks as they stand: their times, where to tap beside them, and the colour the bar's
    // canvas has where the time falls on it.
    const marks = () => page.evaluate(STEP_MARKS);
    const { trace } = headless('\\r28\\r', [60000]);
    const passes = trace.flatMap((e, i) => (e.event === 'pass' ? [i] : []));
    const inPass = timesOf(trace.slice(passes[0], passes[1]), 'step'); // the first pass's steps
    const times = [...new Set((await marks()).map((m) => m.ms))];
    assert.deepEqual(times, [...new Set(inPass)], 'a mark a step');
    for (const mark of await marks()) assert.deepEqual(mark.colour, STEP_TICK, `${mark.ms} ms`);
    const later = times.filter((ms) => ms > 100);
    const landed = [];
    for (const ms of [later.at(-1), later[0], later[Math.floor(later.length / 2)]]) {
      const mark = (await marks()).find((m) => m.ms === ms);
      await page.mouse.click(mark.x, mark.y);
      landed.push({ ms, picture: await pausedAt(driver, ms, 5000) });
    }
    const { pictures } = headless('\\r28\\r', landed.map((l) => l.ms));
    for (const { ms, picture } of landed) assertSamePicture(picture, pictures.get(ms), `${ms} ms`);
  });

  // Played on at speed 16 for a while, the bar is told each chapter as it comes; paused, what
  // it knows and draws is what a page opened at that moment is told at once, as a whole (and
  // the end of the pass it was opened in, which it looked to then).
  await t.test('the chapters told as they come are those of the whole list', async (st) => {
    await driver.go(`${url}?q=20&t=30000&speed=16`);
    await pausedAt(driver, 30000);
    await page.click('#pause');
    await until('played 40 s on', async () => (await where()).ms > 70000, 20000);
    await page.click('#pause');
    let played = null;
    await until('the pass looked through', async () => {
      played = await page.evaluate(BAR_KNOWN);
      return played !== null && (await where()).paused;
    }, 10000);
    const t = played.where.ms - played.where.demonstrationStart;
    await driver.go(`${url}?q=20&t=${t}&speed=16`);
    await pausedAt(driver, played.where.ms);
    let opened = null;
    await until('the pass looked through', async () => {
      opened = await page.evaluate(BAR_KNOWN);
      return opened !== null;
    }, 10000);
    assert.ok(played.chapters.filter((c) => c.kind === 'step').length > 40, 'many steps');
    // The page that played knows the end of the pass it opened in too.
    const known = ({ chapters, where: w }) => chapters.filter((c) => c.kind !== 'end' ||
      c.ms > w.passStart);
    // A program that polls the keyboard sees program time go on once the host is more than
    // 100 ms of it late (at speed 16, 6 ms of real time): on a loaded machine the chapters
    // played live can come a little later than a fresh run to the same moment has them. The
    // same chapters, then, in the same order, none sooner and none more than a second later;
    // the bar's pictures are held to each other where the times are the same.
    const untimed = (list) => list.map(({ ms, ...rest }) => rest);
    assert.deepEqual(untimed(known(played)), untimed(known(opened)));
    const late = known(played).map((c, i) => c.ms - known(opened)[i].ms);
    assert.ok(late.every((ms) => ms >= 0 && ms <= 1000), `played later by ${late}`);
    if (late.every((ms) => ms === 0)) {
      assert.ok(played.passes === opened.passes, 'the passes drawn the same');
      assert.ok(played.marks === opened.marks, 'the marks drawn the same');
    } else {
      st.diagnostic(`played live up to ${Math.max(...late)} ms late; the bars are not compared`);
    }
  });

  // Where the clipboard is refused the link shows in a field; either way it opens the same frame,
  // for a demonstration the address started and for one whose Q was typed in the menu a while
  // into the run (the link's time counts from the demonstration's start).
  const fromAddress = async () => {
    await driver.go(`${url}?q=20&t=5000&lang=en&speed=2`);
    await pausedAt(driver, 5000);
  };
  const typedInTheMenu = async () => {
    await driver.go(`${url}?lang=en&speed=2`);
    await until('the title screen', () => titleShown(driver), 10000);
    await page.keyboard.press('x');
    await until('the menu', () => menuShown(driver), 5000);
    await sleep(700);
    await page.keyboard.press('Enter');
    await page.keyboard.type('20');
    await page.keyboard.press('Enter');
    await sleep(1500);
    await page.click('#pause');
    await until('paused', async () => (await where()).paused, 2000);
  };
  const linkCases = [['refused', false, 'the address', fromAddress],
    ['allowed', true, 'the menu', typedInTheMenu]];
  for (const [clipboard, allowed, started, start] of linkCases) {
    await t.test(`Link to this moment, the clipboard ${clipboard}, Q from ${started}`, async () => {
      await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
      await start();
      if (!allowed) {
        await page.evaluate(() => {
          const refusal = new DOMException('not allowed', 'NotAllowedError');
          navigator.clipboard.writeText = () => Promise.reject(refusal);
        });
      }
      const frame = await stepFrom(driver, '#step', (await where()).ms);
      await page.click('#link');
      let link;
      if (allowed) {
        await until('copied', async () => (await page.textContent('#status')) === 'Link copied.',
          3000);
        link = await page.evaluate(() => navigator.clipboard.readText());
      } else {
        await page.waitForSelector('#link-field', { state: 'visible', timeout: 3000 });
        assert.equal(await page.evaluate(() => document.activeElement.id), 'link-field');
        link = await page.inputValue('#link-field');
      }
      const asked = Object.fromEntries(new URL(link).searchParams);
      assert.deepEqual({ ...asked, t: undefined }, { q: '20', t: undefined, speed: '2', lang: 'en' });
      assert.ok(Number(asked.t) <= frame.ms, `t=${asked.t} for ${frame.ms} ms of the run`);
      await driver.go(link);
      assertSamePicture(await pausedAt(driver, Number(asked.t)), frame.picture, link);
      assert.equal(await page.inputValue('#speed'), '2');
    });
  }

  await t.test('values of the address the page cannot take are named and left out', async () => {
    await driver.go(`${url}?lang=en&q=abc&speed=100&t=2200`);
    await until('the title screen', () => titleShown(driver), 10000);
    assert.equal(await page.textContent('#status'),
      'The address has values the page cannot take (q, speed); left out.');
    assert.equal(await page.inputValue('#speed'), '1');
  });

  await t.test('a language the page lacks is named; a large Q is captioned as it was given',
    async () => {
      await driver.go(`${url}?lang=xx&q=999999999999`);
      await until('the demonstration', () => page.evaluate(() =>
        document.body.dataset.scene === 'demonstration'), 10000);
      assert.equal(await page.textContent('#status'),
        'Адреса має хибні значення (lang), їх не взято.');
      await until('Q as given', async () => (await page.textContent('#caption-text'))
        .includes('Q = 999999999999 ·'), 5000);
    });

  await t.test('Another Q starts that demonstration at once, from its start', async () => {
    await driver.go(`${url}?lang=en`);
    await until('the title screen', () => titleShown(driver), 10000);
    await page.fill('#another-q-value', 'x1');
    await page.click('#another-q button');
    assert.match(await page.textContent('#status'), /"x1" is not a number/);
    await page.fill('#another-q-value', '26,5');
    await page.press('#another-q-value', 'Enter');
    await until('the demonstration', async () =>
      (await page.textContent('#caption-text')).includes('26.5'), 5000);
    assert.equal(new URL(page.url()).searchParams.get('q'), '26.5');
  });
}));
