// The size the 640 x 480 picture is shown at, and where the legend puts the names of the
// scheme's elements (their words are the page texts', web/texts.js). Plain values in and out,
// so that they can be tested outside the browser.
(function (root) {
  'use strict';

  const SCREEN_WIDTH = 640;
  const SCREEN_HEIGHT = 480;

  // The picture's size in CSS pixels in a space of `width` x `height` CSS pixels on a display of
  // `ratio` device pixels per CSS pixel. Every screen pixel becomes the same square of device
  // pixels (the largest whole factor that fits) when that fills at least three quarters of the
  // width or height the picture could have; otherwise the picture takes the largest size that
  // fits, in whole device pixels, drawn nearest-pixel. `whole` tells which.
  function pictureSize(width, height, ratio) {
    const fit = Math.min(width * ratio / SCREEN_WIDTH, height * ratio / SCREEN_HEIGHT);
    const factor = Math.floor(fit);
    const whole = factor >= 1 && factor >= 0.75 * fit;
    const scale = whole ? factor : fit;
    const deviceWidth = Math.max(1, Math.floor(SCREEN_WIDTH * scale + 1e-9));
    const deviceHeight = Math.max(1, Math.floor(SCREEN_HEIGHT * scale + 1e-9));
    return { width: deviceWidth / ratio, height: deviceHeight / ratio, whole };
  }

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

  // The element of the legend called `name`.
  const legendElement = (name) => LEGEND.find((element) => element.name === name);

  const api = { pictureSize, LEGEND, legendElement, SCREEN_WIDTH, SCREEN_HEIGHT };
  if (typeof module === 'object' && module.exports) module.exports = api;
  else root.canalLayout = api;
})(this);
