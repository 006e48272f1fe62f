// Going back on the page: the seek bar under the picture, Step back, Link to this moment and
// Another Q. It asks the program's timeline for each move by a request and draws what the
// program says about where the run stands (position()) and about the chapters of the running
// demonstration, its passes and regulation steps (chapters()). Must run after moment.js and
// before page.js, which creates it.
var canalSeek = (function () {
  'use strict';

  const {
    qOf, momentAddress, passesOf, mergeChapters, spanOf, placeOf, timeAt, markNear, clockText,
  } = canalMoment;

  // Requests to the program's timeline, by name (platform/host/web_host.cpp).
  const BACK = 'back';
  const HOME = 'home';
  const PREVIOUS_STEP = 'chapter:previous';
  const NEXT_STEP = 'chapter:next';
  const CHAPTERS = 'chapters'; // the chapters of the running pass played out to its end
  const seekRequest = (ms) => `seek:${ms}`;
  // A tap this close to a mark, in CSS pixels, goes to the mark.
  const MARK_REACH_PX = 12;
  // A press that moves less than this, in CSS pixels, is a tap, not a drag.
  const TAP_SLOP_PX = 6;
  // How far the slider's arrow keys move, in program time.
  const ARROW_MS = 1000;

  // `page` gives: request(name), startDemonstration(q), startedQ() (the Q of the demonstration
  // the page started the run with, or null), say(name, argument), text(), language(),
  // ownLanguage, speed() and focusProgram().
  function create(page) {
    const byId = (id) => document.getElementById(id);
    const section = byId('seek');
    const track = byId('seek-track');
    const head = byId('seek-head');
    const played = byId('seek-played');
    const linkButton = byId('link');
    const linkField = byId('link-field');

    const view = {
      running: false,
      // Where the run stands, as the program last told: { ms, paused, pass, passStart,
      // demonstrationStart, q }, program times in ms, -1 and '' where there is none.
      where: null,
      chapters: [], // the running demonstration's pass, step and end chapters, as told
      passes: [], // [{ n, start, end }] made of the chapters
      steps: [], // [{ ms, caption }]
      span: null, // the bar's span over the passes, or null
      firstDemonstration: null, // the start of the run's first demonstration, once there is one
      lookedAhead: null, // the pass whose end was last asked for, as `${start}`
      drag: null, // { x, moved } while a pointer is down on the bar
      asked: null, // the time a seek was last asked for, until the program has answered
      wanted: null, // a time to seek to once the program has answered the last seek
    };

    const inDemonstration = () => Boolean(view.where && view.where.demonstrationStart >= 0);

    // The Q of the running demonstration: as the program tells it, else the page's own when the
    // run's first demonstration is the one the page started.
    function runningQ() {
      const where = view.where;
      if (!inDemonstration()) return null;
      if (where.q) return where.q;
      const own = page.startedQ();
      return own !== null && where.demonstrationStart === view.firstDemonstration ? own : null;
    }

    // The passes and steps of the running demonstration, from its chapters.
    function readChapters() {
      const { ms, demonstrationStart } = view.where;
      Object.assign(view, passesOf(view.chapters, demonstrationStart, ms));
      view.span = spanOf(view.passes);
    }

    // While paused in a pass whose end is not known, asks the program once for its chapters
    // played out to the end.
    function lookAhead() {
      const where = view.where;
      if (!where.paused || where.passStart < 0) return;
      if (view.chapters.some((c) => c.kind === 'end' && c.ms > where.passStart)) return;
      const pass = String(where.passStart);
      if (view.lookedAhead === pass) return;
      view.lookedAhead = pass;
      page.request(CHAPTERS);
    }

    // --- drawing -------------------------------------------------------------------------

    function percent(place) {
      return `${(place * 100).toFixed(3)}%`;
    }

    function drawPasses() {
      const holder = byId('seek-passes');
      holder.replaceChildren(...view.passes.map((pass) => {
        const part = document.createElement('div');
        part.className = 'pass';
        part.style.left = percent(placeOf(view.span, pass.start));
        part.style.width = percent(placeOf(view.span, pass.end) - placeOf(view.span, pass.start));
        part.title = page.text().passMark(pass.n);
        return part;
      }));
    }

    function drawMarks() {
      const marks = [
        ...view.passes.map((pass) => ({ ms: pass.start, kind: 'pass-start', title: '' })),
        ...view.steps.map((step) => ({ ms: step.ms, kind: 'step', title: step.caption })),
      ];
      byId('seek-marks').replaceChildren(...marks.map((mark) => {
        const tick = document.createElement('div');
        tick.className = `mark ${mark.kind}`;
        tick.dataset.ms = String(mark.ms);
        tick.style.left = percent(placeOf(view.span, mark.ms));
        if (mark.title) tick.title = mark.title;
        return tick;
      }));
    }

    function drawHead() {
      const where = view.where;
      const place = placeOf(view.span, where.ms);
      head.style.left = percent(place);
      played.style.width = percent(place);
      const pass = view.passes.find((p) => where.ms >= p.start && where.ms < p.end) ??
        view.passes[view.passes.length - 1];
      const at = page.text().seekAt(clockText(where.ms - where.demonstrationStart), pass.n,
        view.passes.length > 1 ? view.passes.length : 0);
      byId('seek-time').textContent = at;
      track.setAttribute('aria-valuemin', String(view.span.from));
      track.setAttribute('aria-valuemax', String(view.span.to));
      track.setAttribute('aria-valuetext', at);
    }

    // Redraws the bar; the passes and marks only when `all`.
    function draw(all) {
      if (view.where) track.setAttribute('aria-valuenow', String(view.where.ms));
      const shown = inDemonstration() && view.span !== null;
      section.hidden = !shown;
      if (!shown) return;
      if (all) {
        drawPasses();
        drawMarks();
      }
      drawHead();
    }

    function showButtons() {
      const moment = view.running && Boolean(view.where && view.where.paused);
      byId('step-back').disabled = !moment;
      linkButton.disabled = !(moment && runningQ() !== null);
    }

    // --- seeking -------------------------------------------------------------------------

    // Asks for program time `ms`; while one seek is on its way, only the latest wish waits.
    function seekTo(ms) {
      if (view.asked !== null) {
        view.wanted = ms;
        return;
      }
      view.asked = ms;
      page.request(seekRequest(ms));
    }

    function timeAtPointer(event) {
      const box = track.getBoundingClientRect();
      return timeAt(view.span, (event.clientX - box.left) / Math.max(1, box.width));
    }

    function onPointerDown(event) {
      if (!view.span || event.button > 0) return;
      event.preventDefault();
      track.setPointerCapture(event.pointerId);
      view.drag = { x: event.clientX, moved: false };
    }

    function onPointerMove(event) {
      if (!view.drag) return;
      if (Math.abs(event.clientX - view.drag.x) >= TAP_SLOP_PX) view.drag.moved = true;
      if (view.drag.moved) seekTo(timeAtPointer(event));
    }

    // A tap goes to the nearest mark within reach, or to the moment under it; a drag has gone
    // along the bar already and ends where it was let go.
    function onPointerUp(event) {
      if (!view.drag) return;
      const { moved } = view.drag;
      view.drag = null;
      let ms = timeAtPointer(event);
      if (!moved) {
        const box = track.getBoundingClientRect();
        const reach = (MARK_REACH_PX / Math.max(1, box.width)) * (view.span.to - view.span.from);
        const marks = [...view.passes.map((p) => ({ ms: p.start })), ...view.steps];
        ms = markNear(marks, ms, reach)?.ms ?? ms;
      }
      seekTo(ms);
      track.focus({ preventScroll: true });
    }

    // The bar's own keys, as a slider's: arrows a second, Page Up and Down a regulation step,
    // Home the start of the pass, End the end of the bar.
    function onKeyDown(event) {
      if (!view.where || event.altKey || event.ctrlKey || event.metaKey) return;
      const now = view.where.ms;
      const actions = {
        ArrowLeft: () => seekTo(Math.max(view.span.from, now - ARROW_MS)),
        ArrowDown: () => seekTo(Math.max(view.span.from, now - ARROW_MS)),
        ArrowRight: () => seekTo(Math.min(view.span.to - 1, now + ARROW_MS)),
        ArrowUp: () => seekTo(Math.min(view.span.to - 1, now + ARROW_MS)),
        PageUp: () => page.request(PREVIOUS_STEP),
        PageDown: () => page.request(NEXT_STEP),
        Home: () => page.request(HOME),
        End: () => seekTo(view.span.to - 1),
      };
      const action = actions[event.key];
      if (!action) return;
      event.preventDefault();
      action();
    }

    // --- the link and another Q ------------------------------------------------------------

    function linkToMoment() {
      const q = runningQ();
      if (q === null) {
        page.say('linkNone');
        return;
      }
      const address = momentAddress(location.href, {
        q, t: view.where.ms - view.where.demonstrationStart, speed: page.speed(),
        lang: page.language(), ownLanguage: page.ownLanguage,
      });
      linkField.value = address;
      const byHand = () => {
        linkField.hidden = false;
        linkField.focus({ preventScroll: true });
        linkField.select();
        page.say('linkByHand');
      };
      if (!navigator.clipboard || !navigator.clipboard.writeText) {
        byHand();
        return;
      }
      navigator.clipboard.writeText(address).then(() => {
        linkField.hidden = true;
        page.say('linkCopied');
      }, byHand);
    }

    function onAnotherQ(event) {
      event.preventDefault();
      const field = byId('another-q-value');
      const q = qOf(field.value);
      if (q === null) {
        page.say('badQ', field.value.trim());
        field.focus();
        return;
      }
      field.value = '';
      page.startDemonstration(q);
    }

    // --- wiring ----------------------------------------------------------------------------

    track.addEventListener('pointerdown', onPointerDown);
    track.addEventListener('pointermove', onPointerMove);
    track.addEventListener('pointerup', onPointerUp);
    track.addEventListener('pointercancel', () => { view.drag = null; });
    track.addEventListener('keydown', onKeyDown);
    byId('step-back').addEventListener('click', (event) => {
      page.request(BACK);
      if (event.detail > 0) page.focusProgram();
    });
    linkButton.addEventListener('click', linkToMoment);
    byId('another-q').addEventListener('submit', onAnotherQ);

    return {
      // Where the run stands, as the program tells it after every picture, pause and move:
      // program time `ms`, the running pass (0 for none) and the starts of it and of its
      // demonstration (-1 for none), and the demonstration's Q as text ('' when not told).
      position(ms, paused, pass, passStart, demonstrationStart, q = '') {
        const before = view.where;
        view.where = { ms, paused, pass, passStart, demonstrationStart, q };
        if (demonstrationStart >= 0 && view.firstDemonstration === null) {
          view.firstDemonstration = demonstrationStart;
        }
        const span = view.span;
        if (inDemonstration()) readChapters();
        else view.span = null;
        const moved = !before || !span || !view.span || span.to !== view.span.to ||
          before.demonstrationStart !== demonstrationStart;
        view.asked = null;
        draw(moved);
        showButtons();
        if (inDemonstration()) lookAhead();
        if (view.wanted !== null) {
          const wanted = view.wanted;
          view.wanted = null;
          if (wanted !== ms) seekTo(wanted);
        }
      },
      // The chapters of the running demonstration: [{ ms, kind ('pass', 'step' or 'end'), pass,
      // caption }], all of them so far, or played out to the running pass's end.
      chapters(list) {
        view.chapters = mergeChapters(view.chapters, list);
        if (inDemonstration()) readChapters();
        draw(true);
      },
      // Whether a run is on and paused.
      indicate(running, paused) {
        view.running = running;
        if (!paused) linkField.hidden = true;
        showButtons();
      },
      // The run has ended: the next one starts with no position and no chapters.
      ended() {
        Object.assign(view, { running: false, where: null, chapters: [], passes: [], steps: [],
          span: null, firstDemonstration: null, lookedAhead: null, asked: null, wanted: null });
        linkField.hidden = true;
        draw(true);
        showButtons();
      },
      // The texts of the page's language (the rest come with data-text in index.html).
      applyTexts: () => draw(true),
    };
  }

  return { create };
})();
