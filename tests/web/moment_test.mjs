// The address of a moment and the seek bar's arithmetic (web/moment.js): what a link may ask
// for and what the page refuses, the link the page gives back for a moment, the keys that start a
// demonstration at once, and places and times along the bar.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';

const {
  qOf, compareOf, momentOf, momentAddress, demonstrationKeys, oneByOne, mergeChapters, chapterBook, spanOf,
  placeOf, timeAt, columnsOf, markNear, clockText,
} = createRequire(import.meta.url)('../../web/moment.js');

test('Q is a decimal number as the prompt reads it, or nothing', () => {
  const cases = [
    ['28', '28'], [' 26.5 ', '26.5'], ['26,5', '26.5'], ['-5', '-5'], ['+3', '+3'], ['.5', '.5'],
    ['20.', '20.'], ['1000000', '1000000'], ['', null], ['abc', null], ['2O', null],
    ['1e3', null], ['26,5,1', null], ['1234567890123', null], [null, null], ['Infinity', null],
  ];
  for (const [typed, q] of cases) assert.equal(qOf(typed), q, `typed ${JSON.stringify(typed)}`);
});

test('an address asks for Q, a time, a speed and a language; the page refuses what it cannot take', () => {
  const cases = [
    ['?q=28&t=2200', { q: '28', t: 2200, speed: null, lang: null, refused: [] }],
    ['?q=20&t=0&speed=2&lang=en', { q: '20', t: 0, speed: 2, lang: 'en', refused: [] }],
    ['?t=500', { q: null, t: 500, speed: null, lang: null, refused: [] }],
    ['', { q: null, t: null, speed: null, lang: null, refused: [] }],
    ['?q=x&t=-5&speed=100', { q: null, t: null, speed: null, lang: null,
      refused: ['q', 't', 'speed'] }],
    ['?t=2.5&speed=0.1', { q: null, t: null, speed: null, lang: null, refused: ['t', 'speed'] }],
    ['?t=86400001', { q: null, t: null, speed: null, lang: null, refused: ['t'] }],
    ['?speed=16&q=%2026,5', { q: '26.5', t: null, speed: 16, lang: null, refused: [] }],
    ['?compare=20,26,28&t=3200', { compare: ['20', '26', '28'], q: null, t: 3200, speed: null,
      lang: null, refused: [] }],
    ['?compare=20', { q: null, t: null, speed: null, lang: null, refused: ['compare'] }],
  ];
  for (const [search, moment] of cases) {
    assert.deepEqual(momentOf(search), { compare: null, ...moment }, search);
  }
  // Against the languages the page has: one it lacks is named like the other values.
  const codes = ['uk', 'en'];
  const languageCases = [
    ['?lang=en', 'en', []], ['?lang=xx', null, ['lang']], ['?lang=__proto__', null, ['lang']],
    ['?lang=%3Cb%3E&q=x', null, ['q', 'lang']], ['?lang=', null, ['lang']], ['?q=20', null, []],
  ];
  for (const [search, lang, refused] of languageCases) {
    const moment = momentOf(search, codes);
    assert.equal(moment.lang, lang, search);
    assert.deepEqual(moment.refused, refused, search);
  }
});

test('the link to a moment keeps the rest of the address and reads back as the same moment', () => {
  const base = 'https://example.org/canal/?x=1&t=5#top';
  const cases = [
    [{ q: '28', t: 2200, speed: 1, lang: 'uk' }, 'https://example.org/canal/?x=1&t=2200&q=28'],
    [{ q: '20', t: 1234.6, speed: 2, lang: 'en' },
      'https://example.org/canal/?x=1&t=1235&q=20&speed=2&lang=en'],
    [{ q: '26.5', t: 0, speed: 0.25, lang: 'uk' },
      'https://example.org/canal/?x=1&t=0&q=26.5&speed=0.25'],
  ];
  for (const [moment, address] of cases) {
    const link = momentAddress(base, { ...moment, ownLanguage: 'uk' });
    assert.equal(link, address);
    const back = momentOf(new URL(link).search);
    assert.deepEqual([back.q, back.t, back.refused], [moment.q, Math.round(moment.t), []]);
  }
});

test('a comparison is of two or three Q, separated by commas, spaces or semicolons', () => {
  const cases = [
    ['20,26,28', ['20', '26', '28']], [' 20, 26.5 ', ['20', '26.5']], ['20 28', ['20', '28']],
    ['20;26; 28', ['20', '26', '28']], ['20', null], ['20,26,28,29', null], ['20,,26', null],
    ['20,x', null], ['', null], [null, null], ['20,26,', null],
  ];
  for (const [typed, qs] of cases) {
    assert.deepEqual(compareOf(typed), qs, `typed ${JSON.stringify(typed)}`);
  }
  const link = momentAddress('https://example.org/canal/?q=20', { q: null,
    compare: ['20', '26', '28'], t: 3200, speed: 1, lang: 'uk', ownLanguage: 'uk' });
  assert.equal(link, 'https://example.org/canal/?compare=20,26,28&t=3200');
  assert.deepEqual(momentOf(new URL(link).search).compare, ['20', '26', '28']);
});

test('a demonstration at once is Enter, Q typed and Enter, one PC key code a character', () => {
  const ENTER = 13;
  assert.deepEqual([...demonstrationKeys('26.5')].map((key) => key.charCodeAt(0)),
    [ENTER, ...[...'26.5'].map((digit) => digit.charCodeAt(0)), ENTER]);
});

const pass = (ms, n) => ({ ms, kind: 'pass', pass: n, caption: `pass ${n}` });
const step = (ms, n) => ({ ms, kind: 'step', pass: n, caption: `step at ${ms}` });
const end = (ms, n) => ({ ms, kind: 'end', pass: n, caption: '' });

// The passes and steps of the demonstration from `from` that a page told `chapters` at once knows.
function readWhole(chapters, from, latest) {
  const book = chapterBook();
  book.tell(chapters);
  const read = book.read(from, latest);
  return { ...read, times: { ...book.times() } };
}

test('the passes and steps of a demonstration come from its chapters', () => {
  const earlier = [pass(0, 1), step(500, 1)]; // a demonstration before the one from 9000
  const cases = [
    ['one pass, its end not told: up to the latest moment', [pass(9000, 1), step(9800, 1)], 9500,
      [[1, 9000, 9800]], [9800]],
    ['one pass played out to its end', [pass(9000, 1), step(9800, 1), end(29800, 1)], 9500,
      [[1, 9000, 29800]], [9800]],
    ['two passes played out, the last by its own end', [pass(9000, 1), end(29800, 1),
      pass(29800, 2), end(50600, 2)], 30000, [[1, 9000, 29800], [2, 29800, 50600]], []],
    ['two passes, the second still running', [pass(9000, 1), step(9800, 1), pass(29800, 2),
      step(30600, 2)], 31000, [[1, 9000, 29800], [2, 29800, 31000]], [9800, 30600]],
    ['no pass yet', [], 9000, [], []],
  ];
  for (const [what, chapters, latest, passes, steps] of cases) {
    const read = readWhole([...earlier, ...chapters], 9000, latest);
    assert.deepEqual(read.passes.map((p) => [p.n, p.start, p.end]), passes, what);
    assert.deepEqual(read.steps.map((s) => s.ms), steps, what);
  }
  assert.equal(readWhole([step(9800, 1)], 9000, 0).steps[0].caption, 'step at 9800');
});

test('the bar spans the passes; places and times go both ways and stay inside it', () => {
  const span = spanOf([{ n: 1, start: 0, end: 20800 }, { n: 2, start: 20800, end: 41200 }]);
  assert.deepEqual(span, { from: 0, to: 41200 });
  assert.equal(spanOf([]), null);
  const cases = [[0, 0], [20600, 0.5], [41200, 1], [-10, 0], [50000, 1]];
  for (const [ms, place] of cases) assert.equal(placeOf(span, ms), place, `${ms} ms`);
  assert.equal(timeAt(span, 0.5), 20600);
  assert.equal(timeAt(span, 1), 41199, 'the end of the last pass, not the next one');
  assert.equal(timeAt(span, -1), 0);
  const late = spanOf([{ n: 3, start: 41200, end: 61600 }]);
  assert.equal(timeAt(late, placeOf(late, 50000)), 50000);
});

test('a tap near a mark goes to the nearest mark within reach, the earlier of two as near', () => {
  const marks = [{ ms: 2000 }, { ms: 3200 }, { ms: 5500 }];
  const cases = [[2100, 300, 2000], [2700, 600, 3200], [2600, 700, 2000], [4300, 300, null]];
  for (const [ms, reach, at] of cases) {
    assert.equal(markNear(marks, ms, reach)?.ms ?? null, at, `${ms} within ${reach}`);
  }
});

test('program time reads as seconds, minutes from a minute on', () => {
  const cases = [[0, '0.0'], [3249, '3.2'], [59999, '59.9'], [60000, '1:00.0'], [65300, '1:05.3'],
    [600000, '10:00.0']];
  for (const [ms, text] of cases) assert.equal(clockText(ms), text, `${ms} ms`);
});

test('what was known of a demonstration stays known when the program tells less', () => {
  const known = [pass(0, 1), step(1000, 1), step(2200, 1), end(10500, 1)];
  const cases = [
    ['back to 1000: what it saw so far', [pass(0, 1), step(1000, 1)], known],
    ['on into pass 2', [...known, pass(10500, 2)], [...known, pass(10500, 2)]],
    ['another demonstration', [pass(30000, 1)], [pass(30000, 1)]],
    ['nothing told yet', [], []],
  ];
  for (const [what, told, merged] of cases) {
    assert.deepEqual(mergeChapters(known, told).map((c) => [c.ms, c.kind]),
      merged.map((c) => [c.ms, c.kind]), what);
  }
  // Back to between two steps of one moment: the second stays known.
  const both = [pass(0, 1), { ...step(1000, 1), caption: 'upper' },
    { ...step(1000, 1), caption: 'lower' }, step(2200, 1)];
  assert.deepEqual(mergeChapters(both, both.slice(0, 2)), both);
});

// A run's chapters as the program lists them: passes of 20.8 s from 9000 (after an earlier
// demonstration's), each with steps, several of them at its start and some at one moment.
function runChapters(passes) {
  const chapters = [pass(0, 1), step(500, 1)];
  for (let n = 1; n <= passes; ++n) {
    const start = 9000 + (n - 1) * 20800;
    chapters.push(pass(start, n));
    for (const [offset, what] of [[0, 'upper'], [0, 'lower'], [2200, 'upper'], [5000, 'middle'],
      [5000, 'lower'], [12000, 'upper']]) {
      chapters.push({ ms: start + offset, kind: 'step', pass: n, caption: `${what} ${n}` });
    }
  }
  return chapters;
}

// What the program's host (platform/host/chapter_news.h) tells of each list after the one
// before: only the new chapters of a list that grew, nothing for one cut short, else all.
function hostTells(told, list) {
  const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
  const starts = (longer, shorter) => shorter.every((chapter, i) => same(chapter, longer[i]));
  if (told.length > 0 && list.length > 0 && starts(list, told.slice(0, list.length))) {
    return list.length <= told.length ? null : { list: list.slice(told.length), append: true };
  }
  return { list, append: false };
}

test('the chapters told a few at a time come to what the whole lists give at once', () => {
  const run = runChapters(6);
  const grown = (count) => run.slice(0, count);
  const english = run.map((c) => (c.kind === 'step' ? { ...c, caption: `${c.caption} (en)` } : c));
  const withEnd = (count, endMs, n) => [...grown(count), end(endMs, n)];
  // The lists in the order the program gives them: playing on, a look to the pass's end while
  // paused, going back (a shorter list) and playing again, another language, another
  // demonstration.
  const lists = [];
  for (let count = 3; count <= 20; ++count) lists.push(grown(count));
  lists.push(withEnd(22, 9000 + 3 * 20800, 3));
  for (let count = 21; count <= 30; ++count) lists.push(grown(count));
  lists.push(grown(9));
  for (let count = 10; count <= 35; ++count) lists.push(grown(count));
  lists.push(english.slice(0, 35), english.slice(0, 38), [pass(400000, 1), step(401000, 1)]);

  const book = chapterBook();
  let whole = []; // what the page knew when each list came whole (mergeChapters)
  let told = [];
  lists.forEach((list, i) => {
    whole = mergeChapters(whole, list);
    const news = hostTells(told, list);
    told = list;
    if (news) book.tell(news.list, news.append);
    const order = (chapters) => [...chapters].sort((a, b) => a.ms - b.ms ||
      JSON.stringify(a).localeCompare(JSON.stringify(b)));
    assert.deepEqual(order(book.chapters()), order(whole), `list ${i}`);
    for (const [from, latest] of [[9000, list.at(-1).ms + 700], [0, 0], [400000, 400500]]) {
      const { times, ...expected } = readWhole(whole, from, latest);
      assert.deepEqual(book.read(from, latest), expected, `list ${i} from ${from}`);
      assert.deepEqual({ ...book.times() }, times, `list ${i} from ${from}: times`);
      assert.deepEqual(times.passStarts, expected.passes.map((p) => p.start));
      assert.deepEqual(times.stepTimes, expected.steps.map((step) => step.ms));
      const ends = whole.filter((c) => c.kind === 'end' && c.ms >= from).map((c) => c.ms);
      for (const ms of [from, 9000 + 3 * 20800 - 1]) {
        assert.equal(book.endAfter(ms), ends.some((e) => e > ms), `list ${i}: end after ${ms}`);
      }
    }
  });
});

test('a repeat told once is the passes and steps it stands for', () => {
  const passChapter = (ms, n) => ({ ms, kind: 'pass', pass: n, caption: `pass ${n}` });
  const stepChapter = (ms, n) => ({ ms, kind: 'step', pass: n, caption: 'level holds' });
  const taken = [];
  for (let n = 1; n <= 6; ++n) taken.push(passChapter(600 * n, n), stepChapter(600 * n + 400, n));
  const repeat = { ms: 1800, kind: 'repeat', pass: 3, caption: '', times: 4, period: 600,
    chapters: taken.slice(2, 4) };
  const told = [...taken.slice(0, 4), repeat];
  assert.deepEqual(oneByOne(told), taken);
  assert.equal(oneByOne(taken), taken, 'a list without repeats stays as it is');
  const whole = chapterBook();
  whole.tell(taken);
  const book = chapterBook();
  book.tell(taken.slice(0, 4));
  book.tell([repeat], true);
  assert.deepEqual(book.chapters(), whole.chapters());
  assert.deepEqual(book.read(600, 4000), whole.read(600, 4000));
});

test('the ticks of a bar take a column each, however many times fall in it', () => {
  const span = { from: 1000, to: 11000 };
  const bar = { size: 100, offset: 2 };
  // A tick 2 pixels wide at the place of each time, centred there: its first column.
  const cases = [
    ['apart', [1000, 3500, 6000, 11000], [1, 26, 51, 101]],
    ['two in a column', [3500, 3520, 6000], [26, 51]],
    ['outside the span', [0, 12000], [1, 101]],
    ['none', [], []],
  ];
  for (const [what, times, columns] of cases) {
    assert.deepEqual(columnsOf(times, span, bar, 2).columns, columns, what);
  }
  // Many times on a narrow bar, at device pixels of several sizes: a column for every pixel
  // some time falls in, each once, and the last time in each, as the times one by one give.
  const times = Array.from({ length: 100000 }, (_, i) => 1000 + Math.floor(i * i / 1e6));
  for (const [size, offset, width] of [[300, 0, 0], [532.4, 3.5, 3.5], [1122, 6, 6], [7, 0, 2]]) {
    const what = `${size} pixels from ${offset}, ticks ${width} wide`;
    const { columns, last } = columnsOf(times, span, { size, offset }, width);
    const columnAt = (ms) => Math.round(placeOf(span, ms) * size + offset - width / 2) + 0;
    const each = times.map(columnAt);
    assert.deepEqual(columns, [...new Set(each)], what);
    columns.forEach((column, i) => {
      assert.equal(each[last[i]], column, `${what}: the last time in column ${column}`);
      assert.notEqual(each[last[i] + 1], column, `${what}: the last time in column ${column}`);
    });
  }
});
