// Maps the browser's key presses to the program's key codes, as the PC keyboard gives them:
// Enter 13, Esc 27, Backspace 8, Tab 9, a typed character as itself, Ctrl+letter 1..26, and
// function, cursor and editing keys and Alt+letter as 0 and then the PC scan code. Plain values
// in and out, so that the mapping can be tested outside the browser.
(function (root) {
  'use strict';

  // A typed character is queued as its Unicode value with this flag; the program turns it into
  // its code page 866 code.
  const TYPED_CHARACTER = 0x1000000;

  // PC scan codes of the keys without a character, by KeyboardEvent.key. The keypad's keys give
  // these names too while Num Lock is off.
  const EXTENDED_KEYS = new Map([
    ['F1', 0x3b], ['F2', 0x3c], ['F3', 0x3d], ['F4', 0x3e], ['F5', 0x3f], ['F6', 0x40],
    ['F7', 0x41], ['F8', 0x42], ['F9', 0x43], ['F10', 0x44], ['F11', 0x85], ['F12', 0x86],
    ['ArrowUp', 0x48], ['ArrowDown', 0x50], ['ArrowLeft', 0x4b], ['ArrowRight', 0x4d],
    ['Home', 0x47], ['End', 0x4f], ['PageUp', 0x49], ['PageDown', 0x51],
    ['Insert', 0x52], ['Delete', 0x53],
  ]);

  const CONTROL_KEYS = new Map([['Enter', 13], ['Escape', 27], ['Backspace', 8], ['Tab', 9]]);

  // PC scan codes of the letter keys, a to z.
  const LETTER_SCAN_CODES = [
    0x1e, 0x30, 0x2e, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1f, 0x14, 0x16, 0x2f, 0x11, 0x2d, 0x15, 0x2c,
  ];

  // The letter key pressed, 0..25: the Latin letter the layout puts on it, or, on a non-Latin
  // layout, the letter at the key's place on a US keyboard. -1 for another key.
  function letterOf(key, code) {
    if (/^[a-zA-Z]$/.test(key)) return key.toLowerCase().charCodeAt(0) - 0x61;
    const place = /^Key([A-Z])$/.exec(code || '');
    return place ? place[1].charCodeAt(0) - 0x41 : -1;
  }

  // What one key press means to the program. `press` holds KeyboardEvent's key, code, ctrlKey
  // and altKey, and altGraph for the AltGr modifier, which types characters. Returns the queue
  // entries it delivers (key codes, or one typed character with TYPED_CHARACTER) and whether it
  // is Alt+Enter, which switches full screen and delivers nothing.
  function keyEntries(press) {
    const ctrl = press.ctrlKey && !press.altGraph;
    const alt = press.altKey && !press.altGraph;
    if (alt && press.key === 'Enter') return { entries: [], fullscreen: true };
    const result = (entries) => ({ entries, fullscreen: false });
    if (EXTENDED_KEYS.has(press.key)) return result([0, EXTENDED_KEYS.get(press.key)]);
    if (CONTROL_KEYS.has(press.key)) return result([CONTROL_KEYS.get(press.key)]);
    const letter = letterOf(press.key, press.code);
    if (letter >= 0 && alt) return result([0, LETTER_SCAN_CODES[letter]]);
    if (letter >= 0 && ctrl) return result([letter + 1]);
    // With Ctrl or Alt held a key types nothing, as on the PC; names of keys are no characters.
    if (ctrl || alt || Array.from(press.key).length !== 1) return result([]);
    return result([TYPED_CHARACTER | press.key.codePointAt(0)]);
  }

  const api = { keyEntries, TYPED_CHARACTER };
  if (typeof module === 'object' && module.exports) module.exports = api;
  else root.canalKeys = api;
})(this);
