// Going back on the page: the seek bar under the picture, Step back, Link to this moment and
// Another Q. It asks the program's timeline for each move by a request and draws what the
// program says about where the run stands (position()) and about the chapters of the running
// demonstration, its passes and regulation steps (chapters()). Must run after moment.js and
// before page.js, which creates it.
var canalSeek = (function () {
  'use strict';

  const {
    qOf, momentAddress, chapterBook, spanOf, placeOf, timeAt, columnsOf, firstWhere, markNear,
    clockText,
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
  // The bar's colours (as web/canal.css draws the rest of it): the passes side by side, each
  // begun by a border, and a tick at every pass start and step; the borders and ticks are 2 CSS
  // pixels wide.
  const PASS_COLOURS = ['#333', '#444'];
  const PASS_BORDER = '#000';
  const PASS_TICK = '#fff';
  const STEP_TICK = '#55ffff';
  const LINE_PX = 2;
  // The canvases reach this far beyond the bar's ends (web/canal.css), for the ticks at its ends
  // and the border of the pass after the last.
  const OVERHANG = 2;

  // `page` gives: request(name), startDemonstration(q), startedQ() (the Q of the demonstration
  // the page started the run with, or null), say(name, argument), text(), language(),
  // ownLanguage, speed(), focusProgram() and compared() (the Q of a comparison, or null).
  function create(page) {
    const byId = (id) => document.getElementById(id);
    const section = byId('seek');
    const track = byId('seek-track');
    const head = byId('seek-head');
    const played = byId('seek-played');
    const linkButton = byId('link');
    const linkField = byId('link-field');
    const row = byId('seek-row');
    const passesCanvas = byId('seek-passes');
    const marksCanvas = byId('seek-marks');
    const timeText = document.createTextNode('');
    byId('seek-time').replaceChildren(timeText);

    const view = {
      running: false,
      // Where the run stands, as the program last told: { ms, paused, pass, passStart,
      // demonstrationStart, q }, program times in ms, -1 and '' where there is none.
      where: null,
      book: chapterBook(), // the running demonstration's pass, step and end chapters, as told
      passes: [], // [{ n, start, end }] made of the chapters
      steps: [], // [{ ms, caption }]
      width: 0, // the bar's width in CSS pixels, as last laid out
      drawn: '', // what the canvases show: the columns of its passes and marks, as text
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
      Object.assign(view, view.book.read(demonstrationStart, ms));
      view.span = spanOf(view.passes);
    }

    // While paused in a pass whose end is not known, asks the program once for its chapters
    // played out to the end.
    function lookAhead() {
      const where = view.where;
      if (!where.paused || where.passStart < 0) return;
      if (view.book.endAfter(where.passStart)) return;
      const pass = String(where.passStart);
      if (view.lookedAhead === pass) return;
      view.lookedAhead = pass;
      page.request(CHAPTERS);
    }

    // --- drawing -------------------------------------------------------------------------

    // Sets an attribute only when its value changes: a write of the same value still has the
    // browser match the page's style against the element again.
    function setAttribute(element, name, value) {
      if (element.getAttribute(name) !== value) element.setAttribute(name, value);
    }

    // The canvas's pixels for its box, `scale` device pixels a CSS pixel; true when they were
    // cleared by it.
    function fitCanvas(canvas, scale) {
      const width = Math.max(1, Math.round((view.width + 2 * OVERHANG) * scale));
      const height = Math.max(1, Math.round(canvas.clientHeight * scale));
      if (canvas.width === width && canvas.height === height) return false;
      canvas.width = width;
      canvas.height = height;
      return true;
    }

    // The passes and marks as pixel columns of the canvases, `scale` device pixels a CSS pixel.
    function columns(scale) {
      const bar = { size: view.width * scale, offset: OVERHANG * scale };
      const { passStarts, stepTimes } = view.book.times();
      const ticks = (times) => columnsOf(times, view.span, bar, LINE_PX * scale).columns;
      return {
        bands: columnsOf(passStarts, view.span, bar, 0),
        end: Math.round(placeOf(view.span, view.passes[view.passes.length - 1].end) * bar.size +
          bar.offset),
        passTicks: ticks(passStarts),
        stepTicks: ticks(stepTimes),
      };
    }

    // The canvas cleared, and a function that fills a column range with a colour.
    function painter(canvas) {
      const context = canvas.getContext('2d');
      context.clearRect(0, 0, canvas.width, canvas.height);
      return (colour, column, width) => {
        context.fillStyle = colour;
        context.fillRect(column, 0, width, canvas.height);
      };
    }

    // Each pass a band from its start's column to the next one's, in turn (where passes are
    // closer than a pixel, the last of them colours it), and its border over the band before;
    // over them, on the other canvas, a tick at every pass start and one at every step.
    function drawColumns({ bands, end, passTicks, stepTicks }, scale) {
      const line = Math.max(1, Math.round(LINE_PX * scale));
      const band = painter(passesCanvas);
      const { columns: starts, last } = bands;
      starts.forEach((column, i) => {
        const to = i + 1 < starts.length ? starts[i + 1] : end + line;
        band(PASS_COLOURS[last[i] % 2], column, to - column);
      });
      for (const column of starts) band(PASS_BORDER, column, line);
      const tick = painter(marksCanvas);
      for (const column of passTicks) tick(PASS_TICK, column, line);
      for (const column of stepTicks) tick(STEP_TICK, column, line);
    }

    // Draws the passes and marks again when a pixel of them moves: the span grows with every
    // picture of the last pass, but its marks move a pixel only now and then.
    function drawBar() {
      if (view.width === 0) view.width = track.getBoundingClientRect().width; // just shown
      const scale = window.devicePixelRatio || 1;
      const cleared = [passesCanvas, marksCanvas].map((canvas) => fitCanvas(canvas, scale));
      const wanted = columns(scale);
      const drawn = [wanted.end, wanted.bands.columns, wanted.bands.last, wanted.passTicks,
        wanted.stepTicks].join(';');
      if (!cleared.includes(true) && drawn === view.drawn) return;
      view.drawn = drawn;
      drawColumns(wanted, scale);
    }

    // The head and the part played move by transforms, on device pixels, and the time is one
    // text node whose characters change: a picture costs the page no style matching and no
    // layout beyond the time's row (web/canal.css).
    function drawHead() {
      const where = view.where;
      const scale = window.devicePixelRatio || 1;
      const x = Math.round(placeOf(view.span, where.ms) * view.width * scale) / scale;
      head.style.transform = `translateX(${x}px)`;
      played.style.transform = `scaleX(${view.width > 0 ? x / view.width : 0})`;
      const pass = passAt(where.ms);
      const at = page.text().seekAt(clockText(where.ms - where.demonstrationStart), pass.n,
        view.passes.length > 1 ? view.passes.length : 0);
      if (timeText.data !== at) timeText.data = at;
      setAttribute(track, 'aria-valuemin', String(view.span.from));
      setAttribute(track, 'aria-valuemax', String(view.span.to));
      setAttribute(track, 'aria-valuetext', at);
    }

    // The pass that program time `ms` falls in, the last one after them all.
    function passAt(ms) {
      const after = firstWhere(view.passes, (pass) => pass.end > ms);
      return view.passes[Math.min(after, view.passes.length - 1)];
    }

    // Redraws the bar; the passes and marks only when `all`.
    function draw(all) {
      if (view.where) setAttribute(track, 'aria-valuenow', String(view.where.ms));
      const shown = inDemonstration() && view.span !== null;
      if (section.hidden === shown) section.hidden = !shown;
      if (!shown) return;
      if (all) drawBar();
      drawHead();
    }

    function showButtons() {
      const moment = view.running && Boolean(view.where && view.where.paused);
      const enable = (button, enabled) => {
        if (button.disabled === enabled) button.disabled = !enabled;
      };
      enable(byId('step-back'), moment);
      enable(linkButton, moment && runningQ() !== null);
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

    // The marks on either side of `ms`, pass starts first, each kind in time order.
    function marksAround(ms) {
      const around = (list, at) => {
        const after = firstWhere(list, (item) => at(item) >= ms);
        return list.slice(Math.max(0, after - 1), after + 1).map((item) => ({ ms: at(item) }));
      };
      return [...around(view.passes, (pass) => pass.start), ...around(view.steps, (s) => s.ms)];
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
        ms = markNear(marksAround(ms), ms, reach)?.ms ?? ms;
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

    // Shows or hides the field of a link to copy by hand; its row holds only the time, one line
    // high, while it is hidden (web/canal.css).
    function showLinkField(shown) {
      if (linkField.hidden !== shown) return;
      linkField.hidden = !shown;
      row.classList.toggle('linking', shown);
    }

    function linkToMoment() {
      const q = runningQ();
      if (q === null) {
        page.say('linkNone');
        return;
      }
      const compare = page.compared();
      const address = momentAddress(location.href, {
        q: compare ? null : q, compare, t: view.where.ms - view.where.demonstrationStart,
        speed: page.speed(),
        lang: page.language(), ownLanguage: page.ownLanguage,
      });
      linkField.value = address;
      const byHand = () => {
        showLinkField(true);
        linkField.focus({ preventScroll: true });
        linkField.select();
        page.say('linkByHand');
      };
      if (!navigator.clipboard || !navigator.clipboard.writeText) {
        byHand();
        return;
      }
      navigator.clipboard.writeText(address).then(() => {
        showLinkField(false);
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

    // The canvases' pixels follow the bar's width (it changes with the window).
    const measure = (entries) => {
      view.width = entries ? entries[0].contentRect.width : track.getBoundingClientRect().width;
      if (!section.hidden) draw(true);
    };
    if (window.ResizeObserver) new ResizeObserver(measure).observe(track);
    else window.addEventListener('resize', () => measure(null));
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
      // caption }] (and repeats of them: chapterBook), all of them so far, or played out to the
      // running pass's end; with `append`, those that follow the ones told before.
      chapters(list, append = false) {
        view.book.tell(list, append);
        if (inDemonstration()) readChapters();
        draw(true);
      },
      // Whether a run is on and paused.
      indicate(running, paused) {
        view.running = running;
        if (!paused) showLinkField(false);
        showButtons();
      },
      // The run has ended: the next one starts with no position and no chapters.
      ended() {
        Object.assign(view, { running: false, where: null, book: chapterBook(), passes: [],
          steps: [], span: null, firstDemonstration: null, lookedAhead: null, asked: null,
          wanted: null });
        showLinkField(false);
        draw(true);
        showButtons();
      },
      // The texts of the page's language (the rest come with data-text in index.html).
      applyTexts: () => draw(true),
      // What the bar knows and shows: where the run stands, the chapters as told, the passes
      // and steps made of them and the span (for the page's tests).
      shown: () => ({ where: view.where, chapters: view.book.chapters(), passes: view.passes,
        steps: view.steps, span: view.span }),
    };
  }

  return { create };
})();
