// The size the 640 x 480 picture is shown at, and where the legend puts the names of the
// scheme's elements. Plain values in and out, so that they can be tested outside the browser.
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

  // The elements of the scheme, their names and their places in screen pixels: `shape` is drawn
  // around the place (rect [left, top, right, bottom], circle [x, y, r], line [x, y, ...]) and the
  // name is written at `at` [x, y], its `anchor` the side of the name that is there. A gate's
  // place is the whole height it moves through.
  const LEGEND = [
    { uk: "Верхній б'єф", en: 'Upper reach', rect: [10, 220, 150, 240], at: [80, 216],
      anchor: 'bottom' },
    { uk: "Середній б'єф", en: 'Middle reach', rect: [200, 251, 450, 284], at: [325, 247],
      anchor: 'bottom' },
    { uk: "Нижній б'єф", en: 'Lower reach', rect: [500, 292, 620, 310], at: [560, 288],
      anchor: 'bottom' },
    { uk: 'Затвор 1', en: 'Gate 1', rect: [150, 168, 160, 320], at: [146, 310], anchor: 'right' },
    { uk: 'Затвор 2', en: 'Gate 2', rect: [450, 210, 460, 360], at: [446, 350], anchor: 'right' },
    { uk: 'Регулятор 1', en: 'Regulator 1', circle: [155, 155, 9], at: [142, 155],
      anchor: 'right' },
    { uk: 'Регулятор 2', en: 'Regulator 2', circle: [455, 196, 9], at: [442, 196],
      anchor: 'right' },
    { uk: 'Датчик рівня 1', en: 'Level sensor 1', rect: [180, 248, 200, 260], at: [204, 266],
      anchor: 'left' },
    { uk: 'Датчик рівня 2', en: 'Level sensor 2', rect: [480, 288, 500, 300], at: [545, 330],
      anchor: 'center' },
    { uk: 'Лінія сигналу 1', en: 'Signal line 1', line: [155, 125, 190, 125, 190, 248],
      at: [172, 121], anchor: 'bottom' },
    { uk: 'Лінія сигналу 2', en: 'Signal line 2', line: [455, 168, 490, 168, 490, 288],
      at: [472, 164], anchor: 'bottom' },
    { uk: 'Вода', en: 'Water', at: [320, 318], anchor: 'center' },
    { uk: 'Ґрунт (дно каналу)', en: 'Ground (canal bed)', at: [320, 420], anchor: 'center' },
  ];

  const api = { pictureSize, LEGEND, SCREEN_WIDTH, SCREEN_HEIGHT };
  if (typeof module === 'object' && module.exports) module.exports = api;
  else root.canalLayout = api;
})(this);
