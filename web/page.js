// The page around the program: the canvas it draws on, the keys it reads and what the page says
// when it has ended. Must run before canal.js, which takes `Module` from here.
var Module = (function () {
  'use strict';

  const SCREEN_WIDTH = 640;
  const SCREEN_HEIGHT = 480;

  const canvas = document.getElementById('screen');
  const stage = document.getElementById('stage');
  const status = document.getElementById('status');
  const again = document.getElementById('again');
  const context = canvas.getContext('2d', { alpha: false });
  const keys = []; // queue entries of web/keys.js, oldest first

  // Scales the canvas by the largest whole factor of device pixels that fits the stage, so that
  // every screen pixel becomes the same square of device pixels.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const factor = Math.max(1, Math.floor(Math.min(
        stage.clientWidth * ratio / SCREEN_WIDTH, stage.clientHeight * ratio / SCREEN_HEIGHT)));
    canvas.style.width = `${SCREEN_WIDTH * factor / ratio}px`;
    canvas.style.height = `${SCREEN_HEIGHT * factor / ratio}px`;
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(() => {});
  }

  function onKeyDown(event) {
    const press = canalKeys.keyEntries({
      key: event.key,
      code: event.code,
      ctrlKey: event.ctrlKey,
      altKey: event.altKey,
      altGraph: event.getModifierState && event.getModifierState('AltGraph'),
    });
    if (press.fullscreen) {
      event.preventDefault();
      if (!event.repeat) toggleFullscreen();
      return;
    }
    if (press.entries.length === 0) return;
    event.preventDefault(); // the program has the key: no scrolling, no leaving the canvas by Tab
    keys.push(...press.entries);
  }

  function say(text) {
    status.textContent = text;
  }

  // Called by the program (platform/host/web_host.cpp and web/main.cpp).
  const canalPage = {
    hasScreen: () => canvas !== null,
    show(rgba, width, height) {
      context.putImageData(new ImageData(
          new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length), width, height), 0, 0);
    },
    takeKey: () => (keys.length > 0 ? keys.shift() : -1),
    ended(code) {
      document.body.dataset.state = 'ended';
      say(code === 0 ? 'Програму завершено.' : `Програму завершено з кодом ${code}.`);
      again.hidden = false;
      again.focus();
    },
  };

  function startAgain() {
    again.hidden = true;
    say('');
    keys.length = 0;
    document.body.dataset.state = 'running';
    canvas.focus();
    Module._canal_web_restart();
  }

  canvas.addEventListener('keydown', onKeyDown);
  canvas.addEventListener('click', () => canvas.focus());
  again.addEventListener('click', startAgain);
  window.addEventListener('resize', fit);
  fit();
  canvas.focus();
  say('Завантаження…');

  return {
    canalPage,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onRuntimeInitialized() {
      document.body.dataset.state = 'running';
      say('');
    },
    onAbort(what) {
      document.body.dataset.state = 'failed';
      say(`Програма не змогла працювати: ${what}`);
    },
  };
})();
