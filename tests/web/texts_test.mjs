// The page's texts (web/texts.js): every language has every text the page names, and a
// language is one block of the table, which the page's list of languages is made of.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const { TEXTS, languages, languageOf } = require('../../web/texts.js');
const { LEGEND } = require('../../web/layout.js');

// The names index.html gives its texts: data-text, data-label and data-tip.
const page = readFileSync(new URL('../../web/index.html', import.meta.url), 'utf8');
const namedInThePage = [...page.matchAll(/data-(?:text|label|tip)="([^"]+)"/g)].map((m) => m[1]);

test('every language has every text of the first, of the same kind, and the page\'s', () => {
  const [first, ...others] = Object.values(TEXTS);
  for (const name of namedInThePage) assert.equal(typeof first[name], 'string', name);
  for (const texts of others) {
    for (const [name, text] of Object.entries(first)) {
      assert.equal(typeof texts[name], typeof text, `${texts.languageName}: ${name}`);
    }
    assert.deepEqual(Object.keys(texts).sort(), Object.keys(first).sort(), texts.languageName);
  }
});

test('every language names every element of the legend', () => {
  for (const texts of Object.values(TEXTS)) {
    const names = LEGEND.map((element) => texts.legendNames[element.name]);
    assert.ok(names.every((name) => typeof name === 'string' && name.length > 0), names);
    assert.equal(Object.keys(texts.legendNames).length, LEGEND.length, texts.languageName);
  }
});

test('the list of languages comes from the table, the first one the page\'s own', () => {
  assert.deepEqual(languages(), [{ code: 'uk', name: 'Українська' }, { code: 'en', name: 'English' }]);
  assert.equal(languageOf('en'), 'en');
  assert.equal(languageOf(null), 'uk');
  assert.equal(languageOf('de'), 'uk', 'a language the table lacks');
  assert.equal(languageOf('toString'), 'uk', 'nothing but the table\'s own languages');
});

test('without ?lang= the page takes the first of the browser\'s languages that it has', () => {
  const cases = [
    [null, ['en-US', 'uk'], 'en'],
    [null, ['en'], 'en'],
    [null, ['EN-gb'], 'en'],
    [null, ['uk-UA', 'en'], 'uk'],
    [null, ['de-DE', 'en-GB'], 'en', 'the first the page has'],
    [null, ['de-DE', 'fr'], 'uk', 'none the page has'],
    [null, [], 'uk'],
    [null, undefined, 'uk'],
    [null, ['toString'], 'uk'],
    ['uk', ['en-US'], 'uk', '?lang= chooses'],
    ['en', ['uk-UA'], 'en', '?lang= chooses'],
    ['de', ['en-US'], 'en', 'a ?lang= the page lacks'],
  ];
  for (const [asked, preferred, wanted, why] of cases) {
    assert.equal(languageOf(asked, preferred), wanted, `${asked} ${preferred} ${why ?? ''}`);
  }
});

test('a third language is one more block', () => {
  TEXTS.xx = { ...TEXTS.en, languageName: 'Dummy' };
  try {
    assert.deepEqual(languages().at(-1), { code: 'xx', name: 'Dummy' });
    assert.equal(languageOf('xx'), 'xx');
  } finally {
    delete TEXTS.xx;
  }
});
