// The page's key mapping (web/keys.js): each browser key press names the PC key the window host
// reads for the same key (the program's side turns names into codes with the one PC key
// table), the browser's keys stay the browser's, the on-screen keys give what the keyboard
// gives, and the queue keeps its order however long it grows.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';

const { keyEntries, screenKeyEntries, EntryQueue, TAP } =
  createRequire(import.meta.url)('../../web/keys.js');

const typed = (character) => `text:${character}`;
const key = (name) => `key:${name}`;

function press(key, code = '', modifiers = {}) {
  return keyEntries({
    key, code, ctrlKey: false, altKey: false, metaKey: false, altGraph: false, ...modifiers,
  });
}

const cases = [
  ['Enter', press('Enter', 'Enter'), [key('Enter')]],
  ['keypad Enter', press('Enter', 'NumpadEnter'), [key('Enter')]],
  ['Esc', press('Escape', 'Escape'), [key('Esc')]],
  ['Backspace', press('Backspace', 'Backspace'), [key('Backspace')]],
  ['F1', press('F1', 'F1'), [key('F1')]],
  ['F10', press('F10', 'F10'), [key('F10')]],
  ['Up', press('ArrowUp', 'ArrowUp'), [key('Up')]],
  ['Down', press('ArrowDown', 'ArrowDown'), [key('Down')]],
  ['Left', press('ArrowLeft', 'ArrowLeft'), [key('Left')]],
  ['Right', press('ArrowRight', 'ArrowRight'), [key('Right')]],
  ['Home', press('Home', 'Home'), [key('Home')]],
  ['End', press('End', 'End'), [key('End')]],
  ['PgUp', press('PageUp', 'PageUp'), [key('PgUp')]],
  ['PgDn', press('PageDown', 'PageDown'), [key('PgDn')]],
  ['Ins', press('Insert', 'Insert'), [key('Ins')]],
  ['Del', press('Delete', 'Delete'), [key('Del')]],
  ['keypad 8 with Num Lock off', press('ArrowUp', 'Numpad8'), [key('Up')]],
  ['keypad 8 with Num Lock on', press('8', 'Numpad8'), [typed('8')]],
  ['Alt+F4 stays F4', press('F4', 'F4', { altKey: true }), [key('F4')]],
  ['digit', press('2', 'Digit2'), [typed('2')]],
  ['capital letter', press('Q', 'KeyQ', { shiftKey: true }), [typed('Q')]],
  ['space', press(' ', 'Space'), [typed(' ')]],
  ['decimal point', press('.', 'Period'), [typed('.')]],
  ['Cyrillic letter', press('ж', 'Semicolon'), [typed('ж')]],
  ['Ukrainian capital Yi', press('Ї', 'BracketRight', { shiftKey: true }), [typed('Ї')]],
  ['character outside the BMP', press('😀', ''), [typed('😀')]],
  ['Alt+A', press('a', 'KeyA', { altKey: true }), [key('Alt+A')]],
  ['Alt+Q', press('q', 'KeyQ', { altKey: true }), [key('Alt+Q')]],
  ['Alt+Z', press('z', 'KeyZ', { altKey: true }), [key('Alt+Z')]],
  ['Alt+M', press('m', 'KeyM', { altKey: true }), [key('Alt+M')]],
  ['Alt on a Cyrillic layout: the key of Q', press('й', 'KeyQ', { altKey: true }), [key('Alt+Q')]],
  ['Alt on a German layout: the letter on the key', press('z', 'KeyY', { altKey: true }),
    [key('Alt+Z')]],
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
  assert.deepEqual(screenKeyEntries('Enter'), [key('Enter')]);
  assert.deepEqual(screenKeyEntries('Escape'), [key('Esc')]);
  assert.deepEqual(screenKeyEntries('Backspace'), [key('Backspace')]);
  assert.deepEqual(screenKeyEntries('2'), [typed('2')]);
});

test('a tap is an entry of its own, apart from every key and character', () => {
  // The program's side gives it the code that does nothing in the menu and at the prompt.
  assert.equal(TAP, 'tap');
  assert.ok(!TAP.startsWith('key:') && !TAP.startsWith('text:'));
});

test('the queue gives its entries back in order and null when empty', () => {
  const queue = new EntryQueue();
  assert.equal(queue.take(), null);
  queue.push(key('F1'), typed('2'));
  queue.push(key('Enter'));
  assert.equal(queue.size, 3);
  assert.deepEqual([queue.take(), queue.take(), queue.take(), queue.take()],
    [key('F1'), typed('2'), key('Enter'), null]);
  queue.push(key('Esc'));
  queue.clear();
  assert.equal(queue.take(), null);
});

// The page queues keys and requests apart; the program takes them as they came, so that a key
// typed right after Pause reaches the program after the pause, not before it.
test('keys and requests of one order are taken as they came', () => {
  const order = { pushed: 0 };
  const keys = new EntryQueue(() => {}, order);
  const requests = new EntryQueue(() => {}, order);
  assert.equal(EntryQueue.takeOldest(keys, requests), null);
  keys.push(key('F1'));
  requests.push('pause');
  keys.push(typed('2'), typed('0'));
  requests.push('step', 'speed:2');
  keys.push(key('Enter'));
  const taken = [];
  for (let next; (next = EntryQueue.takeOldest(keys, requests)) !== null;) taken.push(next);
  assert.deepEqual(taken, [[0, key('F1')], [1, 'pause'], [0, typed('2')], [0, typed('0')],
    [1, 'step'], [1, 'speed:2'], [0, key('Enter')]]);
  requests.push('end');
  keys.push(key('Esc'));
  requests.clear();
  assert.deepEqual(EntryQueue.takeOldest(keys, requests), [0, key('Esc')], 'after a clear');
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
