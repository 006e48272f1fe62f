// Going back on the page: the seek bar under the picture, Step back, Link to this moment and
// Another Q. It asks the program's timeline for each move by a request and draws what the
// program says about where the run stands (position()). Must run after moment.js and before
// page.js, which creates it.
var canalSeek = (function () {
  'use strict';

  const { qOf, momentAddress, spanOf, placeOf, timeAt, markNear, clockText } = canalMoment;

  // Requests to the program's timeline, by name (platform/host/web_host.cpp).
  const BACK = 'back';
  const HOME = 'home';
  const PREVIOUS_STEP = 'chapter:previous';
  const NEXT_STEP = 'chapter:next';
  const seekRequest = (ms) => `seek:${ms}`;
  // A tap this close to a mark, in CSS pixels, goes to the mark.
  const MARK_REACH_PX = 12;
  // A press that moves less than this, in CSS pixels, is a tap, not a drag.
  const TAP_SLOP_PX = 6;
  // How far the slider's arrow keys move, in program time.
  const ARROW_MS = 1000;

  // `page` gives: request(name), startDemonstration(q), say(name, argument), text(),
  // language(), ownLanguage, speed() and focusProgram().
  function create(page) {
    const byId = (id) => document.getElementById(id);
    const section = byId('seek');
    const track = byId('seek-track');
    const head = byId('seek-head');
    const played = byId('seek-played');
    const linkButton = byId('link');
    const linkField = byId('link-field');

    const view = {
      paused: false,
      running: false,
      where: null, // the last position the program told, or null
      span: null, // the bar's span over the passes of `where`, or null
      drag: null, // { x, moved } while a pointer is down on the bar
      asked: null, // the time a seek was last asked for, until the program has answered
      wanted: null, // a time to seek to once the program has answered the last seek
    };

    // --- drawing -------------------------------------------------------------------------

    function percent(place) {
      return `${(place * 100).toFixed(3)}%`;
    }

    function drawPasses(passes) {
      const holder = byId('seek-passes');
      holder.replaceChildren(...passes.map((pass) => {
        const part = document.createElement('div');
        part.className = 'pass';
        part.style.left = percent(placeOf(view.span, pass.start));
        part.style.width = percent(placeOf(view.span, pass.end) - placeOf(view.span, pass.start));
        part.title = page.text().passMark(pass.n);
        return part;
      }));
    }

    function drawMarks(passes, steps) {
      const marks = [
        ...passes.map((pass) => ({ ms: pass.start, kind: 'pass-start' })),
        ...steps.map((step) => ({ ms: step.ms, kind: 'step' })),
      ];
      byId('seek-marks').replaceChildren(...marks.map((mark) => {
        const tick = document.createElement('div');
        tick.className = `mark ${mark.kind}`;
        tick.style.left = percent(placeOf(view.span, mark.ms));
        return tick;
      }));
    }

    function drawHead() {
      const where = view.where;
      if (!where || !view.span) return;
      const place = placeOf(view.span, where.ms);
      head.style.left = percent(place);
      played.style.width = percent(place);
      const pass = where.passes.find((p) => where.ms >= p.start && where.ms < p.end) ??
        where.passes[where.passes.length - 1];
      const t = page.text();
      const at = t.seekAt(clockText(where.ms - where.demonstration.start), pass.n,
        where.passes.length > 1 ? where.passes.length : 0);
      byId('seek-time').textContent = at;
      track.setAttribute('aria-valuemin', String(view.span.from));
      track.setAttribute('aria-valuemax', String(view.span.to));
      track.setAttribute('aria-valuenow', String(where.ms));
      track.setAttribute('aria-valuetext', at);
    }

    function draw() {
      const where = view.where;
      const shown = Boolean(where && where.demonstration && view.span);
      section.hidden = !shown;
      if (!shown) return;
      drawPasses(where.passes);
      drawMarks(where.passes, where.steps);
      drawHead();
    }

    function showButtons() {
      const moment = view.running && view.paused;
      byId('step-back').disabled = !moment;
      linkButton.disabled = !(moment && view.where && view.where.demonstration);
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
        const marks = [...view.where.passes.map((p) => ({ ms: p.start })), ...view.where.steps];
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
      const where = view.where;
      if (!where || !where.demonstration) {
        page.say('linkNone');
        return;
      }
      const address = momentAddress(location.href, {
        q: where.demonstration.q, t: where.ms - where.demonstration.start, speed: page.speed(),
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
      // Where the run stands, as the program tells it: { ms, demonstration: { q, start } or
      // null, passes: [{ n, start, end }], steps: [{ ms, caption }] }, or null once it has ended.
      position(where) {
        view.where = where;
        view.span = where && where.demonstration ? spanOf(where.passes) : null;
        view.asked = null;
        draw();
        showButtons();
        if (view.wanted !== null) {
          const wanted = view.wanted;
          view.wanted = null;
          if (!where || wanted !== where.ms) seekTo(wanted);
        }
      },
      // Whether a run is on and paused.
      indicate(running, paused) {
        view.running = running;
        view.paused = paused;
        if (!paused) linkField.hidden = true;
        showButtons();
      },
      // The texts of the page's language (the rest come with data-text in index.html).
      applyTexts: draw,
    };
  }

  return { create };
})();
