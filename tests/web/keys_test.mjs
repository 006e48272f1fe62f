// The page's key mapping (web/keys.js): each browser key press gives the codes the window host
// gives for the same key, the browser's keys stay the browser's, the on-screen keys give what
// the keyboard gives, and the queue keeps its order however long it grows.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';

const { keyEntries, screenKeyEntries, EntryQueue, TYPED_CHARACTER, TAP } =
  createRequire(import.meta.url)('../../web/keys.js');

const typed = (character) => TYPED_CHARACTER | character.codePointAt(0);

function press(key, code = '', modifiers = {}) {
  return keyEntries({
    key, code, ctrlKey: false, altKey: false, metaKey: false, altGraph: false, ...modifiers,
  });
}

const cases = [
  ['Enter', press('Enter', 'Enter'), [13]],
  ['keypad Enter', press('Enter', 'NumpadEnter'), [13]],
  ['Esc', press('Escape', 'Escape'), [27]],
  ['Backspace', press('Backspace', 'Backspace'), [8]],
  ['F1', press('F1', 'F1'), [0, 0x3b]],
  ['F10', press('F10', 'F10'), [0, 0x44]],
  ['Up', press('ArrowUp', 'ArrowUp'), [0, 0x48]],
  ['Down', press('ArrowDown', 'ArrowDown'), [0, 0x50]],
  ['Left', press('ArrowLeft', 'ArrowLeft'), [0, 0x4b]],
  ['Right', press('ArrowRight', 'ArrowRight'), [0, 0x4d]],
  ['Home', press('Home', 'Home'), [0, 0x47]],
  ['End', press('End', 'End'), [0, 0x4f]],
  ['PgUp', press('PageUp', 'PageUp'), [0, 0x49]],
  ['PgDn', press('PageDown', 'PageDown'), [0, 0x51]],
  ['Ins', press('Insert', 'Insert'), [0, 0x52]],
  ['Del', press('Delete', 'Delete'), [0, 0x53]],
  ['keypad 8 with Num Lock off', press('ArrowUp', 'Numpad8'), [0, 0x48]],
  ['keypad 8 with Num Lock on', press('8', 'Numpad8'), [typed('8')]],
  ['Alt+F4 stays F4', press('F4', 'F4', { altKey: true }), [0, 0x3e]],
  ['digit', press('2', 'Digit2'), [typed('2')]],
  ['capital letter', press('Q', 'KeyQ', { shiftKey: true }), [typed('Q')]],
  ['space', press(' ', 'Space'), [typed(' ')]],
  ['decimal point', press('.', 'Period'), [typed('.')]],
  ['Cyrillic letter', press('ж', 'Semicolon'), [typed('ж')]],
  ['Ukrainian capital Yi', press('Ї', 'BracketRight', { shiftKey: true }), [typed('Ї')]],
  ['character outside the BMP', press('😀', ''), [typed('😀')]],
  ['Alt+A', press('a', 'KeyA', { altKey: true }), [0, 0x1e]],
  ['Alt+Q', press('q', 'KeyQ', { altKey: true }), [0, 0x10]],
  ['Alt+Z', press('z', 'KeyZ', { altKey: true }), [0, 0x2c]],
  ['Alt+M', press('m', 'KeyM', { altKey: true }), [0, 0x32]],
  ['Alt on a Cyrillic layout: the key of Q', press('й', 'KeyQ', { altKey: true }), [0, 0x10]],
  ['Alt on a German layout: the letter on the key', press('z', 'KeyY', { altKey: true }),
    [0, 0x2c]],
  ['Alt+digit types nothing', press('1', 'Digit1', { altKey: true }), []],
  ['AltGr types its character', press('@', 'KeyQ', { ctrlKey: true, altKey: true, altGraph: true }),
    [typed('@')]],
  ['Shift alone', press('Shift', 'ShiftLeft', { shiftKey: true }), []],
  ['dead key', press('Dead', 'Quote'), []],
  ['unidentified key', press('Unidentified', ''), []],
];

const delivers = (entries) => ({ entries, fullscreen: false, browser: false, page: null });

for (const [name, actual, codes] of cases) {
  test(name, () => {
    assert.deepEqual(actual, delivers(codes));
  });
}

// Reload, full screen, developer tools, moving the focus on, and every Ctrl or Meta shortcut.
const browserKeys = [
  ['F5', press('F5', 'F5')],
  ['F11', press('F11', 'F11')],
  ['F12', press('F12', 'F12')],
  ['Tab', press('Tab', 'Tab')],
  ['Shift+Tab', press('Tab', 'Tab', { shiftKey: true })],
  ['Ctrl+R', press('r', 'KeyR', { ctrlKey: true })],
  ['Ctrl+C', press('c', 'KeyC', { ctrlKey: true })],
  ['Ctrl+Shift+Z', press('Z', 'KeyZ', { ctrlKey: true, shiftKey: true })],
  ['Ctrl on a Cyrillic layout', press('к', 'KeyR', { ctrlKey: true })],
  ['Ctrl+Enter', press('Enter', 'Enter', { ctrlKey: true })],
  ['Ctrl+digit', press('1', 'Digit1', { ctrlKey: true })],
  ['Ctrl+Alt+Enter', press('Enter', 'Enter', { ctrlKey: true, altKey: true })],
  ['Meta+R', press('r', 'KeyR', { metaKey: true })],
  ['Meta+Enter', press('Enter', 'Enter', { metaKey: true })],
];

for (const [name, actual] of browserKeys) {
  test(`${name} is the browser's`, () => {
    assert.deepEqual(actual, { entries: [], fullscreen: false, browser: true, page: null });
  });
}

test('Alt+Enter switches full screen and delivers nothing', () => {
  assert.deepEqual(press('Enter', 'Enter', { altKey: true }),
    { entries: [], fullscreen: true, browser: false, page: null });
});

test('Pause and PrintScreen ask the page, not the program', () => {
  assert.deepEqual(press('Pause', 'Pause'),
    { entries: [], fullscreen: false, browser: false, page: 'pause' });
  assert.deepEqual(press('PrintScreen', 'PrintScreen'),
    { entries: [], fullscreen: false, browser: false, page: 'picture' });
});

test('the on-screen keys give what the keyboard gives', () => {
  const keyboard = (key) => press(key).entries;
  for (const key of ['Enter', 'Escape', 'Backspace', '0', '1', '5', '9', '.', '-']) {
    assert.deepEqual(screenKeyEntries(key), keyboard(key), key);
  }
  assert.deepEqual(screenKeyEntries('Enter'), [13]);
  assert.deepEqual(screenKeyEntries('Escape'), [27]);
  assert.deepEqual(screenKeyEntries('Backspace'), [8]);
  assert.deepEqual(screenKeyEntries('2'), [typed('2')]);
});

test('a tap is one control code that line input refuses and the menu ignores', () => {
  // One code: a second one would be left over as a key of its own after "any key" is read.
  assert.equal(typeof TAP, 'number');
  assert.ok(TAP < 0x100, 'a key code, not a typed character');
  assert.ok(TAP < 0x20 || TAP === 0x7f, 'a control code: line input does not echo it');
  for (const refused of [0, 8, 13, 27]) assert.notEqual(TAP, refused); // extended, edits, Enter
});

test('the queue gives its entries back in order and -1 when empty', () => {
  const queue = new EntryQueue();
  assert.equal(queue.take(), -1);
  queue.push(0, 0x3b);
  queue.push(13);
  assert.equal(queue.size, 3);
  assert.deepEqual([queue.take(), queue.take(), queue.take(), queue.take()], [0, 0x3b, 13, -1]);
  queue.push(5);
  queue.clear();
  assert.equal(queue.take(), -1);
});

test('the queue keeps 200,000 entries in order and lets the taken ones go', () => {
  const queue = new EntryQueue();
  const count = 200000;
  for (let i = 0; i < count; ++i) queue.push(i);
  // Taking and pushing interleaved, as the program and the keyboard do.
  let expected = 0;
  for (let i = 0; i < count; ++i) {
    assert.equal(queue.take(), expected++);
    if (i % 2 === 0) queue.push(count + i / 2);
  }
  while (queue.size > 0) assert.equal(queue.take(), expected++);
  assert.equal(expected, count + count / 2);
  // Whatever was taken is let go: the array holds at most twice what waits, past a small floor.
  assert.ok(queue.items.length <= 2048, `the queue still holds ${queue.items.length}`);
});

test('a typed character is flagged apart from every key code', () => {
  assert.ok(TYPED_CHARACTER > 0x10ffff);
  assert.notEqual(typed(' ') & TYPED_CHARACTER, 0);
});

test('the queue never shifts its array: a take does not move what waits', () => {
  const queue = new EntryQueue();
  for (let i = 0; i < 5000; ++i) queue.push(i);
  const { shift, splice } = Array.prototype;
  Array.prototype.shift = () => assert.fail('shift() moves every entry that waits');
  Array.prototype.splice = () => assert.fail('splice() moves every entry that waits');
  try {
    for (let i = 0; i < 5000; ++i) assert.equal(queue.take(), i);
  } finally {
    Array.prototype.shift = shift;
    Array.prototype.splice = splice;
  }
});
