// The page on every kind of screen, in headless Chromium: an upright and a small phone, a phone
// held sideways, a tablet both ways, a laptop, a desktop and a projector. In each, from the
// title screen to the end, the picture, the caption (not cut), the keys the program reads now
// and every control shown lie inside the viewport without scrolling and uncovered, a phone's
// picture takes its width upright and its height sideways, the phone's menu of controls open
// too, and the picture on the screen is the canvas's pixels as whole device-pixel squares or
// sharp-bilinear filtered, with no seam. Also axe-core's accessibility rules in five states (six
// with the phone's menu), and the caption's live region through a low-flow pass.
// Screenshots go to CANAL_SCREENSHOTS (default build/web-screenshots).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

import { decodeRgbaPng } from './png.mjs';
import { serve } from './serve.mjs';
import {
  CANVAS_EXPRESSION, REGULATOR_2, LIGHT_RED, VIEW_EXPRESSION, assertAllInView, canvasPixels,
  captionsOfRuns, cutCaptionsExpression, differingPixels, expectedPicture, findOnPath, menuShown, pixel, same, selectControl, tapControl,
  titleShown, until,
} from './walk.mjs';

const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const BUILD = join(ROOT, 'build-web');
const SHOTS = process.env.CANAL_SCREENSHOTS ?? join(ROOT, 'build', 'web-screenshots');
const AXE = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

// [name, width, height, device pixels a CSS pixel, a touch screen]
const SCREENS = [
  ['phone-upright', 390, 844, 3, true],
  ['small-phone', 360, 640, 2, true],
  ['phone-sideways', 844, 390, 3, true],
  ['tablet-upright', 820, 1180, 2, true],
  ['tablet-sideways', 1180, 820, 2, true],
  ['laptop', 1366, 768, 1, false],
  ['desktop', 1920, 1080, 1, false],
  ['projector', 1024, 768, 1, false],
  ['small-phone-at-3', 360, 640, 3, true],
  ['short-projector', 1024, 662, 1, false],
];

const optionsOf = ([, width, height, ratio, touch]) => ({
  viewport: { width, height }, deviceScaleFactor: ratio, hasTouch: touch, isMobile: touch,
});

async function withPage(options, body) {
  const server = await serve(BUILD);
  const browser = await chromium.launch({
    executablePath: findOnPath(['chromium', 'chromium-browser']),
    headless: true,
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking'],
  });
  try {
    // In Ukrainian, the page's own language, as a browser that asks for no other.
    const context = await browser.newContext({ locale: 'uk-UA', ...options });
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (error) => problems.push(`error: ${error}`));
    page.on('console', (message) => {
      if (message.type() === 'error') problems.push(`console: ${message.text()}`);
    });
    await page.goto(server.url);
    await body(page);
    assert.deepEqual(problems, []);
  } finally {
    await browser.close();
    await server.close();
  }
}

const driverOf = (page) => ({ run: (expression) => page.evaluate(expression),
  tap: (selector) => page.click(selector), go: (url) => page.goto(url) });
const view = (page) => page.evaluate(VIEW_EXPRESSION);

async function shoot(page, name) {
  mkdirSync(SHOTS, { recursive: true });
  await page.screenshot({ path: join(SHOTS, `chromium-${name}.png`) });
}

// The picture as the screen shows it, in device pixels, against the canvas's own pixels.
async function seams(page) {
  const now = await view(page);
  const before = await page.evaluate(CANVAS_EXPRESSION);
  const shot = decodeRgbaPng(await page.screenshot({ clip: now.picture, scale: 'device' }));
  const after = await page.evaluate(CANVAS_EXPRESSION);
  assert.equal(after, before, 'the picture held still while it was taken');
  return differingPixels(shot, expectedPicture(canvasPixels(before), now));
}

// Goes from the title screen to the end of a run, checking each scene on the way.
async function walkScenes(page, name, touch) {
  const check = async (scene, state = '') => {
    await until(`the ${scene}`, async () => (await view(page)).scene === scene, 8000);
    const where = `${name}, ${scene}${state ? `, ${state}` : ''}`;
    assertAllInView(await view(page), touch, where);
    await shoot(page, `${name}-${scene}${state ? `-${state}` : ''}`);
  };
  await until('the title screen', () => titleShown(driverOf(page)), 15000);
  await check('title');
  await page.keyboard.press('x');
  await until('the menu', () => menuShown(driverOf(page)), 5000);
  await check('menu');
  await selectControl(page, '#speed', '4');
  await page.focus('#screen');
  await page.keyboard.press('Enter');
  await page.keyboard.type('2');
  await check('prompt');
  assert.equal(await seams(page), 0, 'device pixels off the canvas\'s own');
  await page.keyboard.type('0');
  await page.keyboard.press('Enter');
  await until('regulator 2 lit', async () =>
    same(await pixel(driverOf(page), ...REGULATOR_2), LIGHT_RED), 5000);
  await tapControl(driverOf(page), '#legend-button');
  await page.focus('#screen');
  await check('demonstration');
  if (await page.isVisible('#more')) {
    await page.click('#more');
    await check('demonstration', 'menu-open');
    await page.click('#more');
    await page.focus('#screen');
  }
  await page.keyboard.press('x');
  await until('the menu after the pass', () => menuShown(driverOf(page)), 15000, 100);
  await page.keyboard.press('Escape');
  await check('ended');
  const again = await page.locator('#again').boundingBox();
  const { innerWidth, innerHeight } = await view(page);
  assert.ok(again && again.x >= 0 && again.y >= 0 && again.x + again.width <= innerWidth &&
    again.y + again.height <= innerHeight, `Start again in view: ${JSON.stringify(again)}`);
  assert.equal((await page.textContent('#again')).trim(), 'Почати знову');
}

for (const screen of SCREENS) {
  const [name, width, height, ratio, touch] = screen;
  test(`${name}, ${width} x ${height} at ${ratio}: all in view, the picture without seams`,
    () => withPage(optionsOf(screen), (page) => walkScenes(page, name, touch)));
}

// axe-core's rules, all of them, in a state of the page.
async function axeViolations(page) {
  if (!(await page.evaluate(() => Boolean(window.axe)))) await page.addScriptTag({ path: AXE });
  const result = await page.evaluate(() => window.axe.run(document));
  return result.violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target)
    .join(', ')}`);
}

for (const [name, options] of [['phone', optionsOf(SCREENS[0])], ['desktop',
  optionsOf(SCREENS[6])]]) {
  test(`axe finds no violation on the ${name} in five states`, () => withPage(options,
    async (page) => {
      const driver = driverOf(page);
      const found = {};
      await until('the title screen', () => titleShown(driver), 15000);
      found.title = await axeViolations(page);
      const description = () => page.evaluate(() => {
        const ids = document.getElementById('screen').getAttribute('aria-describedby');
        return ids.split(' ').map((id) => document.getElementById(id).textContent).join(' ');
      });
      assert.match(await description(), /на тему: «Графічне відображення.*Тевлюга/,
        'the title screen\'s own texts');
      await page.keyboard.press('x');
      await until('the menu', () => menuShown(driver), 5000);
      await page.keyboard.press('Enter');
      await page.keyboard.type('20');
      found.prompt = await axeViolations(page);
      assert.match(await description(), /від 0 до 30.*мала.*нормальна.*велика/,
        'the three flow classes, as the picture lists them');
      assert.match(await page.textContent('#caption-text'), /мала.*нормальна.*велика/,
        'the caption names them too');
      await page.keyboard.press('Enter');
      await until('regulator 2 lit', async () =>
        same(await pixel(driver, ...REGULATOR_2), LIGHT_RED), 8000);
      await tapControl(driver, '#legend-button');
      found.legend = await axeViolations(page);
      if (await page.isVisible('#more')) {
        await page.click('#more');
        found.menu = await axeViolations(page);
        await page.click('#more');
      }
      await page.click('#pause');
      await until('paused', async () =>
        (await page.getAttribute('#pause', 'aria-pressed')) === 'true', 2000);
      found.paused = await axeViolations(page);
      await tapControl(driver, '#restart');
      await until('the title again', () => titleShown(driver), 5000);
      await page.focus('#screen');
      await page.keyboard.press('x');
      await until('the menu', () => menuShown(driver), 5000);
      await page.keyboard.press('Escape');
      await page.waitForSelector('#ended', { state: 'visible', timeout: 5000 });
      found.ended = await axeViolations(page);
      const none = Object.fromEntries(Object.keys(found).map((state) => [state, []]));
      assert.deepEqual(found, none);
      assert.equal('menu' in found, name === 'phone', 'the phone\'s menu is looked at');
    }));
}

// What the caption must say of each step of a low-flow pass, in order: each once.
// The upper and lower reaches are full as the pass begins: the caption does not say them fill.
const LOW_FLOW_STEPS = [
  'вода наповнює середній б\'єф',
  'датчик рівня 2 подає сигнал регулятору 2', 'регулятор 2 вмикається',
  'регулятор 2 піднімає затвор 2', 'рівень води у нижньому б\'єфі опускається',
  'вода наповнює середній б\'єф', 'регулятор 2 опускає затвор 2',
  'рівень води у середньому б\'єфі піднімається', 'датчик рівня 1 подає сигнал регулятору 1',
  'регулятор 1 вмикається', 'регулятор 1 піднімає затвор 1',
  'рівень води у середньому б\'єфі опускається', 'вода наповнює верхній б\'єф',
  'регулятор 1 опускає затвор 1', 'рівень води у верхньому б\'єфі піднімається',
  'рівень води у нижньому б\'єфі піднімається', 'рівень води у верхньому б\'єфі опускається',
];

test('the live region announces each step of a low-flow pass once, in order, with Q', () =>
  withPage(optionsOf(SCREENS[6]), async (page) => {
    const driver = driverOf(page);
    assert.equal(await page.getAttribute('#caption', 'aria-live'), 'polite');
    assert.equal(await page.evaluate(() => Boolean(document.querySelector('main #caption'))),
      true, 'inside the main landmark');
    await until('the title screen', () => titleShown(driver), 15000);
    await page.evaluate(() => {
      const caption = document.getElementById('caption');
      window.announced = [];
      new MutationObserver(() => window.announced.push(caption.textContent.trim())).observe(caption, { subtree: true, childList: true, characterData: true });
    });
    await selectControl(page, '#speed', '4');
    await page.focus('#screen');
    await page.keyboard.press('x');
    await until('the menu', () => menuShown(driver), 5000);
    await page.keyboard.press('Enter');
    await page.keyboard.type('20', { delay: 300 });
    await page.waitForTimeout(300);
    await page.keyboard.press('Enter');
    await until('the second pass', () => page.evaluate(() =>
      window.announced.some((text) => text.includes('прохід 2'))), 15000, 50);
    const announced = await page.evaluate(() => window.announced);
    const typed = announced.filter((text) => text.startsWith('Q = 2'));
    assert.deepEqual(typed.map((text) => text.split(' · ')[0]), ['Q = 2', 'Q = 20'],
      'Q named as it is typed');
    // Steps that start at one moment are said together, in one announcement.
    const steps = announced.filter((text) => text.includes('прохід 1 · '));
    const said = steps.map((text) => {
      assert.ok(text.startsWith('Мала витрата, Q = 20 · прохід 1 · '), text);
      return text.slice('Мала витрата, Q = 20 · прохід 1 · '.length).split(' · прохід 2')[0]
        .split('; ');
    });
    const flat = said.flat();
    assert.equal(flat.length, LOW_FLOW_STEPS.length, steps.join('\n'));
    flat.forEach((text, i) => assert.ok(text.startsWith(LOW_FLOW_STEPS[i]), `step ${i + 1}: ${text}`));
    for (let i = 1; i < announced.length; ++i) {
      assert.notEqual(announced[i], announced[i - 1], 'announced twice');
    }
  }));

test('every caption of three passes of Q = 20, 26 and 28 fits its box on every screen', () =>
  withPage(optionsOf(SCREENS[6]), async (page) => {
    const captions = await captionsOfRuns(driverOf(page), page.url().split('?')[0]);
    assert.ok(captions.length > 40, `${captions.length} captions`);
    for (const screen of SCREENS) {
      const [name, width, height, ratio] = screen;
      const context = await page.context().browser().newContext(optionsOf(screen));
      const other = await context.newPage();
      await other.goto(page.url().split('?')[0]);
      await until('the title screen', () => titleShown(driverOf(other)), 15000);
      const cut = await other.evaluate(cutCaptionsExpression(captions));
      assert.deepEqual(cut, [], `${name}, ${width} x ${height} at ${ratio}`);
      await context.close();
    }
  }));

// Full screen holds the stage alone: the picture over its caption, twice where twice leaves no
// more than a quarter of the height unused, else filling the screen's height, sharp-bilinear,
// the caption's font growing with the picture.
const FULL_SCREENS = [
  // [name, width, height, whole factor or 0 for fitted, least picture height]
  ['projector', 1024, 768, 0, 680],
  ['desktop', 1920, 1080, 2, 960],
];
for (const [name, width, height, factor, leastHeight] of FULL_SCREENS) {
  test(`Full screen on the ${name} shows the picture and its caption alone, large`, () =>
    withPage({ viewport: { width, height } }, async (page) => {
      await until('the title screen', () => titleShown(driverOf(page)), 15000);
      const inPage = await view(page);
      const pageFont = await page.$eval('#caption', (c) => parseFloat(getComputedStyle(c).fontSize));
      await page.click('#fullscreen');
      await until('full screen', () => page.evaluate(() =>
        document.fullscreenElement?.id === 'stage'), 3000);
      await until('the caption under the picture', async () => {
        const { picture, caption } = await view(page);
        return caption.y >= picture.y + picture.height;
      }, 3000);
      await page.keyboard.press('x');
      await until('the menu', () => menuShown(driverOf(page)), 5000);
      const full = await view(page);
      await shoot(page, `${name}-fullscreen`);
      assert.equal(full.scale, factor ? 'whole' : 'fit');
      if (factor) {
        assert.deepEqual([full.picture.width, full.picture.height], [640 * factor, 480 * factor]);
      }
      assert.ok(full.picture.height >= leastHeight, JSON.stringify(full.picture));
      assert.ok(full.picture.y >= 0 && full.caption.y >= full.picture.y + full.picture.height &&
        full.caption.y + full.caption.height <= height + 0.01, JSON.stringify(full));
      const font = await page.$eval('#caption', (c) => parseFloat(getComputedStyle(c).fontSize));
      assert.ok(font > pageFont, `the caption's font ${font} px, in the page ${pageFont} px`);
      assert.equal(await seams(page), 0, 'device pixels off the canvas\'s own');
      assert.equal(await page.evaluate(() => document.activeElement?.id), 'screen');
      await page.evaluate(() => document.exitFullscreen());
      await until('back in the page', async () =>
        JSON.stringify((await view(page)).picture) === JSON.stringify(inPage.picture), 3000);
    }));
}
