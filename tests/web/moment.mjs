// What the browser tests of going back share: the headless program's pictures and trace for the
// same keys, the canvas as a picture of the same kind, and where the page says the run stands.
// A picture is a string of 640 x 480 hexadecimal digits, each pixel's colour as its index in the
// 16 colours ('?' for any other colour), so that two pictures compare as strings.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { readIndexedPng } from './png.mjs';
import { PALETTE, until } from './walk.mjs';

const { legendElement } = createRequire(import.meta.url)('../../web/layout.js');
const REGULATOR_1 = legendElement('regulator1').circle.slice(0, 2); // its centre

const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..', '..');

// The program built for this machine: CANAL_PROGRAM, else the debug or the release build's.
export function headlessProgram() {
  const candidates = [process.env.CANAL_PROGRAM, join(ROOT, 'build', 'debug', 'canal'),
    join(ROOT, 'build', 'release', 'canal')];
  const found = candidates.find((path) => path && existsSync(path));
  if (!found) throw new Error('no native build of canal: set CANAL_PROGRAM');
  return found;
}

const digitOf = (r, g, b) => {
  const index = PALETTE.indexOf((r << 16) | (g << 8) | b);
  return index < 0 ? '?' : index.toString(16);
};

function pictureOfPng(path) {
  const png = readIndexedPng(path);
  const digits = png.palette.map(([r, g, b]) => digitOf(r, g, b));
  let picture = '';
  for (let y = 0; y < png.height; ++y) {
    for (let x = 0; x < png.width; ++x) picture += digits[png.at(x, y)];
  }
  return picture;
}

// The headless run of the key script `keys` (--keys): `pictures`, its screen at each program
// time of `times` (--snapshot), and `trace`, the events of its trace up to the last of them.
export function headless(keys, someTimes) {
  const times = [...new Set(someTimes)];
  const folder = mkdtempSync(join(tmpdir(), 'canal-moment-'));
  try {
    const snapshots = times.flatMap((ms) => ['--snapshot', `${ms}:${join(folder, `${ms}.png`)}`]);
    const run = spawnSync(headlessProgram(), ['--headless', '--keys', keys,
      '--until', String(Math.max(0, ...times) + 1), '--trace', join(folder, 'trace'),
      ...snapshots], { encoding: 'utf8' });
    assert.ok(run.status === 0 || run.status === 3, `the headless run: ${run.stderr}`);
    const pictures = new Map(times.map((ms) => [ms, pictureOfPng(join(folder, `${ms}.png`))]));
    const trace = readFileSync(join(folder, 'trace'), 'utf8').trim().split('\n')
      .map((line) => JSON.parse(line));
    return { pictures, trace };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// The program times of the trace's events of `event` ("step", "pass").
export const timesOf = (trace, event) => trace.filter((e) => e.event === event).map((e) => e.ms);

// An expression that gives the pictures of the canvases `canvases` (an expression for an array
// of them), in their order.
export const canvasPictures = (canvases) => `${canvases}.map((canvas) => {
  const palette = ${JSON.stringify(PALETTE)};
  const data = canvas.getContext('2d').getImageData(0, 0, 640, 480).data;
  let picture = '';
  for (let i = 0; i < data.length; i += 4) {
    const index = palette.indexOf((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
    picture += index < 0 ? '?' : index.toString(16);
  }
  return picture;
})`;

// An expression that gives the canvas as a picture.
export const CANVAS_PICTURE = `${canvasPictures("[document.getElementById('screen')]")}[0]`;

// Fails with `what` unless the two pictures are the same, saying how many pixels differ and
// where the first is.
export function assertSamePicture(actual, expected, what) {
  if (actual === expected) return;
  let differing = 0;
  let first = -1;
  for (let i = 0; i < expected.length; ++i) {
    if (actual[i] === expected[i]) continue;
    differing += 1;
    if (first < 0) first = i;
  }
  assert.fail(`${what}: ${differing} pixels differ, the first at ` +
    `(${first % 640}, ${Math.floor(first / 640)})`);
}

// Where the page says the run stands: paused or not, and the program time of the picture shown
// (the seek bar's value).
export const WHERE = `(() => ({
  paused: document.body.dataset.paused === 'true',
  ms: Number(document.getElementById('seek-track').getAttribute('aria-valuenow')),
  bar: !document.getElementById('seek').hidden,
}))()`;

// Waits until the page stands paused at program time `ms`; returns the canvas's picture.
export async function pausedAt(driver, ms, timeoutMs = 15000) {
  await until(`paused at ${ms} ms`, async () => {
    const where = await driver.run(WHERE);
    return where.paused && where.ms === ms;
  }, timeoutMs);
  return driver.run(CANVAS_PICTURE);
}

// Presses the control `selector` and waits until the page stands paused somewhere else than
// `fromMs`; returns { ms, picture }.
export async function stepFrom(driver, selector, fromMs) {
  await driver.tap(selector);
  let where = null;
  await until(`${selector} from ${fromMs} ms`, async () => {
    where = await driver.run(WHERE);
    return where.paused && where.ms !== fromMs;
  }, 5000);
  return { ms: where.ms, picture: await driver.run(CANVAS_PICTURE) };
}

// Presses `selector` `count` times from program time `fromMs`; returns the frames it lands on.
export async function stepsFrom(driver, selector, count, fromMs) {
  const frames = [];
  for (let i = 0; i < count; ++i) {
    frames.push(await stepFrom(driver, selector, frames.at(-1)?.ms ?? fromMs));
  }
  return frames;
}

// ?q=28&t=2200 opens the page paused on the frame where regulator 1 has just engaged: the
// headless program's picture of the keys Enter, 28, Enter at that program time, which the frame
// a millisecond before it lacks. `driver` gives run(expression), tap(selector) and go(url).
export async function assertOpensOnEngagement(driver, base) {
  const { pictures, trace } = headless('\\r28\\r', [2199, 2200]);
  const engaged = trace.find((e) => e.event === 'step' && e.step === 'regulator engagement');
  assert.deepEqual([engaged.ms, engaged.gate], [2200, 1], 'the program engages regulator 1 then');
  assert.notEqual(pictures.get(2199), pictures.get(2200), 'a new frame at 2200 ms');
  await driver.go(`${base}?q=28&t=2200`);
  assertSamePicture(await pausedAt(driver, 2200), pictures.get(2200), '?q=28&t=2200');
  const regulator = REGULATOR_1[1] * 640 + REGULATOR_1[0];
  assert.equal(pictures.get(2200)[regulator], PALETTE.indexOf(0xff5555).toString(16),
    'regulator 1 light red');
}
