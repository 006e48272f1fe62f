// Maps the browser's key presses to the program's key codes, as the PC keyboard gives them:
// Enter 13, Esc 27, Backspace 8, a typed character as itself, and function, cursor and editing
// keys and Alt+letter as 0 and then the PC scan code. Keys that the browser or the page need
// (Ctrl and Meta shortcuts, F5, F11, F12, Tab) stay the browser's. Also the queue the page
// keeps the program's entries in. Plain values in and out, so that all of it can be tested
// outside the browser.
(function (root) {
  'use strict';

  // A typed character is queued as its Unicode value with this flag; the program turns it into
  // its code page 866 code.
  const TYPED_CHARACTER = 0x1000000;

  // A tap on the picture. The title screen and a running demonstration end on any waiting key,
  // so this must be a key that does nothing anywhere else: the menu acts only on Enter and Esc,
  // and line input (the Q prompt) refuses control codes. DEL (0x7F, Ctrl+Backspace on the PC) is
  // such a control code, and it is one code: a key of two codes (0 and a scan code) would leave
  // its scan code behind as a second key for the menu after the demonstration has read the first.
  const TAP = 0x7f;

  // PC scan codes of the keys without a character, by KeyboardEvent.key. The keypad's keys give
  // these names too while Num Lock is off.
  const EXTENDED_KEYS = new Map([
    ['F1', 0x3b], ['F2', 0x3c], ['F3', 0x3d], ['F4', 0x3e], ['F6', 0x40],
    ['F7', 0x41], ['F8', 0x42], ['F9', 0x43], ['F10', 0x44],
    ['ArrowUp', 0x48], ['ArrowDown', 0x50], ['ArrowLeft', 0x4b], ['ArrowRight', 0x4d],
    ['Home', 0x47], ['End', 0x4f], ['PageUp', 0x49], ['PageDown', 0x51],
    ['Insert', 0x52], ['Delete', 0x53],
  ]);

  // Reload, full screen and the developer tools are the browser's; Tab moves the focus on.
  const BROWSER_KEYS = new Set(['F5', 'F11', 'F12', 'Tab']);

  const CONTROL_KEYS = new Map([['Enter', 13], ['Escape', 27], ['Backspace', 8]]);

  // Keys that ask the page, not the program: Pause/Break pauses and resumes, PrintScreen saves
  // the picture.
  const PAGE_KEYS = new Map([['Pause', 'pause'], ['PrintScreen', 'picture']]);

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

  const result = (entries, extra = {}) => ({
    entries, fullscreen: false, browser: false, page: null, ...extra,
  });

  // What one key press means. `press` holds KeyboardEvent's key, code, ctrlKey, altKey and
  // metaKey, and altGraph for the AltGr modifier, which types characters. Returns the queue
  // entries it delivers to the program (key codes, or one typed character with TYPED_CHARACTER),
  // and whether it is Alt+Enter (full screen), the browser's (left to it untouched) or a
  // request of the page (`page`: 'pause' or 'picture'). Only `entries` reach the program.
  function keyEntries(press) {
    const alt = press.altKey && !press.altGraph;
    const shortcut = (press.ctrlKey || press.metaKey) && !press.altGraph;
    if (shortcut || BROWSER_KEYS.has(press.key)) return result([], { browser: true });
    if (alt && press.key === 'Enter') return result([], { fullscreen: true });
    if (PAGE_KEYS.has(press.key)) return result([], { page: PAGE_KEYS.get(press.key) });
    if (EXTENDED_KEYS.has(press.key)) return result([0, EXTENDED_KEYS.get(press.key)]);
    if (CONTROL_KEYS.has(press.key)) return result([CONTROL_KEYS.get(press.key)]);
    const letter = letterOf(press.key, press.code);
    if (letter >= 0 && alt) return result([0, LETTER_SCAN_CODES[letter]]);
    // With Alt held a key types nothing, as on the PC; names of keys are no characters.
    if (alt || Array.from(press.key).length !== 1) return result([]);
    return result([TYPED_CHARACTER | press.key.codePointAt(0)]);
  }

  // The entries of an on-screen key, named as KeyboardEvent.key names it: the same as the
  // keyboard's key.
  function screenKeyEntries(key) {
    return keyEntries({ key, code: '', ctrlKey: false, altKey: false, metaKey: false }).entries;
  }

  // A first-in first-out queue of numbers whose take() is O(1): the taken part is dropped only
  // once it is at least half of the array, so each entry is copied at most once on average.
  class EntryQueue {
    constructor() {
      this.items = [];
      this.head = 0;
    }

    push(...entries) {
      for (const entry of entries) this.items.push(entry);
    }

    // The oldest entry, or -1 when there is none.
    take() {
      if (this.head >= this.items.length) return -1;
      const entry = this.items[this.head++];
      if (this.head >= 1024 && this.head * 2 >= this.items.length) {
        this.items = this.items.slice(this.head);
        this.head = 0;
      }
      return entry;
    }

    get size() {
      return this.items.length - this.head;
    }

    clear() {
      this.items = [];
      this.head = 0;
    }
  }

  const api = { keyEntries, screenKeyEntries, EntryQueue, TYPED_CHARACTER, TAP };
  if (typeof module === 'object' && module.exports) module.exports = api;
  else root.canalKeys = api;
})(this);
