// The comparison on the page (?compare=20,26,28): two or three demonstrations side by side, each
// the program's own run on a program of its own (one instance of the compiled module a run,
// each with its memory and its canvas), on one program clock. The runs get no keys; every
// control is one move of them all: the page asks each run for it, and where they land apart
// (the next frame of one is not the next frame of another) it takes them all to one moment by
// the rule of the move (a step on goes to the nearest of the landings, a step back to the
// latest), so that paused they stand at one program time. The first run leads: its passes are
// the seek bar's, and its position is the comparison's. Must run after layout.js and moment.js
// and before page.js, which creates it.
(function (root) {
  'use strict';

  const inNode = typeof module === 'object' && module.exports;
  const { pictureSize, screenView, SCREEN_WIDTH, SCREEN_HEIGHT } =
    inNode ? require('./layout.js') : root.canalLayout;
  const { demonstrationKeys, oneByOne } = inNode ? require('./moment.js') : root.canalMoment;

  // How the moment the runs meet at is taken from where each landed: the earliest for a move
  // on (no run passes a frame another shows), the latest for a move back, the first run's for
  // a move of its own (the start of its pass).
  const earliest = (times) => Math.min(...times);
  const latest = (times) => Math.max(...times);
  const lead = (times) => times[0];
  const MEETING = { step: earliest, 'chapter:next': earliest, back: latest,
    'chapter:previous': latest, pause: latest, home: lead, seek: lead };
  // Requests every run takes as they are, with nothing to meet on.
  const TOLD_TO_ALL = ['speed', 'language', 'end', 'chapters'];

  // The arrangements of `count` pictures, as [columns, rows]: side by side, two above one,
  // stacked.
  const ARRANGEMENTS = { 2: [[2, 1], [1, 2]], 3: [[3, 1], [2, 2], [1, 3]] };

  // The arrangement that gives each of `count` pictures the largest size in a room `width` x
  // `height` CSS pixels, each picture with a band `band` pixels high under it and `gap` pixels
  // between cells; `ratio` device pixels a CSS pixel, `least` as pictureSize takes it. With
  // `stacked` the pictures stand one under another at the room's width, however high that is.
  // Gives { columns, rows, size } (size as pictureSize gives it).
  function arrangement(count, { width, height, band, gap, ratio, least, stacked }) {
    const sizeIn = ([columns, rows]) => {
      const cellWidth = (width - gap * (columns - 1)) / columns;
      const cellHeight = stacked ? Infinity : (height - gap * (rows - 1)) / rows - band;
      return pictureSize(Math.max(1, cellWidth), Math.max(1, cellHeight), ratio, least);
    };
    const choices = stacked ? [[1, count]] : ARRANGEMENTS[count];
    let best = null;
    for (const [columns, rows] of choices) {
      const size = sizeIn([columns, rows]);
      if (!best || size.deviceWidth > best.size.deviceWidth) best = { columns, rows, size };
    }
    return best;
  }

  // `page` gives: module(run) (the options of the run's program instance, to which the
  // comparison adds its canalPage), text(), leadIndicated(paused, notice, scene),
  // leadPosition(...where), chapters(list, append), ended(status) and failed(message).
  // `qs` are the runs' Q as text, `startAt` the program time they open paused at (null: from
  // the start), `box` the element that holds the pictures.
  function create({ qs, startAt, box, page }) {
    const runs = qs.map((q, index) => makeRun(q, index));
    const moves = []; // requests waiting for the move before them to end
    let moving = false;
    let started = false; // the runs have been set going together
    let restarting = false; // the runs end to start again

    // One run: its canvas (the program's pixels, 640 x 480), the filtered copy shown where the
    // picture is not a whole factor, its caption, and the requests queued for it.
    function makeRun(q, index) {
      const panel = document.createElement('figure');
      panel.className = 'panel';
      const picture = document.createElement('div');
      picture.className = 'panel-picture';
      const canvas = document.createElement('canvas');
      canvas.width = SCREEN_WIDTH;
      canvas.height = SCREEN_HEIGHT;
      canvas.setAttribute('role', 'img');
      const view = document.createElement('canvas');
      view.setAttribute('aria-hidden', 'true');
      view.hidden = true;
      picture.append(canvas, view);
      const caption = document.createElement('figcaption');
      caption.className = 'panel-caption';
      const name = document.createElement('span');
      name.className = 'panel-q';
      const state = document.createElement('span');
      state.className = 'panel-state';
      const step = document.createElement('span');
      step.className = 'panel-step';
      caption.append(name, state, ' ', step);
      panel.append(picture, caption);
      box.append(panel);
      return {
        q, index, panel, picture, canvas, band: caption, name, state, step,
        screen: screenView(canvas, view),
        queue: [], // requests for the program, oldest first
        endWait: null, // ends the program's wait, while it waits
        taken: [], // answers due once the program has done what it took
        asked: [], // answers due once it has taken what is queued
        where: null, paused: false, caption: '', ended: false, status: 0,
        steps: new Map(), // the steps it told, by time, pass and caption (runs but the first)
        module: null,
      };
    }

    // --- each run's side of the program (platform/host/web_host.cpp) ----------------------

    function push(run, request) {
      return new Promise((answer) => {
        run.queue.push(request);
        run.asked.push(answer);
        if (run.endWait) run.endWait();
      });
    }

    // Resolves the answers of what the run has done: it waits again with nothing queued, so
    // that what it took has been handled and its position told.
    function settle(run) {
      const due = run.taken;
      run.taken = [];
      for (const answer of due) answer();
    }

    function canalPageOf(run) {
      return {
        hasScreen: () => true,
        show: (...part) => run.screen.show(...part),
        countChanged() {},
        takeInput() {
          if (run.queue.length === 0) return null;
          const request = run.queue.shift();
          run.taken.push(run.asked.shift());
          return [1, request];
        },
        waitForInput(ms) {
          if (run.queue.length > 0) return Promise.resolve();
          settle(run);
          return new Promise((resolve) => {
            const timer = ms >= 0 ? setTimeout(() => run.endWait(), ms) : null;
            run.endWait = () => {
              run.endWait = null;
              clearTimeout(timer);
              resolve();
            };
          });
        },
        indicate(paused, notice, caption, scheme, where, scene) {
          run.paused = paused;
          run.caption = caption;
          showCaption(run);
          if (run.index === 0) page.leadIndicated(paused, notice, scene);
        },
        runKeys: () => demonstrationKeys(run.q),
        // Without a moment asked for, every run opens paused at 0 and all are set going at
        // once, so that none starts later than another by the time its program took to load.
        runStartAt: () => (startAt ?? 0),
        refused: (message) => console.warn(`canal: the start keys were refused: ${message}`),
        position(ms, paused, pass, passStart, demonstrationStart, q) {
          run.where = { ms, paused, pass, passStart, demonstrationStart, q };
          if (run.index === 0 && !moving) page.leadPosition(ms, paused, pass, passStart,
            demonstrationStart, q);
        },
        chapters(list, append) {
          // The first run's passes and steps as told; the others' steps join them, so that a
          // step of any run is a mark of the bar. A whole list of the first run may stand for
          // another demonstration than what the bar knew, which it then forgets: the others'
          // steps are told again after it.
          if (run.index === 0) {
            page.chapters(list, append);
            if (!append) for (const other of runs.slice(1)) tellSteps(other.steps);
            return;
          }
          const steps = oneByOne(list).filter((chapter) => chapter.kind === 'step');
          for (const step of steps) run.steps.set(`${step.ms}:${step.pass}:${step.caption}`, step);
          tellSteps(steps);
        },
        ended(status) {
          run.ended = true;
          run.status = status;
          for (const answer of [...run.taken, ...run.asked]) answer();
          run.taken = [];
          run.asked = [];
          run.queue = [];
          if (runs.every((r) => r.ended) && !restarting) {
            page.ended(runs.find((r) => r.status !== 0)?.status ?? 0);
          }
        },
      };
    }

    function tellSteps(steps) {
      const list = [...steps.values()];
      if (list.length > 0) page.chapters(list, true);
    }

    function showCaption(run) {
      const t = page.text();
      // The program's caption names the class and Q; before it has one, the page does.
      const changed = [setText(run.name, run.caption ? '' : t.compareRun(run.index + 1, run.q)),
        setText(run.state, run.paused ? t.paused : ''), setText(run.step, run.caption)];
      if (changed.includes(true)) fitBand(run);
      const label = `${t.screen} ${run.index + 1}: Q = ${run.q}` +
        (run.caption ? `. ${run.caption}` : '');
      if (run.canvas.getAttribute('aria-label') !== label) {
        run.canvas.setAttribute('aria-label', label);
      }
    }

    // Writes `value` into `element`; true when it changed.
    function setText(element, value) {
      if (element.textContent === value) return false;
      element.textContent = value;
      return true;
    }

    // The smallest font a band's caption is written in to fit it; below it the caption is cut.
    const SMALLEST_BAND_FONT = 10;

    // Fits the run's caption into its band, at the band's font or smaller.
    function fitBand(run) {
      const { band } = run;
      band.style.fontSize = '';
      let font = parseFloat(getComputedStyle(band).fontSize);
      while (band.scrollHeight > band.clientHeight && font > SMALLEST_BAND_FONT) {
        font -= 1;
        band.style.fontSize = `${font}px`;
      }
    }

    // --- moves of all the runs ------------------------------------------------------------

    const live = () => runs.filter((run) => !run.ended);

    // Asks each run of `targets` for `request`; resolves when each has done it.
    const askAll = (targets, request) => Promise.all(targets.map((run) => push(run, request)));

    // Takes every run to program time `ms`, where it is not there already.
    async function meetAt(ms) {
      const apart = live().filter((run) => run.where && run.where.ms !== ms);
      if (apart.length > 0) await askAll(apart, `seek:${ms}`);
    }

    async function perform(request) {
      const name = request.split(':')[0];
      const runsNow = live();
      if (runsNow.length === 0) return;
      // Pause and go on are one request: each run that is not as the first run will be is told
      // it; going on, they meet nowhere.
      const pausing = !runsNow[0].paused;
      const targets = name === 'pause' ? runsNow.filter((run) => run.paused !== pausing)
        : runsNow;
      await askAll(targets, request);
      if (name === 'pause' && !pausing) return;
      const meeting = MEETING[name === 'chapter' ? request : name];
      const times = live().filter((run) => run.where).map((run) => run.where.ms);
      if (meeting && times.length > 0) await meetAt(meeting(times));
    }

    // Moves one at a time, in the order asked; of seeks waiting, only the latest is made.
    async function nextMove() {
      moving = true;
      while (moves.length > 0) {
        const request = moves.shift();
        if (request.startsWith('seek:') && moves.some((m) => m.startsWith('seek:'))) continue;
        await perform(request);
      }
      moving = false;
      const leader = runs[0];
      if (leader.where) {
        const { ms, paused, pass, passStart, demonstrationStart, q } = leader.where;
        page.leadPosition(ms, paused, pass, passStart, demonstrationStart, q);
      }
    }

    function request(name) {
      if (TOLD_TO_ALL.includes(name.split(':')[0])) {
        for (const run of live()) push(run, name); // before the runs start, too
        return;
      }
      if (!started) return;
      moves.push(name);
      if (!moving) nextMove();
    }

    // --- the runs' programs ---------------------------------------------------------------

    // Starts every run's program; once each stands paused where it opens, a run asked from its
    // start is set going, all at once.
    function start(createProgram) {
      for (const run of runs) {
        run.module = { ...page.module(run), canalPage: canalPageOf(run) };
        createProgram(run.module).catch(() => {});
      }
      Promise.all(runs.map((run) => new Promise((opened) => {
        run.taken.push(opened); // answered at the run's first wait
      }))).then(() => {
        started = true;
        if (startAt === null) request('pause');
      });
    }

    // Ends every run and starts them again from the start, each taking `told` (requests such as
    // the page's language and speed) first.
    function restart(told = []) {
      if (restarting) return;
      restarting = true;
      moving = true;
      moves.length = 0;
      let waiting = live().length;
      const again = () => {
        for (const run of runs) {
          Object.assign(run, { ended: false, status: 0, where: null, paused: false, caption: '',
            queue: [], taken: [], asked: [], steps: new Map() });
        }
        moving = false;
        started = false;
        restarting = false;
        startAt = null;
        Promise.all(runs.map((run) => new Promise((opened) => { run.taken.push(opened); })))
          .then(() => {
            started = true;
            request('pause');
          });
        for (const name of told) request(name);
        for (const run of runs) run.module._canal_web_restart();
      };
      if (waiting === 0) {
        setTimeout(again, 0);
        return;
      }
      for (const run of live()) {
        push(run, 'end').then(() => {
          waiting -= 1;
          if (waiting === 0) setTimeout(again, 0); // not from inside the runs that end
        });
      }
    }

    // --- layout ---------------------------------------------------------------------------

    // Sizes and places the pictures in the room: the arrangement that gives each the largest
    // picture, or, `stacked`, one under another at the room's width, the room scrolling where
    // they do not fit. Gives whether the room must scroll.
    function fit(room, { ratio, band, gap, least, stacked, placeInRoom }) {
      // The room's inside, without the bar of its scroll.
      const origin = room.getBoundingClientRect();
      const roomBox = { left: origin.left, top: origin.top, width: room.clientWidth,
        height: room.clientHeight };
      const { columns, rows, size } = arrangement(runs.length, { width: roomBox.width,
        height: roomBox.height, band, gap, ratio, least, stacked });
      const cellWidth = size.width;
      const cellHeight = size.height + band;
      const usedWidth = columns * cellWidth + gap * (columns - 1);
      const usedHeight = rows * cellHeight + gap * (rows - 1);
      const left0 = Math.max(0, (roomBox.width - usedWidth) / 2);
      const top0 = Math.max(0, (roomBox.height - usedHeight) / 2);
      runs.forEach((run, i) => {
        const row = Math.floor(i / columns);
        // The last row, short of pictures, is centred under the others.
        const inRow = row === rows - 1 ? runs.length - row * columns : columns;
        const rowLeft = left0 + ((columns - inRow) * (cellWidth + gap)) / 2;
        const column = i - row * columns;
        const left = placeInRoom(roomBox.left, rowLeft + column * (cellWidth + gap), ratio);
        const top = placeInRoom(roomBox.top, top0 + row * (cellHeight + gap), ratio);
        Object.assign(run.panel.style, { left: `${left}px`, top: `${top}px`,
          width: `${size.width}px` });
        Object.assign(run.picture.style, { width: `${size.width}px`,
          height: `${size.height}px` });
        run.panel.style.setProperty('--band', `${band}px`);
        run.screen.fit(size.whole ? null : size);
        fitBand(run);
      });
      box.style.height = `${Math.max(roomBox.height, top0 + usedHeight)}px`;
      box.dataset.scale = size.whole ? 'whole' : 'fit';
      return usedHeight > roomBox.height + 0.5;
    }

    // The runs' screens side by side, 640 wide each, as one canvas (a saved picture).
    function joinedCanvas() {
      const joined = document.createElement('canvas');
      joined.width = SCREEN_WIDTH * runs.length;
      joined.height = SCREEN_HEIGHT;
      const context = joined.getContext('2d', { alpha: false });
      runs.forEach((run, i) => context.drawImage(run.canvas, i * SCREEN_WIDTH, 0));
      return joined;
    }

    return {
      start, request, restart, fit, joinedCanvas,
      applyTexts: () => runs.forEach(showCaption),
      canvases: () => runs.map((run) => run.canvas),
      // Where each run stands and whether a move is on (for the page's tests).
      shown: () => ({ moving: moving || moves.length > 0, started,
        runs: runs.map((run) => ({ q: run.q, where: run.where, paused: run.paused,
          caption: run.caption, ended: run.ended })) }),
    };
  }

  const api = { create, arrangement };
  if (inNode) module.exports = api;
  else root.canalCompare = api;
})(this);
