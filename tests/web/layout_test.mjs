// The size of the picture (web/layout.js): whole device pixels per screen pixel when that fills
// at least three quarters of the room, else all the room; and the legend's places on the screen.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';

const { pictureSize, LEGEND } = createRequire(import.meta.url)('../../web/layout.js');

// [room width, room height, device pixel ratio, expected CSS width, height, whole factor?]
const sizes = [
  ['a 1440 x 969 room: twice', 1440, 969, 1, 1280, 960, true],
  ['exactly twice', 1280, 960, 1, 1280, 960, true],
  ['a little less than twice: the largest that fits', 1270, 952, 1, 1269, 952, false],
  ['3.28 times: three times, 91 % of the room', 2100, 1700, 1, 1920, 1440, true],
  ['1.41 times: once would fill 71 %, so all of it', 900, 1200, 1, 900, 675, false],
  ['1.33 times: once fills 75 %, enough', 853.34, 640, 1, 640, 480, true],
  ['a phone, 390 px at 3 device pixels each', 390, 300, 3, 390, 877 / 3, false],
  ['a phone at 2: once fills 82 %, enough', 390, 600, 2, 320, 240, true],
  ['a phone at 2.625: once fills 62 %, so all of it', 412, 600, 2.625, 1081 / 2.625,
    811 / 2.625, false],
  ['two device pixels a CSS pixel, 2.5 times', 800, 600, 2, 640, 480, true],
  ['smaller than the picture: shrunk to fit', 320, 500, 1, 320, 240, false],
];

for (const [name, width, height, ratio, cssWidth, cssHeight, whole] of sizes) {
  test(name, () => {
    const size = pictureSize(width, height, ratio);
    assert.equal(size.whole, whole);
    assert.ok(Math.abs(size.width - cssWidth) < 1e-9, `width ${size.width}, not ${cssWidth}`);
    assert.ok(Math.abs(size.height - cssHeight) < 1e-9, `height ${size.height}, not ${cssHeight}`);
  });
}

test('the picture always fits its room, in whole device pixels', () => {
  for (const ratio of [1, 1.25, 1.5, 2, 2.625, 3]) {
    for (let width = 100; width <= 3000; width += 37) {
      for (let height = 100; height <= 2000; height += 41) {
        const size = pictureSize(width, height, ratio);
        assert.ok(size.width <= width + 1e-9 && size.height <= height + 1e-9);
        const device = [size.width * ratio, size.height * ratio];
        for (const d of device) assert.ok(Math.abs(d - Math.round(d)) < 1e-6, `${d} device px`);
        if (size.whole) assert.equal(device[0] % 640, 0);
      }
    }
  }
});

test('a phone 390 px wide shows the picture at least 351 px wide', () => {
  assert.ok(pictureSize(390, 0.75 * 390, 3).width >= 351);
});

test('every element of the legend has a name in both languages and a place on the screen', () => {
  const onScreen = ([x, y]) => x >= 0 && x < 640 && y >= 0 && y < 480;
  assert.equal(LEGEND.length, 13);
  for (const element of LEGEND) {
    assert.ok(element.uk && element.en, JSON.stringify(element));
    assert.ok(onScreen(element.at), element.en);
    assert.ok(['bottom', 'right', 'left', 'center'].includes(element.anchor), element.en);
  }
  const regulator2 = LEGEND.find((element) => element.en === 'Regulator 2');
  assert.deepEqual(regulator2.circle, [455, 196, 9]);
});
