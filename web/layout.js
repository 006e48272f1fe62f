// The size the 640 x 480 picture is shown at, the filter that enlarges it where a whole factor
// does not do, and where the legend puts the names of the scheme's elements (their words are the page texts', web/texts.js). Plain values in and out,
// so that they can be tested outside the browser.
(function (root) {
  'use strict';

  const SCREEN_WIDTH = 640;
  const SCREEN_HEIGHT = 480;

  // Whether layout engines hold the CSS length exactly: they keep lengths in 64ths of a CSS
  // pixel, and a length between two of those is rounded, which shifts or stretches the picture
  // by a device pixel somewhere in it. Chromium also draws a canvas that lies between two CSS
  // pixels one device pixel off, so whole CSS pixels come first where they are whole device
  // pixels too.
  const exact = (css) => Math.abs(css * 64 - Math.round(css * 64)) < 1e-6;
  const whole = (css) => Math.abs(css - Math.round(css)) < 1e-6;

  // Of the whole device-pixel counts `candidates` gives, nearest first, the first that is a
  // whole CSS length, else the first that is exact, else the first.
  function bestDevicePixels(candidates, ratio) {
    const all = [...candidates];
    return all.find((d) => whole(d / ratio)) ?? all.find((d) => exact(d / ratio)) ?? all[0];
  }

  // The largest whole number of device pixels, at most `device`, whose CSS length is exact.
  function exactDevicePixels(device, ratio) {
    const most = Math.max(1, Math.floor(device + 1e-9));
    function* downwards() {
      for (let d = most; d >= 1 && d > most - 64; --d) yield d;
    }
    return bestDevicePixels(downwards(), ratio);
  }

  // The picture's size in CSS pixels in a room of `width` x `height` CSS pixels on a display of
  // `ratio` device pixels per CSS pixel. Every screen pixel becomes the same square of device
  // pixels (the largest whole factor that fits, `factor`) while that fills at least `least` of
  // the room's width or height, the side that limits the picture (three quarters unless the
  // caller asks for more: a phone's picture takes its whole width); otherwise,
  // or where that size is no exact CSS length, the picture takes the largest exact size that
  // fits and is drawn by sharp-bilinear filtering. `whole` tells which; sizes are whole device
  // pixels (`deviceWidth`, `deviceHeight`) and exact CSS lengths.
  function pictureSize(width, height, ratio, least = 0.75) {
    const fit = Math.min(width * ratio / SCREEN_WIDTH, height * ratio / SCREEN_HEIGHT);
    const factor = Math.floor(fit + 1e-9);
    const whole = factor >= 1 && factor >= least * fit &&
      exact(SCREEN_WIDTH * factor / ratio) && exact(SCREEN_HEIGHT * factor / ratio);
    // Fitted, the height first and the width no wider than 4 : 3 of it.
    const deviceHeight = whole ? SCREEN_HEIGHT * factor
      : exactDevicePixels(SCREEN_HEIGHT * fit, ratio);
    const deviceWidth = whole ? SCREEN_WIDTH * factor
      : exactDevicePixels(Math.min(SCREEN_WIDTH * fit, (deviceHeight * 4) / 3 + 0.5), ratio);
    return { width: deviceWidth / ratio, height: deviceHeight / ratio, whole,
      factor: whole ? factor : 0, deviceWidth, deviceHeight };
  }

  // The CSS coordinate nearest `css` that lies on a device pixel and is an exact CSS length
  // (a whole CSS pixel where there is one near).
  function snapToDevice(css, ratio) {
    const device = Math.round(css * ratio);
    function* outwards() {
      for (let step = 0; step < 64; ++step) {
        yield device - step;
        if (step > 0) yield device + step;
      }
    }
    return bestDevicePixels(outwards(), ratio) / ratio;
  }

  // Sharp-bilinear filtering along one axis, from `source` pixels to `out`: each output pixel's
  // centre is looked up in the picture enlarged by the whole factor just above the scale,
  // nearest-pixel, and blended between the two source pixels only where it falls on the edge
  // between them. Gives, for each output pixel, the source pixels a and b and the weight of b
  // in 256ths. At a whole scale it is nearest-pixel.
  function sharpAxis(source, out) {
    const scale = out / source;
    const p = Math.ceil(scale - 1e-9);
    const a = new Int32Array(out);
    const b = new Int32Array(out);
    const weight = new Int32Array(out);
    for (let i = 0; i < out; ++i) {
      const e = ((i + 0.5) / scale) * p - 0.5;
      const cell = Math.floor(e);
      a[i] = Math.min(source - 1, Math.max(0, Math.floor(cell / p)));
      b[i] = Math.min(source - 1, Math.max(0, Math.floor((cell + 1) / p)));
      weight[i] = a[i] === b[i] ? 0 : Math.round((e - cell) * 256);
      if (weight[i] === 0) b[i] = a[i];
      if (weight[i] === 256) [a[i], weight[i]] = [b[i], 0];
    }
    return { a, b, weight };
  }

  // The filter of a picture of out x outHeight pixels: its two axes.
  const sharpFilter = (outWidth, outHeight) => ({
    x: sharpAxis(SCREEN_WIDTH, outWidth), y: sharpAxis(SCREEN_HEIGHT, outHeight),
    width: outWidth, height: outHeight,
  });

  // The output span [first, last] of pixels that read source pixels first..last of an axis.
  function outputSpan(axis, first, last) {
    let from = 0;
    while (from < axis.a.length && axis.b[from] < first) ++from;
    let to = axis.a.length - 1;
    while (to >= 0 && axis.a[to] > last) --to;
    return [from, to];
  }

  // Filters the source pixels in [left, left + width) x [top, top + height) of `rgba` (the 640 x
  // 480 screen, 4 bytes a pixel) into `out` (filter.width x filter.height, 4 bytes a pixel).
  // Returns the output rectangle it wrote, [x, y, width, height], or null for none.
  // Where the four source pixels of an output pixel are one colour (most of a picture of 16
  // colours), the blend is that colour exactly, and the pixel is copied whole; a row that reads
  // the same source rows with the same weight as the row above it is a copy of that row, and a
  // row whose source pixels are all one colour is filled with it.
  function sharpRegion(filter, rgba, out, left, top, width, height) {
    const [x0, x1] = outputSpan(filter.x, left, left + width - 1);
    const [y0, y1] = outputSpan(filter.y, top, top + height - 1);
    if (x1 < x0 || y1 < y0) return null;
    const { x, y } = filter;
    const words = wordsOf(rgba);
    const outWords = wordsOf(out);
    for (let j = y0; j <= y1; ++j) {
      const rowA = y.a[j] * SCREEN_WIDTH;
      const rowB = y.b[j] * SCREEN_WIDTH;
      const wy = y.weight[j];
      let o = j * filter.width + x0;
      if (j > y0 && y.a[j - 1] === y.a[j] && y.b[j - 1] === y.b[j] && y.weight[j - 1] === wy) {
        outWords.copyWithin(o, o - filter.width, o - filter.width + x1 - x0 + 1);
        continue;
      }
      const flat = flatColour(words, rowA, rowB, x.a[x0], x.b[x1]);
      if (flat !== null) {
        outWords.fill(flat | OPAQUE, o, o + x1 - x0 + 1);
        continue;
      }
      for (let i = x0; i <= x1; ++i, ++o) {
        const ca = x.a[i];
        const cb = x.b[i];
        const colour = words[rowA + ca];
        if (colour === words[rowA + cb] && colour === words[rowB + ca] &&
          colour === words[rowB + cb]) {
          outWords[o] = colour | OPAQUE;
          continue;
        }
        const wx = x.weight[i];
        for (let c = 0; c < 3; ++c) {
          const top0 = rgba[(rowA + ca) * 4 + c] * (256 - wx) + rgba[(rowA + cb) * 4 + c] * wx;
          const bottom = rgba[(rowB + ca) * 4 + c] * (256 - wx) + rgba[(rowB + cb) * 4 + c] * wx;
          out[o * 4 + c] = (top0 * (256 - wy) + bottom * wy + 32768) >> 16;
        }
        out[o * 4 + 3] = 255;
      }
    }
    return [x0, y0, x1 - x0 + 1, y1 - y0 + 1];
  }

  // The one colour of source columns first..last of rows rowA and rowB (as offsets into
  // `words`), or null where they differ.
  function flatColour(words, rowA, rowB, first, last) {
    const colour = words[rowA + first];
    for (let i = first; i <= last; ++i) {
      if (words[rowA + i] !== colour || words[rowB + i] !== colour) return null;
    }
    return colour;
  }

  // The pixels of `bytes` (4 bytes a pixel, from the start of its buffer) as 32-bit words, and
  // the word of an opaque pixel's alpha in this machine's byte order.
  const wordsOf = (bytes) => new Uint32Array(bytes.buffer, bytes.byteOffset, bytes.length >> 2);
  const OPAQUE = new Uint32Array(new Uint8Array([0, 0, 0, 255]).buffer)[0];

  // The elements of the scheme and their places in screen pixels: `name` is the key of its name
  // in the page texts' legendNames (web/texts.js), `shape` is drawn around the place (rect
  // [left, top, right, bottom], circle [x, y, r], line [x, y, ...]) and the name is written at
  // `at` [x, y], its `anchor` the side of the name that is there. A gate's place is the whole
  // height it moves through.
  const LEGEND = [
    { name: 'upperReach', rect: [10, 220, 150, 240], at: [80, 216], anchor: 'bottom' },
    { name: 'middleReach', rect: [200, 251, 450, 284], at: [325, 247], anchor: 'bottom' },
    { name: 'lowerReach', rect: [500, 292, 620, 310], at: [560, 288], anchor: 'bottom' },
    { name: 'gate1', rect: [150, 168, 160, 320], at: [146, 310], anchor: 'right' },
    { name: 'gate2', rect: [450, 210, 460, 360], at: [446, 350], anchor: 'right' },
    { name: 'regulator1', circle: [155, 155, 9], at: [142, 155], anchor: 'right' },
    { name: 'regulator2', circle: [455, 196, 9], at: [442, 196], anchor: 'right' },
    { name: 'sensor1', rect: [180, 248, 200, 260], at: [204, 266], anchor: 'left' },
    { name: 'sensor2', rect: [480, 288, 500, 300], at: [545, 330], anchor: 'center' },
    { name: 'signalLine1', line: [155, 125, 190, 125, 190, 248], at: [172, 121], anchor: 'bottom' },
    { name: 'signalLine2', line: [455, 168, 490, 168, 490, 288], at: [472, 164], anchor: 'bottom' },
    { name: 'water', at: [320, 318], anchor: 'center' },
    { name: 'ground', at: [320, 420], anchor: 'center' },
  ];

  // The program's screen on `canvas` (640 x 480), with a copy of its pixels, and on `view`
  // through the sharp-bilinear filter while the picture is fitted rather than whole.
  // show(rgba, left, top, width, height) draws a part of the screen the program shows (rgba a
  // Uint8Array of its pixels); fit(size) takes the size pictureSize gave, or null for a whole
  // factor, which needs no filter (the canvas is enlarged nearest-pixel).
  function screenView(canvas, view) {
    const context = canvas.getContext('2d', { alpha: false });
    const viewContext = view.getContext('2d', { alpha: false });
    const screen = new Uint8ClampedArray(SCREEN_WIDTH * SCREEN_HEIGHT * 4).fill(255);
    let filter = null; // the filter of the fitted picture; null when whole
    let filtered = null; // its output, as ImageData

    function refilter(left, top, width, height) {
      if (!filter) return;
      const written = sharpRegion(filter, screen, filtered.data, left, top, width, height);
      if (written) viewContext.putImageData(filtered, 0, 0, ...written);
    }

    return {
      show(rgba, left, top, width, height) {
        const pixels = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length);
        context.putImageData(new ImageData(pixels, width, height), left, top);
        for (let row = 0; row < height; ++row) {
          screen.set(pixels.subarray(row * width * 4, (row + 1) * width * 4),
            ((top + row) * SCREEN_WIDTH + left) * 4);
        }
        refilter(left, top, width, height);
      },
      fit(size) {
        view.hidden = size === null;
        if (size === null) {
          filter = null;
          filtered = null;
          return;
        }
        if (filter && filter.width === size.deviceWidth && filter.height === size.deviceHeight) {
          return;
        }
        filter = sharpFilter(size.deviceWidth, size.deviceHeight);
        view.width = size.deviceWidth;
        view.height = size.deviceHeight;
        filtered = viewContext.createImageData(size.deviceWidth, size.deviceHeight);
        refilter(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
      },
    };
  }

  // The element of the legend called `name`.
  const legendElement = (name) => LEGEND.find((element) => element.name === name);

  const api = { pictureSize, snapToDevice, sharpAxis, sharpFilter, sharpRegion, screenView,
    LEGEND, legendElement, SCREEN_WIDTH, SCREEN_HEIGHT };
  if (typeof module === 'object' && module.exports) module.exports = api;
  else root.canalLayout = api;
})(this);
