// The size of the picture (web/layout.js): whole device pixels per screen pixel when that fills
// at least three quarters of the room and is an exact CSS length, else all the room with
// sharp-bilinear filtering; the filter; and the legend's places, against a golden picture of
// the scheme.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';

import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { readIndexedPng } from './png.mjs';

const { pictureSize, snapToDevice, sharpAxis, sharpFilter, sharpRegion, LEGEND, legendElement } =
  createRequire(import.meta.url)('../../web/layout.js');
const GOLDEN = join(dirname(fileURLToPath(import.meta.url)), '..', 'golden');

// [room width, room height, device pixel ratio, expected CSS width, height, whole factor?]
const sizes = [
  ['a 1440 x 969 room: twice', 1440, 969, 1, 1280, 960, true],
  ['exactly twice', 1280, 960, 1, 1280, 960, true],
  ['a little less than twice: the largest that fits', 1270, 952, 1, 1269, 952, false],
  ['3.28 times: three times, 91 % of the room', 2100, 1700, 1, 1920, 1440, true],
  ['1.41 times: once would fill 71 %, so all of it', 900, 1200, 1, 900, 675, false],
  ['1.33 times: once fills 75 %, enough', 853.34, 640, 1, 640, 480, true],
  // At 3 device pixels a CSS pixel only multiples of 3 device pixels are exact CSS lengths.
  ['a phone, 390 px at 3 device pixels each', 390, 300, 3, 389, 292, false],
  ['a phone sideways at 3: twice is no exact length, so all of it', 520, 390, 3, 520, 390, false],
  ['three times at 3 device pixels a CSS pixel: once in CSS pixels', 700, 500, 3, 640, 480, true],
  ['a phone at 2: once fills 82 %, enough', 390, 600, 2, 320, 240, true],
  // At 2.625 = 21 / 8 the exact lengths are multiples of 21 device pixels.
  ['a phone at 2.625: once fills 62 %, so all of it', 412, 600, 2.625, 400, 304, false],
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
        for (const css of [size.width, size.height]) {
          assert.ok(Math.abs(css * 64 - Math.round(css * 64)) < 1e-6, `${css} CSS px`);
        }
        if (size.whole) assert.equal(device[0] % 640, 0);
        if (device[0] >= 600) {
          assert.ok(Math.abs(device[1] / device[0] - 0.75) < 0.02, `${device} is no 4 : 3`);
        }
      }
    }
  }
});

test('places snap to device pixels that are exact CSS lengths', () => {
  for (const [css, ratio, snapped] of [[10.2, 1, 10], [205.97, 3, 206], [0.4, 3, 0],
    [100.1, 2, 100], [13.3, 1.5, 14], [7.9, 1.25, 8]]) {
    const at = snapToDevice(css, ratio);
    assert.ok(Math.abs(at - snapped) < 1e-9, `${css} at ${ratio}: ${at}, not ${snapped}`);
  }
});

// [source pixels, output pixels, output pixel, its source pixels a and b, b's weight in 256ths]
const filterCases = [
  ['twice: nearest', 640, 1280, 3, 1, 1, 0],
  ['once: itself', 480, 480, 100, 100, 100, 0],
  ['1.52 times, pixel 1: on the edge of 0 and 1', 640, 971, 1, 0, 1, 122],
  ['1.52 times, pixel 2: inside source 1', 640, 971, 2, 1, 1, 0],
  ['the last pixel reads the last source pixel', 640, 971, 970, 639, 639, 0],
];
for (const [name, source, out, i, a, b, weight] of filterCases) {
  test(`sharp-bilinear: ${name}`, () => {
    const axis = sharpAxis(source, out);
    assert.deepEqual([axis.a[i], axis.b[i], axis.weight[i]], [a, b, weight]);
  });
}

test('sharp-bilinear keeps each pixel where it was and blends only at pixel edges', () => {
  const axis = sharpAxis(640, 971);
  for (let i = 1; i < 971; ++i) {
    assert.ok(axis.a[i] >= axis.a[i - 1] && axis.b[i] - axis.a[i] <= 1, `pixel ${i}`);
  }
  // Enlarged twice nearest-pixel, half of the sampled places at most lie across an edge.
  const blended = axis.weight.filter((w) => w > 0).length;
  assert.ok(blended > 0 && blended <= 971 / 2, `${blended} blended of 971`);
});

// A 640 x 480 screen with one white pixel at (x, y), as 4 bytes a pixel.
function screenWithPixel(x, y) {
  const rgba = new Uint8ClampedArray(640 * 480 * 4);
  for (let i = 3; i < rgba.length; i += 4) rgba[i] = 255;
  rgba.fill(255, (y * 640 + x) * 4, (y * 640 + x) * 4 + 3);
  return rgba;
}

test('a region filters only the output it reads and, at twice, gives 2 x 2 squares', () => {
  const filter = sharpFilter(1280, 960);
  const out = new Uint8ClampedArray(1280 * 960 * 4);
  const written = sharpRegion(filter, screenWithPixel(10, 20), out, 10, 20, 1, 1);
  assert.deepEqual(written, [20, 40, 2, 2]);
  const at = (x, y) => out[(y * 1280 + x) * 4];
  assert.deepEqual([at(20, 40), at(21, 40), at(20, 41), at(21, 41)], [255, 255, 255, 255]);
  assert.equal(at(19, 40) + at(22, 40) + at(20, 39) + at(20, 42), 0, 'nothing outside');
});

test('a region at 1.52 times blends a lone pixel into its neighbours only at the edges', () => {
  const filter = sharpFilter(971, 728);
  const out = new Uint8ClampedArray(971 * 728 * 4);
  sharpRegion(filter, screenWithPixel(300, 200), out, 0, 0, 640, 480);
  const row = [];
  for (let x = 0; x < 971; ++x) row.push(out[(Math.round(200.5 * 728 / 480) * 971 + x) * 4]);
  const lit = row.map((v, x) => [x, v]).filter(([, v]) => v > 0);
  assert.ok(lit.length >= 1 && lit.length <= 3, JSON.stringify(lit));
  assert.ok(lit.every(([x]) => Math.abs(x - 300.5 * 971 / 640) < 2), JSON.stringify(lit));
  const light = lit.reduce((sum, [, v]) => sum + v, 0) / 255;
  assert.ok(light >= 1 && light <= 2, `as much light as 1.52 pixels: ${light}`);
});

// The blend of every output pixel from its four source pixels, channel by channel.
function blendedByChannel(filter, rgba) {
  const out = new Uint8ClampedArray(filter.width * filter.height * 4);
  const { x, y } = filter;
  for (let j = 0; j < filter.height; ++j) {
    for (let i = 0; i < filter.width; ++i) {
      const at = (row, column) => (row * 640 + column) * 4;
      for (let c = 0; c < 3; ++c) {
        const blend = (row) => rgba[at(row, x.a[i]) + c] * (256 - x.weight[i]) +
          rgba[at(row, x.b[i]) + c] * x.weight[i];
        out[(j * filter.width + i) * 4 + c] =
          (blend(y.a[j]) * (256 - y.weight[j]) + blend(y.b[j]) * y.weight[j] + 32768) >> 16;
      }
      out[(j * filter.width + i) * 4 + 3] = 255;
    }
  }
  return out;
}

// A screen of the 16 colours: flat blocks with single pixels of others across them, or, with
// `quiet`, black with one block and one line across it, so that most rows are one colour.
function screenOfBlocks(quiet) {
  const rgba = new Uint8ClampedArray(640 * 480 * 4);
  let seed = 7;
  const random = (n) => ((seed = (seed * 1103515245 + 12345) % 2147483648) % n);
  for (let p = 0; p < 640 * 480; ++p) {
    const [x, y] = [p % 640, Math.floor(p / 640)];
    const block = (Math.floor(y / 37) * 7 + Math.floor(x / 23)) % 16;
    const lit = (x > 100 && x < 300 && y > 50 && y < 90) || y === 200;
    const colour = quiet ? (lit ? 14 : 0) : (random(50) === 0 ? random(16) : block);
    rgba.set([(colour & 4) * 42, (colour & 2) * 85, (colour & 1) * 170, 255], p * 4);
  }
  return rgba;
}

test('a region gives every pixel the blend of its four source pixels, flat or not', () => {
  for (const quiet of [false, true]) {
    const rgba = screenOfBlocks(quiet);
    for (const [width, height] of [[971, 728], [1170, 877], [1280, 960], [700, 525]]) {
      const filter = sharpFilter(width, height);
      const expected = blendedByChannel(filter, rgba);
      for (const region of [[0, 0, 640, 480], [90, 40, 230, 170]]) {
        const out = new Uint8ClampedArray(width * height * 4);
        const [x0, y0, w, h] = sharpRegion(filter, rgba, out, ...region);
        const wrong = out.findIndex((value, i) => {
          const [x, y] = [(i >> 2) % width, Math.floor((i >> 2) / width)];
          const inside = x >= x0 && x < x0 + w && y >= y0 && y < y0 + h;
          return value !== (inside ? expected[i] : 0);
        });
        assert.equal(wrong, -1, `${quiet ? 'quiet' : 'busy'}, ${width} x ${height}, ${region}`);
      }
    }
  }
});

test('a phone 390 px wide shows the picture at least 351 px wide', () => {
  assert.ok(pictureSize(390, 0.75 * 390, 3).width >= 351);
});

test('a whole factor is kept only while it fills the share of the room asked for', () => {
  const cases = [
    // [room width, height, ratio, least share, whole, least CSS width]
    [360, 400, 2, 0.75, true, 320], // once fills 89 %: enough for three quarters
    [360, 400, 2, 0.9, false, 324], // not for nine tenths: all of the width
    [390, 400, 2, 0.9, false, 351],
    [330, 400, 2, 0.9, true, 320], // once fills 97 %
    [1575, 1080, 1, 0.75, true, 1280],
  ];
  for (const [width, height, ratio, least, whole, leastWidth] of cases) {
    const size = pictureSize(width, height, ratio, least);
    const say = `${width} x ${height} at ${ratio}, ${least}: ${JSON.stringify(size)}`;
    assert.equal(size.whole, whole, say);
    assert.ok(size.width >= leastWidth && size.width <= width, say);
  }
});

test('every element of the legend has a name, a place on the screen and an anchor', () => {
  const onScreen = ([x, y]) => x >= 0 && x < 640 && y >= 0 && y < 480;
  const names = new Set();
  for (const element of LEGEND) {
    assert.ok(element.name && !names.has(element.name), JSON.stringify(element));
    names.add(element.name);
    assert.ok(onScreen(element.at), element.name);
    assert.ok(['bottom', 'right', 'left', 'center'].includes(element.anchor), element.name);
    assert.equal(legendElement(element.name), element);
  }
});

// The legend's places against the program's own picture of the scheme: regulation at gate 2 of
// a low-flow pass, gate 2 half-way up and regulator 2 engaged. Palette indices: 0 black,
// 1 water, 2 the scheme's lines, 6 the ground's hatching.
const scheme = readIndexedPng(join(GOLDEN, 'low_q20_regulator2_gate_rising.png'));
const LINE = 2;
const WATER = 1;
const isLine = (x, y) => scheme.at(x, y) === LINE;

// The pixels of the segments of `points` [x, y, x, y, ...], each horizontal or vertical.
function* along(points) {
  for (let i = 0; i + 3 < points.length; i += 2) {
    const [x0, y0, x1, y1] = points.slice(i, i + 4);
    const steps = Math.max(Math.abs(x1 - x0), Math.abs(y1 - y0));
    for (let s = 0; s <= steps; ++s) {
      yield [x0 + Math.sign(x1 - x0) * s, y0 + Math.sign(y1 - y0) * s];
    }
  }
}

// What each kind of place must have on the picture.
const drawnAs = {
  // A regulator's circle: its four extreme points are on the line, its centre is not.
  circle([x, y, r]) {
    for (const [px, py] of [[x - r, y], [x + r, y], [x, y - r], [x, y + r]]) {
      assert.ok(isLine(px, py), `(${px}, ${py}) on the circle`);
    }
    assert.ok(!isLine(x, y), 'the centre inside it');
  },
  // A signal line: every pixel of it.
  line(points) {
    for (const [x, y] of along(points)) assert.ok(isLine(x, y), `(${x}, ${y}) on the line`);
  },
  // A sensor's well: the rectangle the program draws.
  outline([left, top, right, bottom]) {
    drawnAs.line([left, top, right, top, right, bottom, left, bottom, left, top]);
  },
  // A gate: its sides are the place's sides, and its top and bottom edges (the rows that are
  // line from side to side, looked for a little beyond the place) lie within the height it
  // moves through.
  gate([left, top, right, bottom]) {
    const edges = [];
    for (let y = top - 20; y <= bottom + 20; ++y) {
      let whole = true;
      for (let x = left; x <= right && whole; ++x) whole = isLine(x, y);
      if (whole) edges.push(y);
    }
    assert.ok(edges.length >= 2, `edges at ${edges}`);
    assert.ok(edges[0] >= top && edges.at(-1) <= bottom, `edges at ${edges}`);
    for (let y = edges[0]; y <= edges.at(-1); ++y) {
      assert.ok(isLine(left, y) && isLine(right, y), `sides at ${y}`);
      assert.ok(!isLine(left + 1, y) || edges.includes(y), `inside at ${y}`);
    }
  },
  // A reach: its upper line runs along the place's top, its water surface comes down to the
  // place's bottom at the right (where a gate's side or the frame stands), and below the
  // surface there is water, at the left too.
  reach([left, top, right, bottom]) {
    for (let x = left; x <= right; ++x) assert.ok(isLine(x, top), `(${x}, ${top}) on its top`);
    assert.ok(isLine(right - 1, bottom), 'the surface at the bottom right');
    assert.equal(scheme.at(right - 1, bottom + 1), WATER, 'water below it');
    assert.equal(scheme.at(left + 1, bottom), WATER, 'water at the bottom left');
  },
};

const kindOf = {
  upperReach: 'reach', middleReach: 'reach', lowerReach: 'reach', gate1: 'gate', gate2: 'gate',
  sensor1: 'outline', sensor2: 'outline',
};

for (const element of LEGEND) {
  test(`the legend's place of ${element.name} is where the scheme draws it`, () => {
    if (element.circle) drawnAs.circle(element.circle);
    else if (element.line) drawnAs.line(element.line);
    else if (element.rect) drawnAs[kindOf[element.name]](element.rect);
    const [x, y] = element.at;
    if (element.name === 'water') assert.equal(scheme.at(x, y), WATER);
    if (element.name === 'ground') {
      const around = new Set();
      for (let dy = -1; dy <= 1; ++dy) {
        for (let dx = -1; dx <= 1; ++dx) around.add(scheme.at(x + dx, y + dy));
      }
      assert.deepEqual([...around].sort(), [0, 6], 'the hatching of the ground');
    }
  });
}

// The comparison's pictures (web/compare.js): the arrangement that gives each the largest
// picture, its band under it, in the room the page gives them.
test('a comparison stands side by side, two above one or stacked, by the room', () => {
  const { arrangement } = createRequire(import.meta.url)('../../web/compare.js');
  const band = 75;
  const cases = [
    // count, room width x height, ratio, stacked: columns x rows, picture width
    [3, 1920, 740, 1, false, [3, 1], 640], // a desktop: three at scale 1
    [3, 1024, 490, 1, false, [3, 1], 341], // a projector's page: a row, fitted
    [3, 768, 780, 1, false, [2, 2], 384], // a tablet upright: two above one
    [2, 1024, 700, 1, false, [2, 1], 512],
    [2, 500, 1200, 2, false, [1, 2], 500], // tall and narrow: one above the other
    [3, 390, 560, 3, true, [1, 3], 389], // an upright phone: stacked at its width, fitted
  ];
  for (const [count, width, height, ratio, stacked, shape, pictureWidth] of cases) {
    const { columns, rows, size } = arrangement(count, { width, height, band, gap: 0, ratio,
      least: stacked ? 0.9 : undefined, stacked });
    const what = `${count} in ${width} x ${height}`;
    assert.deepEqual([columns, rows], shape, what);
    assert.equal(Math.round(size.width), pictureWidth, what);
    assert.ok(stacked || rows * (size.height + band) <= height, `${what}: fits its room`);
  }
});
