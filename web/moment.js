// Going back on the page: the address of a moment (?q=Q&t=MS&speed=F&lang=L), the keys that
// start a demonstration of Q at once, and the seek bar's passes, span, marks and places over the
// running demonstration. Plain values in and out, so that they can be tested outside the browser.
(function (root) {
  'use strict';

  // The speeds the program takes (--speed), and the longest Q the page types for it.
  const SLOWEST = 0.25;
  const FASTEST = 16;
  const LONGEST_Q = 12;
  // The latest program time an address may name: a day.
  const LATEST_MS = 24 * 60 * 60 * 1000;

  // Q as the program's prompt reads it, from what a lecturer typed or a link holds: a decimal
  // number, a decimal comma read as a point; null when the text is no such number.
  function qOf(text) {
    const q = String(text ?? '').trim().replace(',', '.');
    return q.length <= LONGEST_Q && /^[-+]?(\d+\.?\d*|\.\d+)$/.test(q) ? q : null;
  }

  // The Q of a comparison, two or three of them, from a list a lecturer typed or a link holds:
  // Q as qOf reads them but for the decimal comma, the list's separator (spaces and semicolons
  // separate them too); null when the list is no such list.
  function compareOf(text) {
    const items = String(text ?? '').trim().split(/\s*[,;\s]\s*/);
    if (items.length < 2 || items.length > 3) return null;
    const qs = items.map(qOf);
    return qs.includes(null) ? null : qs;
  }

  // A whole number of milliseconds in 0..LATEST_MS; null for anything else.
  function msOf(text) {
    if (text === null || !/^\d+$/.test(text)) return null;
    const ms = Number(text);
    return ms <= LATEST_MS ? ms : null;
  }

  // A speed the program takes; null for anything else.
  function speedOf(text) {
    if (text === null || !/^\d*\.?\d+$/.test(text)) return null;
    const speed = Number(text);
    return speed >= SLOWEST && speed <= FASTEST ? speed : null;
  }

  // What an address's query asks for: q (text, as typed), compare (a list of Q), t (ms), speed,
  // lang; null for each one it lacks, and in `refused` the names of those it gives but the page
  // cannot take. A lang the page has no texts for (the codes `languageCodes` lists) is refused
  // too; without a list any lang is taken.
  function momentOf(search, languageCodes = null) {
    const query = new URLSearchParams(search);
    const asked = {
      q: qOf, compare: compareOf, t: msOf, speed: speedOf,
      lang: (code) => (languageCodes === null || languageCodes.includes(code) ? code : null),
    };
    const moment = { refused: [] };
    for (const [name, read] of Object.entries(asked)) {
      const text = query.get(name);
      moment[name] = text === null ? null : read(text);
      if (text !== null && moment[name] === null) moment.refused.push(name);
    }
    return moment;
  }

  // The address of a moment: `href` with q, compare (a list of Q), t, speed and lang set from
  // `moment` and every other part kept; a speed of 1 and the page's own language are left out.
  function momentAddress(href, { q, compare = null, t, speed, lang, ownLanguage }) {
    const url = new URL(href);
    url.hash = '';
    const set = (name, value) => {
      if (value === null || value === undefined) url.searchParams.delete(name);
      else url.searchParams.set(name, String(value));
    };
    set('q', q);
    set('compare', compare === null ? null : compare.join(','));
    set('t', t === null || t === undefined ? null : Math.max(0, Math.round(t)));
    set('speed', speed === 1 ? null : speed);
    set('lang', lang === ownLanguage ? null : lang);
    // A comma means itself in a query: the list of a comparison reads as typed.
    url.search = url.search.replace(/%2C/gi, ',');
    return url.href;
  }

  // The keys that start a demonstration of Q from the title screen, one character a key (as
  // web/main.cpp presses them): Enter leaves the title and is the menu's first key, Q is typed
  // at the prompt, and Enter ends it.
  function demonstrationKeys(q) {
    return `\r${q}\r`;
  }

  // The chapters as the program tells them, one by one: where the passes repeat, it tells one
  // chapter for many, { kind: 'repeat', times, period, chapters } (a pass and its steps that
  // come again `times` times, the t-th t * period ms later and t passes on, a pass's caption
  // ending in its number).
  function oneByOne(list) {
    if (!list.some((chapter) => chapter.kind === 'repeat')) return list;
    const out = [];
    for (const chapter of list) {
      if (chapter.kind !== 'repeat') {
        out.push(chapter);
        continue;
      }
      for (let t = 1; t <= chapter.times; ++t) {
        for (const { ms, kind, pass, caption } of chapter.chapters) {
          out.push({ ms: ms + t * chapter.period, kind, pass: pass + t,
            caption: kind === 'pass' ? caption.replace(/\d+$/, String(pass + t)) : caption });
        }
      }
    }
    return out;
  }

  // The chapters known of a demonstration once the program has told `told`: the program tells
  // only what it has seen so far after going back, but what was known of the same
  // demonstration (it begins with the same pass) stays known, as it plays the same again.
  function mergeChapters(known, told) {
    const firstPass = (list) => list.find((chapter) => chapter.kind === 'pass')?.ms;
    if (told.length === 0 || firstPass(known) !== firstPass(told)) return told;
    // A pass may have several steps at one moment: the first, the second, ... of them.
    const keysOf = (list) => {
      const seen = new Map();
      return list.map(({ ms, kind, pass }) => {
        const key = `${ms}:${kind}:${pass}`;
        const nth = seen.get(key) ?? 0;
        seen.set(key, nth + 1);
        return `${key}:${nth}`;
      });
    };
    const toldKeys = new Set(keysOf(told));
    const knownKeys = keysOf(known);
    const kept = known.filter((chapter, i) => !toldKeys.has(knownKeys[i]));
    return [...told, ...kept].sort((a, b) => a.ms - b.ms);
  }

  // The index of the first item of `list` at or after which `isAfter` holds, `list` ordered so
  // that it holds from some index on (list.length when it holds for none).
  function firstWhere(list, isAfter) {
    let low = 0;
    let high = list.length;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (isAfter(list[middle])) high = middle;
      else low = middle + 1;
    }
    return low;
  }

  // The chapters known of the running demonstration, as the program tells them, with its passes
  // and steps kept as they come, so that a chapter more costs the same however many are known.
  // tell(list, append): a whole list merges with what was known (mergeChapters); an appended one
  // follows what was told before, and a chapter of it that is known already stays where it is.
  // read(from, latest): the passes and regulation steps of the demonstration that started at
  // `from`, { passes: [{ n, start, end }], steps: [{ ms, caption }] }, as arrays kept from one
  // call to the next (read only): each pass ends where the next begins, the last where an 'end'
  // chapter says or, until one does, at `latest`, the latest moment known; chapters before
  // `from` belong to an earlier demonstration and are left out. times(): the passes' start and
  // the steps' times, as plain numbers. endAfter(ms): whether the end of a pass after `ms` is
  // known (after a read).
  function chapterBook() {
    let chapters = []; // in time order
    let own = null; // of the demonstration from `own.from`: { from, passes, steps, ends }

    // Adds `chapter` after those of its time, unless it is known already (null): true when it
    // is the latest, false when the passes must be made again.
    function add(chapter) {
      const last = chapters[chapters.length - 1];
      if (!last || chapter.ms > last.ms) {
        chapters.push(chapter);
        return true;
      }
      const at = firstWhere(chapters, (c) => c.ms >= chapter.ms);
      const behind = firstWhere(chapters, (c) => c.ms > chapter.ms);
      for (let i = at; i < behind; ++i) {
        const known = chapters[i];
        if (known.kind === chapter.kind && known.pass === chapter.pass &&
          known.caption === chapter.caption) return null;
      }
      chapters.splice(behind, 0, chapter);
      return behind === chapters.length - 1;
    }

    // Keeps `chapter`, the latest known, in the passes, steps and ends of the demonstration.
    function follow(chapter) {
      if (chapter.ms < own.from) return;
      if (chapter.kind === 'pass') {
        const previous = own.passes[own.passes.length - 1];
        if (previous) previous.end = chapter.ms;
        own.passes.push({ n: chapter.pass, start: chapter.ms, end: chapter.ms });
        own.passStarts.push(chapter.ms);
      } else if (chapter.kind === 'step') {
        own.steps.push({ ms: chapter.ms, caption: chapter.caption });
        own.stepTimes.push(chapter.ms);
      } else {
        own.ends.push(chapter.ms);
      }
    }

    function build(from) {
      own = { from, passes: [], steps: [], ends: [], passStarts: [], stepTimes: [] };
      for (const chapter of chapters) follow(chapter);
    }

    return {
      tell(told, append = false) {
        const list = oneByOne(told);
        if (!append) {
          chapters = mergeChapters(chapters, list);
          own = null;
          return;
        }
        for (const chapter of list) {
          const added = add(chapter);
          if (added === false) own = null;
          else if (added && own) follow(chapter);
        }
      },
      read(from, latest) {
        if (!own || own.from !== from) build(from);
        const { passes, steps, ends } = own;
        const lastPass = passes[passes.length - 1];
        if (lastPass) {
          const last = Math.max(latest, chapters[chapters.length - 1].ms);
          const end = ends[firstWhere(ends, (ms) => ms > lastPass.start)];
          lastPass.end = end ?? last;
        }
        return { passes, steps };
      },
      // The times of the passes' starts and of the steps of the demonstration last read.
      times: () => own ?? { passStarts: [], stepTimes: [] },
      endAfter: (ms) => own !== null && own.ends[own.ends.length - 1] > ms,
      chapters: () => chapters,
    };
  }

  // The pixel columns that ticks at `times` (program times in order) take on a bar over `span`,
  // `size` pixels wide from column `offset` of a canvas: of a tick `width` pixels wide centred
  // at its time's place, the first column. Each column once, in order (`columns`), with the
  // index of the last time in it (`last`): at most one a pixel, so that the cost follows the
  // bar's size, not the number of times.
  function columnsOf(times, span, { size, offset = 0 }, width) {
    const length = span.to - span.from;
    const shift = offset - width / 2;
    const columnOf = (ms) => Math.round(placeOf(span, ms) * size + shift) + 0; // never -0
    const columns = [];
    const last = [];
    let i = 0;
    while (i < times.length) {
      const column = columnOf(times[i]);
      // The next column begins where the place rounds up to it; the search is on plain times,
      // and the columns of the times beside the one found settle where rounding differs.
      const nextPlace = (column + 0.5 - shift) / size;
      let next = times.length;
      if (nextPlace <= 1) {
        const from = span.from + nextPlace * length;
        next = Math.max(i + 1, firstWhere(times, (ms) => ms >= from));
        while (next > i + 1 && columnOf(times[next - 1]) > column) --next;
        while (next < times.length && columnOf(times[next]) <= column) ++next;
      }
      columns.push(column);
      last.push(next - 1);
      i = next;
    }
    return { columns, last };
  }

  // The seek bar over the passes of a demonstration, [{ n, start, end }] in program time: it
  // spans from the first pass's start to the last one's end. Null without a pass.
  function spanOf(passes) {
    if (!passes || passes.length === 0) return null;
    const from = passes[0].start;
    const to = Math.max(from + 1, passes[passes.length - 1].end);
    return { from, to };
  }

  // Where program time `ms` is on the bar, 0 to 1.
  function placeOf(span, ms) {
    return Math.min(1, Math.max(0, (ms - span.from) / (span.to - span.from)));
  }

  // The program time at `place` (0 to 1) along the bar, a whole millisecond inside the span; the
  // span's end is the last millisecond of the last pass, not the start of the next.
  function timeAt(span, place) {
    const ms = span.from + Math.round(Math.min(1, Math.max(0, place)) * (span.to - span.from));
    return Math.min(ms, span.to - 1);
  }

  // The mark of the bar nearest to `ms` when it is within `reach` ms, else null; a tap near a
  // mark goes to the mark.
  function markNear(marks, ms, reach) {
    let nearest = null;
    for (const mark of marks) {
      const distance = Math.abs(mark.ms - ms);
      if (distance <= reach && (nearest === null || distance < Math.abs(nearest.ms - ms))) {
        nearest = mark;
      }
    }
    return nearest;
  }

  // Program time as a lecturer reads it: seconds with one decimal, minutes from a minute on
  // ("3.2", "1:05.0").
  function clockText(ms) {
    const tenths = Math.floor(Math.max(0, ms) / 100);
    const seconds = (tenths % 600) / 10;
    const minutes = Math.floor(tenths / 600);
    if (minutes === 0) return seconds.toFixed(1);
    return `${minutes}:${seconds.toFixed(1).padStart(4, '0')}`;
  }

  const api = {
    qOf, compareOf, momentOf, momentAddress, demonstrationKeys, oneByOne, mergeChapters,
    chapterBook, spanOf, placeOf, timeAt, columnsOf, firstWhere, markNear, clockText, SLOWEST,
    FASTEST, LATEST_MS,
  };
  if (typeof module === 'object' && module.exports) module.exports = api;
  else root.canalMoment = api;
})(this);
