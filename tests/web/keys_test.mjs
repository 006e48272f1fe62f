// The page's key mapping (web/keys.js): each browser key press gives the codes the window host
// gives for the same key.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';

const { keyEntries, TYPED_CHARACTER } = createRequire(import.meta.url)('../../web/keys.js');

const typed = (character) => TYPED_CHARACTER | character.codePointAt(0);

function press(key, code = '', modifiers = {}) {
  return keyEntries({ key, code, ctrlKey: false, altKey: false, altGraph: false, ...modifiers });
}

const cases = [
  ['Enter', press('Enter', 'Enter'), [13]],
  ['keypad Enter', press('Enter', 'NumpadEnter'), [13]],
  ['Esc', press('Escape', 'Escape'), [27]],
  ['Backspace', press('Backspace', 'Backspace'), [8]],
  ['Tab', press('Tab', 'Tab'), [9]],
  ['Shift+Tab', press('Tab', 'Tab', { shiftKey: true }), [9]],
  ['Ctrl+Enter', press('Enter', 'Enter', { ctrlKey: true }), [13]],
  ['F1', press('F1', 'F1'), [0, 0x3b]],
  ['F5', press('F5', 'F5'), [0, 0x3f]],
  ['F10', press('F10', 'F10'), [0, 0x44]],
  ['F11', press('F11', 'F11'), [0, 0x85]],
  ['F12', press('F12', 'F12'), [0, 0x86]],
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
  ['Ctrl+A', press('a', 'KeyA', { ctrlKey: true }), [1]],
  ['Ctrl+Shift+Z', press('Z', 'KeyZ', { ctrlKey: true, shiftKey: true }), [26]],
  ['Ctrl+C', press('c', 'KeyC', { ctrlKey: true }), [3]],
  ['Ctrl on a Cyrillic layout: the key of A', press('ф', 'KeyA', { ctrlKey: true }), [1]],
  ['Alt+A', press('a', 'KeyA', { altKey: true }), [0, 0x1e]],
  ['Alt+Q', press('q', 'KeyQ', { altKey: true }), [0, 0x10]],
  ['Alt+Z', press('z', 'KeyZ', { altKey: true }), [0, 0x2c]],
  ['Alt+M', press('m', 'KeyM', { altKey: true }), [0, 0x32]],
  ['Alt on a Cyrillic layout: the key of Q', press('й', 'KeyQ', { altKey: true }), [0, 0x10]],
  ['Alt on a German layout: the letter on the key', press('z', 'KeyY', { altKey: true }),
    [0, 0x2c]],
  ['Ctrl+digit types nothing', press('1', 'Digit1', { ctrlKey: true }), []],
  ['Alt+digit types nothing', press('1', 'Digit1', { altKey: true }), []],
  ['AltGr types its character', press('@', 'KeyQ', { ctrlKey: true, altKey: true, altGraph: true }),
    [typed('@')]],
  ['Shift alone', press('Shift', 'ShiftLeft', { shiftKey: true }), []],
  ['dead key', press('Dead', 'Quote'), []],
  ['unidentified key', press('Unidentified', ''), []],
];

for (const [name, actual, codes] of cases) {
  test(name, () => {
    assert.deepEqual(actual, { entries: codes, fullscreen: false });
  });
}

test('Alt+Enter switches full screen and delivers nothing', () => {
  assert.deepEqual(press('Enter', 'Enter', { altKey: true }), { entries: [], fullscreen: true });
});

test('a typed character is flagged apart from every key code', () => {
  assert.ok(TYPED_CHARACTER > 0x10ffff);
  assert.notEqual(typed(' ') & TYPED_CHARACTER, 0);
});
