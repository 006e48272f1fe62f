// Maps the browser's key presses to the keys of the PC keyboard, by name: the program's side
// (platform/host/web_host.cpp) turns the names into the PC's codes with the one PC key table
// (platform/core/pc_keys.h) that every host uses. An entry is "key:" and the key's name there
// (Enter, Esc, Backspace, F1, Up, PgDn, Del, Alt+A, ...), "text:" and a typed character, or
// "tap", a tap on the picture. Keys that the browser or the page need (Ctrl and Meta shortcuts,
// F5, F11, F12, Tab) stay the browser's. Also the queue the page keeps the entries in. Plain
// values in and out, so that all of it can be tested outside the browser.
(function (root) {
  'use strict';

  // A typed character: the program takes it as its code page 866 code.
  const typed = (character) => `text:${character}`;
  const key = (name) => `key:${name}`;

  // A tap on the picture: any key to the title screen and a running demonstration, and nothing
  // to the menu and the prompt (the program's side says which code that is, and why).
  const TAP = 'tap';

  // The PC's names of the keys without a character, by KeyboardEvent.key. The keypad's keys
  // give these names too while Num Lock is off.
  const EXTENDED_KEYS = new Map([
    ['F1', 'F1'], ['F2', 'F2'], ['F3', 'F3'], ['F4', 'F4'], ['F6', 'F6'],
    ['F7', 'F7'], ['F8', 'F8'], ['F9', 'F9'], ['F10', 'F10'],
    ['ArrowUp', 'Up'], ['ArrowDown', 'Down'], ['ArrowLeft', 'Left'], ['ArrowRight', 'Right'],
    ['Home', 'Home'], ['End', 'End'], ['PageUp', 'PgUp'], ['PageDown', 'PgDn'],
    ['Insert', 'Ins'], ['Delete', 'Del'],
  ]);

  // Reload, full screen and the developer tools are the browser's; Tab moves the focus on.
  const BROWSER_KEYS = new Set(['F5', 'F11', 'F12', 'Tab']);

  const CONTROL_KEYS = new Map([['Enter', 'Enter'], ['Escape', 'Esc'], ['Backspace', 'Backspace']]);

  // Keys that ask the page, not the program: Pause/Break pauses and resumes, PrintScreen saves
  // the picture.
  const PAGE_KEYS = new Map([['Pause', 'pause'], ['PrintScreen', 'picture']]);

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
  // entries it delivers to the program (a key by name, or one typed character),
  // and whether it is Alt+Enter (full screen), the browser's (left to it untouched) or a
  // request of the page (`page`: 'pause' or 'picture'). Only `entries` reach the program.
  function keyEntries(press) {
    const alt = press.altKey && !press.altGraph;
    const shortcut = (press.ctrlKey || press.metaKey) && !press.altGraph;
    if (shortcut || BROWSER_KEYS.has(press.key)) return result([], { browser: true });
    if (alt && press.key === 'Enter') return result([], { fullscreen: true });
    if (PAGE_KEYS.has(press.key)) return result([], { page: PAGE_KEYS.get(press.key) });
    if (EXTENDED_KEYS.has(press.key)) return result([key(EXTENDED_KEYS.get(press.key))]);
    if (CONTROL_KEYS.has(press.key)) return result([key(CONTROL_KEYS.get(press.key))]);
    const letter = letterOf(press.key, press.code);
    if (letter >= 0 && alt) return result([key(`Alt+${String.fromCharCode(0x41 + letter)}`)]);
    // With Alt held a key types nothing, as on the PC; names of keys are no characters.
    if (alt || Array.from(press.key).length !== 1) return result([]);
    return result([typed(press.key)]);
  }

  // The entries of an on-screen key, named as KeyboardEvent.key names it: the same as the
  // keyboard's key.
  function screenKeyEntries(key) {
    return keyEntries({ key, code: '', ctrlKey: false, altKey: false, metaKey: false }).entries;
  }

  // A first-in first-out queue whose take() is O(1): the taken part is dropped only once it is
  // at least half of the array, so each entry is copied at most once on average. take() gives
  // null when the queue is empty. Queues made with one `order` (an object that counts pushes)
  // know which of them holds the entry pushed first (takeOldest).
  class EntryQueue {
    // `onPush` is called after every push.
    constructor(onPush = () => {}, order = { pushed: 0 }) {
      this.items = [];
      this.stamps = []; // the order's count at each entry's push
      this.head = 0;
      this.onPush = onPush;
      this.order = order;
    }

    push(...entries) {
      for (const entry of entries) {
        this.items.push(entry);
        this.stamps.push(this.order.pushed++);
      }
      this.onPush();
    }

    // The oldest entry, or null when there is none.
    take() {
      if (this.head >= this.items.length) return null;
      const entry = this.items[this.head++];
      if (this.head >= 1024 && this.head * 2 >= this.items.length) {
        this.items = this.items.slice(this.head);
        this.stamps = this.stamps.slice(this.head);
        this.head = 0;
      }
      return entry;
    }

    // When the oldest entry was pushed, in the order's count; Infinity when there is none.
    oldestStamp() {
      return this.head < this.items.length ? this.stamps[this.head] : Infinity;
    }

    get size() {
      return this.items.length - this.head;
    }

    clear() {
      this.items = [];
      this.stamps = [];
      this.head = 0;
    }

    // Of queues that share one order, the entry pushed first, and the index of its queue:
    // [index, entry]; null when all are empty. So entries of several queues (the keys and the
    // requests) are taken in the order they came.
    static takeOldest(...queues) {
      let oldest = -1;
      let oldestStamp = Infinity;
      queues.forEach((queue, i) => {
        if (queue.oldestStamp() < oldestStamp) [oldest, oldestStamp] = [i, queue.oldestStamp()];
      });
      return oldest < 0 ? null : [oldest, queues[oldest].take()];
    }
  }

  const api = { keyEntries, screenKeyEntries, EntryQueue, TAP };
  if (typeof module === 'object' && module.exports) module.exports = api;
  else root.canalKeys = api;
})(this);
