// The page around the program: the canvas it draws on, the keys and requests it reads, the
// controls, the caption and the legend, what the page says when the run has ended, and the copy
// it keeps for use without a network. The address may ask for a demonstration at once and a
// moment of it (web/moment.js), or a comparison of two or three Q (web/compare.js). Runs after
// keys.js, layout.js, texts.js, moment.js, seek.js and compare.js and before the program's
// runtime, which makes a program of the options `Module` holds (createCanal) once the whole
// script has run: scripts/build-web joins them in that order.
var Module = (function () {
  'use strict';

  const { keyEntries, screenKeyEntries, EntryQueue, TAP } = canalKeys;
  const { pictureSize, snapToDevice, screenView, LEGEND, SCREEN_WIDTH,
    SCREEN_HEIGHT } = canalLayout;
  const { TEXTS, languages, languageOf } = canalTexts;
  const { momentOf, momentAddress, demonstrationKeys, compareOf } = canalMoment;

  // Requests to the program's timeline, by name (platform/host/web_host.cpp).
  const PAUSE = 'pause';
  const STEP = 'step';
  const END = 'end';
  const speedRequest = (speed) => `speed:${speed}`;
  const languageRequest = (code) => `language:${code}`;
  // How long a page opened from the disk waits for the program before it explains.
  const FILE_WAIT_MS = 1500;

  const byId = (id) => document.getElementById(id);
  // The whole page in one file (canal.html) carries the program with it, in base 64.
  const inlineProgram = byId('canal-wasm');
  // The program, fetched and compiled while the rest of the script runs (instantiateWasm); its
  // failure is told on the page once the runtime asks for it.
  const programCompiled = compileProgram();
  programCompiled.catch(() => {});
  const canvas = byId('screen');
  const stage = byId('stage');
  const room = byId('room');
  const frame = byId('frame');
  // The program's screen, and the fitted picture, filtered, in device pixels (#view).
  const screen = screenView(canvas, byId('view'));
  // Whether the device has no keyboard to speak of: the help speaks of taps, not keys.
  const touch = window.matchMedia('(pointer: coarse)').matches;
  const legend = byId('legend');
  // The program's wait for input (waitForInput), while it waits: ends it.
  let endWait = null;
  const wakeProgram = () => { if (endWait) endWait(); };
  // Entries of web/keys.js for the program and requests to the timeline, null when there is
  // none; each push ends the program's wait.
  // One order for both, so that the program takes keys and requests as they came.
  const inputOrder = { pushed: 0 };
  const keys = new EntryQueue(wakeProgram, inputOrder);
  const requests = new EntryQueue(wakeProgram, inputOrder);
  // What the program has shown: putImageData calls and the pixels they wrote, and the pixels
  // that had changed for them (for the benchmarks).
  const shown = { calls: 0, pixels: 0, changed: 0 };

  // What the address asks for: a demonstration of Q at once, a moment of it, a speed, a language.
  const asked = momentOf(location.search, languages().map(({ code }) => code));
  // A comparison of the Q the address lists, or null for one run; it has its own pictures and
  // captions in the picture's room and takes the requests of the controls (web/compare.js).
  const panels = byId('panels');
  const comparison = asked.compare === null ? null : canalCompare.create({
    qs: asked.compare, startAt: asked.t, box: panels, page: comparisonHooks() });
  // Asks the program's timeline for `request`: the run's, or every run of the comparison.
  const ask = (request) => (comparison ? comparison.request(request) : requests.push(request));

  const state = {
    language: languageOf(asked.lang, navigator.languages),
    ready: false, // the program's runtime has started
    running: false, // a run is on; false once it has ended
    restarting: false, // the run ends because Restart asked; start the next one then
    starting: false, // the next run is on its way: nothing may start another before it
    paused: false,
    legend: false, // the legend is asked for; it shows while the picture shows the scheme
    scheme: false, // the picture shows the canal's scheme
    scene: 'loading', // what the program shows: title, menu, prompt, demonstration; ended
    caption: '', // in the page's language, as the program wrote it
    status: null, // [text name, argument] of the status line
    pointer: 'mouse', // the kind of pointer of the last press
    // How the next run starts: the Q of the demonstration it starts at once (or null), and the
    // program time it opens paused at (or null to play from the start).
    start: { q: asked.q, at: asked.t },
  };
  const text = () => TEXTS[state.language];
  // The seek bar, Step back, the link to a moment and Another Q (web/seek.js); made by start().
  let seek = null;

  // The caption's font in full screen, for a picture `scale` times its size: it grows with the
  // picture, two lines of it under the picture.
  const FULLSCREEN_CAPTION_LINES = 2;
  const captionFontFor = (scale) => Math.max(16, Math.min(44, Math.round(13 * scale)));

  // An upright phone: its picture fills nearly all of the width, filtered where a whole factor
  // would leave more unused, as a video player's does.
  const phoneUpright = window.matchMedia('(max-width: 600px) and (max-aspect-ratio: 5/4)');
  const PHONE_LEAST_FILL = 0.9;

  // Sizes and places the picture in its room (web/layout.js), on whole device pixels and exact
  // CSS lengths; in full screen, the caption's font and room too.
  function fit() {
    if (comparison) {
      fitComparison();
      return;
    }
    const ratio = window.devicePixelRatio || 1;
    const full = document.fullscreenElement === stage;
    let band = 0;
    if (full) {
      const roughScale = Math.min(stage.clientWidth / SCREEN_WIDTH,
        stage.clientHeight / SCREEN_HEIGHT);
      const font = captionFontFor(roughScale);
      band = Math.ceil(FULLSCREEN_CAPTION_LINES * 1.35 * font) + 8;
      stage.style.setProperty('--fullscreen-caption-font', `${font}px`);
      stage.style.setProperty('--caption-height', `${band}px`);
    }
    const roomBox = full ? { left: 0, top: 0, width: stage.clientWidth,
      height: stage.clientHeight - band } : room.getBoundingClientRect();
    const size = pictureSize(roomBox.width, roomBox.height, ratio,
      !full && phoneUpright.matches ? PHONE_LEAST_FILL : undefined);
    if (full) stage.style.setProperty('--caption-width', `${size.width}px`);
    // The room may itself lie between device pixels: place the picture so that its left and
    // top edges, on the screen, do not.
    const origin = full ? { left: 0, top: 0 } : room.getBoundingClientRect();
    const atEnd = getComputedStyle(room).getPropertyValue('--picture-align').trim() === 'end';
    const left = placeInRoom(origin.left, (roomBox.width - size.width) / 2, ratio);
    const top = placeInRoom(origin.top, (roomBox.height - size.height) / (atEnd ? 1 : 2), ratio);
    frame.classList.add('placed');
    frame.style.width = `${size.width}px`;
    frame.style.height = `${size.height}px`;
    frame.style.left = `${left}px`;
    frame.style.top = `${top}px`;
    frame.style.setProperty('--px', `${size.width / SCREEN_WIDTH}px`);
    document.body.dataset.scale = size.whole ? 'whole' : 'fit';
    screen.fit(size.whole ? null : size);
    fitCaption();
  }

  // The band under each picture of a comparison: its Q and the step its run is in, in four
  // lines of the captions' font.
  const COMPARISON_BAND_LINES = 4;
  // Side by side the pictures touch, as the window's do: three 640 x 480 screens fill 1920
  // pixels; one above another, the band is between them.
  const COMPARISON_GAP = 0;

  // Places the pictures of a comparison in the room: side by side, two above one or stacked,
  // whichever gives each the largest picture; an upright phone stacks them at its width and
  // lets the room scroll, saying so, where they do not fit.
  function fitComparison() {
    const font = parseFloat(getComputedStyle(panels).getPropertyValue('--band-font')) || 13;
    const band = Math.ceil(COMPARISON_BAND_LINES * 1.35 * font) + 4;
    const stacked = phoneUpright.matches && document.fullscreenElement !== stage;
    const place = () => comparison.fit(room, { ratio: window.devicePixelRatio || 1, band,
      gap: COMPARISON_GAP, least: stacked ? PHONE_LEAST_FILL : undefined, stacked,
      placeInRoom });
    const scrolls = place();
    if (room.classList.contains('scrolls') !== scrolls) {
      room.classList.toggle('scrolls', scrolls);
      place(); // in the room its scroll bar leaves
    }
    setHidden(byId('compare-note'), !scrolls);
  }

  // Where the picture's edge goes in a room whose edge is at `origin` on the screen, about
  // `offset` into it: on a device pixel, and never before the room's edge, where the room's edge
  // lies between device pixels (the next device pixel inside it then).
  function placeInRoom(origin, offset, ratio) {
    const at = snapToDevice(origin + offset, ratio) - origin;
    return at >= 0 ? at : Math.ceil(origin * ratio - 1e-6) / ratio - origin;
  }

  // --- the texts -------------------------------------------------------------------------

  function applyTexts() {
    const t = text();
    document.documentElement.lang = state.language;
    document.title = t.title;
    for (const element of document.querySelectorAll('[data-text]')) {
      element.textContent = t[element.dataset.text];
    }
    for (const element of document.querySelectorAll('[data-label]')) {
      element.setAttribute('aria-label', t[element.dataset.label]);
    }
    for (const element of document.querySelectorAll('[data-tip]')) {
      element.title = t[element.dataset.tip];
    }
    byId('language').value = state.language;
    if (comparison) {
      const named = t.compareTitle(asked.compare);
      document.title = `${named} · ${t.title}`;
      byId('title').textContent = named;
      byId('help').textContent = t.helpCompare;
      comparison.applyTexts();
    }
    for (const name of legend.querySelectorAll('.name')) {
      name.textContent = t.legendNames[LEGEND[Number(name.dataset.element)].name];
    }
    showCaption();
    showPause();
    showStatus();
    showScene();
    seek.applyTexts();
  }

  // The list of languages, each named in itself.
  function buildLanguageList() {
    const list = byId('language');
    for (const { code, name } of languages()) {
      const option = document.createElement('option');
      option.value = code;
      option.lang = code;
      option.textContent = name;
      list.append(option);
    }
  }

  // The page, and the program's captions, in `code` from now on; the language the page opens in
  // here (the browser's) leaves the address without ?lang=.
  function switchLanguage(code) {
    state.language = languageOf(code);
    const url = new URL(location.href);
    if (state.language !== languageOf(null, navigator.languages)) {
      url.searchParams.set('lang', state.language);
    }
    else url.searchParams.delete('lang');
    history.replaceState(null, '', url);
    ask(languageRequest(state.language));
    applyTexts();
  }

  function say(name, argument) {
    state.status = name ? [name, argument] : null;
    showStatus();
  }

  function showStatus() {
    const status = byId('status');
    if (!state.status) {
      status.textContent = '';
      return;
    }
    const [name, argument] = state.status;
    const message = text()[name];
    status.textContent = typeof message === 'function' ? message(argument) : message;
  }

  // Writes an element's text, attribute or hidden state only when it changes: writing the same
  // again still has the browser match the page's style or lay the text out again, at every
  // regulation step.
  function setText(element, value) {
    if (element.textContent === value) return false;
    element.textContent = value;
    return true;
  }

  function setAttribute(element, name, value) {
    if (element.getAttribute(name) !== value) element.setAttribute(name, value);
  }

  function setHidden(element, hidden) {
    if (element.hidden !== hidden) element.hidden = hidden;
  }

  function showCaption() {
    const stateChanged = setText(byId('caption-state'), state.paused ? text().paused : '');
    if (setText(byId('caption-text'), state.caption) || stateChanged) fitCaption();
  }

  // The smallest font a caption is written in to fit its box; below it the box scrolls.
  const SMALLEST_CAPTION_FONT = 12;

  // Fits the caption into the box the layout gives it, at its own font: a caption too long for
  // it is written smaller, down to SMALLEST_CAPTION_FONT, and scrolls (its bar shown) only then.
  // The box keeps its height, so that nothing moves as the caption changes.
  function fitCaption() {
    const caption = byId('caption');
    caption.style.height = '';
    caption.style.fontSize = '';
    caption.classList.remove('scrolls');
    const box = caption.clientHeight;
    if (caption.scrollHeight <= box) return;
    caption.style.height = `${box}px`;
    let font = parseFloat(getComputedStyle(caption).fontSize);
    while (caption.scrollHeight > box && font > SMALLEST_CAPTION_FONT) {
      font -= 1;
      caption.style.fontSize = `${font}px`;
    }
    caption.classList.toggle('scrolls', caption.scrollHeight > box);
  }

  // What the program shows now: the canvas's name says it, and the keypad shows the keys the
  // program reads in it (data-for in index.html).
  function showScene() {
    const t = text();
    if (document.body.dataset.scene !== state.scene) document.body.dataset.scene = state.scene;
    const now = state.scene === 'demonstration' && state.caption ? state.caption
      : t.scenes[state.scene];
    setAttribute(canvas, 'aria-label', `${t.screen}: ${now}`);
    setText(byId('screen-text'), t.screenTexts[state.scene] ?? '');
    for (const button of byId('keypad').querySelectorAll('button[data-for]')) {
      setHidden(button, !button.dataset.for.split(' ').includes(state.scene));
    }
  }

  function showPause() {
    const pause = byId('pause');
    setAttribute(pause, 'aria-pressed', String(state.paused));
    setAttribute(pause, 'title', state.paused ? text().resumeTip : text().pauseTip);
    if (byId('step').disabled === state.paused) byId('step').disabled = !state.paused;
  }

  // --- the legend ------------------------------------------------------------------------

  function svgElement(name, attributes) {
    const element = document.createElementNS('http://www.w3.org/2000/svg', name);
    for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
    return element;
  }

  // An outline a little outside the element's place, so that it does not hide the element.
  function outlineOf(element) {
    if (element.rect) {
      const [left, top, right, bottom] = element.rect;
      return svgElement('rect', { x: left - 2, y: top - 2, width: right - left + 4,
        height: bottom - top + 4 });
    }
    if (element.circle) {
      const [x, y, r] = element.circle;
      return svgElement('circle', { cx: x, cy: y, r: r + 3 });
    }
    if (element.line) return svgElement('polyline', { points: element.line.join(' ') });
    return null;
  }

  function buildLegend() {
    const svg = svgElement('svg', { viewBox: `0 0 ${SCREEN_WIDTH} ${SCREEN_HEIGHT}`,
      preserveAspectRatio: 'none', 'aria-hidden': 'true' });
    LEGEND.forEach((element, index) => {
      const outline = outlineOf(element);
      if (outline) {
        outline.setAttribute('class', 'outline');
        svg.append(outline);
      }
      const name = document.createElement('span');
      name.className = 'name';
      name.dataset.element = String(index);
      name.dataset.anchor = element.anchor;
      name.style.left = `${(element.at[0] / SCREEN_WIDTH) * 100}%`;
      name.style.top = `${(element.at[1] / SCREEN_HEIGHT) * 100}%`;
      legend.append(name);
    });
    legend.prepend(svg);
  }

  function showLegend() {
    setHidden(legend, !(state.legend && state.scheme));
    setAttribute(byId('legend-button'), 'aria-pressed', String(state.legend));
  }

  function toggleLegend() {
    state.legend = !state.legend;
    showLegend();
  }

  // --- the phone's menu of controls -------------------------------------------------------

  // On a phone the controls beyond Pause, Step back and Step are in a panel that the menu
  // button opens (web/canal.css); one of them used, or a press outside, closes it.
  function setMenu(open) {
    byId('controls').classList.toggle('open', open);
    byId('more').setAttribute('aria-expanded', String(open));
  }

  const menuOpen = () => byId('controls').classList.contains('open');

  function wireMenu() {
    const panel = byId('more-controls');
    byId('more').addEventListener('click', () => setMenu(!menuOpen()));
    panel.addEventListener('click', (event) => {
      if (event.target.closest('button')) setMenu(false);
    });
    panel.addEventListener('change', (event) => {
      if (event.target instanceof HTMLSelectElement) setMenu(false);
    });
    byId('controls').addEventListener('keydown', (event) => {
      if (event.key !== 'Escape' || !menuOpen()) return;
      event.preventDefault();
      setMenu(false);
      byId('more').focus();
    });
    document.addEventListener('pointerdown', (event) => {
      if (menuOpen() && !event.target.closest('#controls')) setMenu(false);
    }, { capture: true });
  }

  // --- keys and requests -----------------------------------------------------------------

  function focusProgram() {
    (comparison ? panels : canvas).focus({ preventScroll: true });
  }

  function showKeypad(shown) {
    byId('keypad').hidden = !shown;
    byId('keypad').classList.toggle('shown', shown);
    byId('keys-button').setAttribute('aria-pressed', String(shown));
  }

  function onKeyDown(event) {
    const press = keyEntries({
      key: event.key,
      code: event.code,
      ctrlKey: event.ctrlKey,
      altKey: event.altKey,
      metaKey: event.metaKey,
      altGraph: event.getModifierState && event.getModifierState('AltGraph'),
    });
    if (press.browser) return; // shortcuts, reload, developer tools, Tab: the browser's
    // A presentation clicker's Page Up / Page Down go to the previous / next regulation step
    // during a demonstration, playing or paused, instead of ending it as a key would.
    const chapter = { PageUp: 'chapter:previous', PageDown: 'chapter:next' }[event.key];
    if (chapter && state.scene === 'demonstration' && !event.ctrlKey && !event.metaKey) {
      event.preventDefault();
      if (!event.repeat) ask(chapter);
      return;
    }
    if (press.fullscreen || press.page) {
      event.preventDefault();
      if (event.repeat) return;
      if (press.fullscreen) toggleFullscreen();
      else if (press.page === 'pause') ask(PAUSE);
      else savePicture();
      return;
    }
    if (press.entries.length === 0) return;
    event.preventDefault(); // the program has the key: no scrolling, no browser action
    keys.push(...press.entries);
  }

  // The keys of a comparison's pictures. Its runs get no keys: those of the timeline move them
  // all, as one run's keys move it (Space steps while paused and pauses while playing, as P
  // and Pause do at any time).
  const COMPARISON_MOVES = { ArrowRight: STEP, ArrowLeft: 'back', PageUp: 'chapter:previous',
    PageDown: 'chapter:next', Home: 'home' };

  function onComparisonKeyDown(event) {
    const press = keyEntries({ key: event.key, code: event.code, ctrlKey: event.ctrlKey,
      altKey: event.altKey, metaKey: event.metaKey,
      altGraph: event.getModifierState && event.getModifierState('AltGraph') });
    if (press.browser || event.ctrlKey || event.metaKey) return;
    let action = null;
    if (press.fullscreen) action = toggleFullscreen;
    else if (press.page === 'picture') action = savePicture;
    else if (press.page === 'pause' || event.key === 'p' || event.key === 'P') {
      action = () => ask(PAUSE);
    } else if (event.key === ' ') action = () => ask(state.paused ? STEP : PAUSE);
    else if (COMPARISON_MOVES[event.key] && !event.altKey) {
      action = () => ask(COMPARISON_MOVES[event.key]);
    }
    if (!action) return;
    event.preventDefault();
    if (!event.repeat || COMPARISON_MOVES[event.key] === STEP) action();
  }

  // Whether typing goes into `element`: a text field or an editable element, where a key is the
  // field's.
  const takesText = (element) => element instanceof HTMLTextAreaElement ||
    (element instanceof HTMLInputElement && !['button', 'submit', 'checkbox', 'radio', 'range']
      .includes(element.type)) || Boolean(element && element.isContentEditable);

  // The Pause key pauses and resumes wherever the focus is, as a player's does, but in a text
  // field; on the picture onKeyDown has it.
  function onPageKeyDown(event) {
    if (event.key !== 'Pause' || event.target === canvas || event.target === panels ||
      takesText(event.target)) return;
    event.preventDefault();
    if (!event.repeat) ask(PAUSE);
  }

  // A tap on the picture is a key press (TAP, web/keys.js); a click of a mouse only gives the
  // keyboard back, unless the on-screen keys are shown.
  function onPictureClick() {
    focusProgram();
    if (state.pointer !== 'mouse' || !byId('keypad').hidden) keys.push(TAP);
  }

  function onScreenKey(event) {
    const button = event.target.closest('button[data-key]');
    if (!button) return;
    if (button.dataset.key === TAP) keys.push(TAP);
    else keys.push(...screenKeyEntries(button.dataset.key));
    focusProgram();
  }

  // A button pressed with a pointer gives the keyboard back to the program; one pressed from
  // the keyboard keeps it, so that Tab goes on from there.
  function onControl(action) {
    return (event) => {
      action();
      if (event.detail > 0) focusProgram();
    };
  }

  // Full screen is the stage's: the picture and its caption, not the page. In the page the
  // stage is no box of its own (its parts have their places in the page's grid); it becomes
  // one before it asks, so that the browser has a box to show.
  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
      return;
    }
    if (!stage.requestFullscreen) return;
    stage.classList.add('filling');
    stage.requestFullscreen().catch(() => stage.classList.remove('filling'));
  }

  function onFullscreenChange() {
    if (document.fullscreenElement !== stage) stage.classList.remove('filling');
    fit();
  }

  function pictureName() {
    const now = new Date();
    const two = (n) => String(n).padStart(2, '0');
    return `canal-${now.getFullYear()}${two(now.getMonth() + 1)}${two(now.getDate())}-` +
      `${two(now.getHours())}${two(now.getMinutes())}${two(now.getSeconds())}.png`;
  }

  // Downloads the 640 x 480 screen, as the canvas holds it, as a PNG; of a comparison, its
  // screens side by side.
  function savePicture() {
    const name = pictureName();
    (comparison ? comparison.joinedCanvas() : canvas).toBlob((blob) => {
      if (!blob) return;
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = name;
      document.body.append(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
      say('savedAs', name);
    }, 'image/png');
  }

  function requestSpeed() {
    ask(speedRequest(byId('speed').value));
  }

  // Starts the run again as it last started, from its beginning.
  function restart() {
    state.start.at = null;
    if (!comparison) {
      restartRun();
      return;
    }
    const speed = byId('speed').value;
    comparison.restart([languageRequest(state.language), ...(speed === '1' ? [] :
      [speedRequest(speed)])]);
  }

  // Ends the run that is on, if any, and starts the next one as state.start says. One run at a
  // time, however the clicks come: a run that is on is asked to end once, and the next one
  // starts only after it has (ended), never inside it.
  function restartRun() {
    if (!state.ready || state.starting) return;
    if (!state.running) {
      startRun();
      return;
    }
    if (state.restarting) return;
    state.restarting = true;
    requests.push(END);
  }

  // A new demonstration of Q straight away, in place of the run that is on; the address says so,
  // so that reloading the page starts it again.
  function startDemonstration(q) {
    state.start = { q, at: null };
    const address = momentAddress(location.href, { q, t: null,
      speed: Number(byId('speed').value), lang: state.language, ownLanguage: languageOf(null) });
    if (comparison) {
      location.assign(address); // a page of one run
      return;
    }
    history.replaceState(null, '', address);
    restartRun();
  }

  // A comparison of the Q typed into the Compare field, on a page of its own.
  function onCompare(event) {
    event.preventDefault();
    const field = byId('compare-value');
    const qs = compareOf(field.value);
    if (qs === null) {
      say('badCompare', field.value.trim());
      field.focus();
      return;
    }
    location.assign(momentAddress(location.href, { q: null, compare: qs, t: null,
      speed: Number(byId('speed').value), lang: state.language, ownLanguage: languageOf(null) }));
  }

  // The speed the address asks for, among the speeds the list offers (one more where it lacks it).
  function takeAskedSpeed() {
    if (asked.speed === null) return;
    const list = byId('speed');
    const value = String(asked.speed);
    if (![...list.options].some((option) => option.value === value)) {
      const option = document.createElement('option');
      option.value = value;
      option.textContent = `×${value}`;
      list.append(option);
    }
    list.value = value;
  }

  function startRun() {
    state.starting = false;
    byId('ended').hidden = true;
    state.scene = 'title';
    showScene();
    say(null);
    keys.clear();
    requests.clear();
    requests.push(languageRequest(state.language));
    state.running = true;
    state.restarting = false;
    document.body.dataset.state = 'running';
    if (byId('speed').value !== '1') requestSpeed();
    focusProgram();
    Module._canal_web_restart();
  }

  // --- the page opened from the disk -----------------------------------------------------

  // Only this page's files need HTTP; the page in one file runs from the disk as it is.
  function explainFileUse() {
    if (location.protocol !== 'file:' || inlineProgram) return;
    byId('file-message').hidden = false;
    document.body.dataset.state = 'file';
  }

  // --- use without a network ---------------------------------------------------------------

  // Once the page has loaded, its service worker (web/sw.js) keeps its files for use without a
  // network. Browsers have service workers on HTTPS and localhost only; the page in one file has
  // no files to keep.
  // A frame sandboxed without allow-same-origin forbids service workers (reading
  // navigator.serviceWorker throws there): the page runs all the same, only not offline.
  function keepForOffline() {
    if (inlineProgram || !window.isSecureContext) return;
    let workers = null;
    try {
      workers = navigator.serviceWorker ?? null;
    } catch (error) {
      console.warn(`The page is not kept for use offline here: ${error.message}`);
    }
    if (!workers) return;
    window.addEventListener('load', () => {
      workers.register('sw.js')
        .catch((error) => console.warn(`The page is not kept for use offline: ${error}`));
    });
  }

  // --- the program's file ----------------------------------------------------------------

  // The program's file as index.html preloads it; the build names it by what it holds.
  function programAddress() {
    const preload = document.querySelector('link[rel="preload"][as="fetch"]');
    return preload ? preload.href : 'canal.wasm';
  }

  // Compiles the program from a response, streaming where the server names the type.
  async function compiledModule(response) {
    if (!response.ok) throw new Error(`${response.status} ${response.statusText}`.trim());
    if (WebAssembly.compileStreaming &&
      response.headers.get('content-type')?.startsWith('application/wasm')) {
      return WebAssembly.compileStreaming(response);
    }
    return WebAssembly.compile(await response.arrayBuffer());
  }

  // Fetches and compiles the program; a copy that does not compile (damaged on its way, or
  // kept from before) is fetched once more from the server itself.
  async function compileProgram() {
    if (inlineProgram) return WebAssembly.compile(decodeBase64(inlineProgram.textContent));
    const address = programAddress();
    const fetchProgram = async (init) => {
      try {
        return await fetch(address, { credentials: 'same-origin', ...init });
      } catch (error) {
        throw new Error(text().programBlocked(address.split('/').pop(), error.message));
      }
    };
    try {
      return await compiledModule(await fetchProgram({}));
    } catch (error) {
      if (!(error instanceof WebAssembly.CompileError)) throw error;
      console.warn(`canal: the program's file did not compile, fetched again: ${error.message}`);
      return compiledModule(await fetchProgram({ cache: 'reload' }));
    }
  }

  // Emscripten's hook for the page to make the program itself: it was compiled from the start
  // of the script (programCompiled), and what fails says so on the page instead of leaving it
  // loading.
  function instantiateWasm(imports, receive) {
    programCompiled
      .then((module) => WebAssembly.instantiate(module, imports)
        .then((instance) => receive(instance, module)))
      .catch((error) => {
        if (location.protocol === 'file:' && !inlineProgram) {
          explainFileUse();
          return;
        }
        document.body.dataset.state = 'failed';
        say('failed', error.message || String(error));
      });
    return {};
  }

  function decodeBase64(text) {
    return Uint8Array.from(atob(text.trim()), (c) => c.charCodeAt(0));
  }

  // --- wiring ----------------------------------------------------------------------------

  function wireComparison() {
    panels.addEventListener('keydown', onComparisonKeyDown);
    // A tap on a picture pauses and goes on, as a player's does; a click gives it the keys.
    panels.addEventListener('click', () => {
      focusProgram();
      if (state.pointer !== 'mouse') ask(PAUSE);
    });
  }

  function wire() {
    if (comparison) wireComparison();
    canvas.addEventListener('keydown', onKeyDown);
    canvas.addEventListener('focus', () => {
      byId('focus-hint').hidden = true;
      frame.classList.add('focused');
    });
    canvas.addEventListener('blur', () => {
      byId('focus-hint').hidden = touch;
      frame.classList.remove('focused');
    });
    canvas.addEventListener('click', onPictureClick);
    stage.addEventListener('pointerdown', (event) => { state.pointer = event.pointerType; },
      { capture: true });
    room.addEventListener('click', (event) => {
      if (!event.target.closest('#ended')) focusProgram();
    });
    byId('keypad').addEventListener('click', onScreenKey);
    byId('pause').addEventListener('click', onControl(() => ask(PAUSE)));
    byId('step').addEventListener('click', onControl(() => ask(STEP)));
    byId('picture').addEventListener('click', onControl(savePicture));
    byId('restart').addEventListener('click', onControl(restart));
    byId('again').addEventListener('click', onControl(restart));
    byId('legend-button').addEventListener('click', onControl(toggleLegend));
    byId('keys-button').addEventListener('click',
      onControl(() => showKeypad(byId('keypad').hidden)));
    byId('fullscreen').addEventListener('click', onControl(toggleFullscreen));
    byId('language').addEventListener('change', () => switchLanguage(byId('language').value));
    byId('about-button').addEventListener('click', () => byId('about').showModal());
    byId('speed').addEventListener('change', requestSpeed);
    byId('compare-form').addEventListener('submit', onCompare);
    document.addEventListener('keydown', onPageKeyDown);
    wireMenu();
    window.addEventListener('resize', fit);
    document.addEventListener('fullscreenchange', onFullscreenChange);
    if (window.ResizeObserver) new ResizeObserver(fit).observe(room);
  }

  function createSeek() {
    seek = canalSeek.create({
      request: (name) => ask(name),
      startDemonstration,
      startedQ: () => state.start.q,
      say,
      text,
      language: () => state.language,
      ownLanguage: languageOf(null),
      speed: () => Number(byId('speed').value),
      focusProgram,
      compared: () => asked.compare,
    });
  }

  function start() {
    if (comparison) {
      document.body.dataset.mode = 'compare';
      panels.hidden = false;
    }
    createSeek();
    buildLegend();
    buildLanguageList();
    takeAskedSpeed();
    ask(languageRequest(state.language)); // for the first run
    if (byId('speed').value !== '1') requestSpeed();
    // Where the browser has no full screen the button stays, dimmed: nothing moves.
    byId('fullscreen').disabled = !document.fullscreenEnabled;
    showKeypad(touch);
    applyTexts();
    wire();
    fit();
    focusProgram();
    byId('focus-hint').hidden = touch || comparison !== null || document.activeElement === canvas;
    say(asked.refused.length > 0 ? 'refused' : 'loading', asked.refused.join(', '));
    if (location.protocol === 'file:') {
      setTimeout(() => { if (!state.ready) explainFileUse(); }, FILE_WAIT_MS);
    }
    keepForOffline();
  }

  // Called by the program (platform/host/web_host.cpp and web/main.cpp).
  const canalPage = {
    hasScreen: () => canvas !== null,
    show(rgba, left, top, width, height) {
      screen.show(rgba, left, top, width, height);
      shown.calls += 1;
      shown.pixels += width * height;
    },
    countChanged(pixels) { shown.changed += pixels; },
    shown,
    // The key or request that came first, as [0, key] or [1, request]; null when none waits.
    takeInput: () => EntryQueue.takeOldest(keys, requests),
    // Resolves when a key or a request is queued for the program, or after `ms` milliseconds;
    // without a timer when `ms` is negative.
    waitForInput(ms) {
      if (keys.size > 0 || requests.size > 0) return Promise.resolve();
      return new Promise((resolve) => {
        const timer = ms >= 0 ? setTimeout(() => endWait(), ms) : null;
        endWait = () => {
          endWait = null;
          clearTimeout(timer);
          resolve();
        };
      });
    },
    // Where a paused run stands (`where`) the seek bar shows in its own words; `scene` is what
    // the program shows (platform/host/web_host.cpp).
    indicate(paused, notice, caption, scheme, where, scene) {
      state.paused = paused;
      state.caption = caption;
      state.scheme = scheme;
      state.scene = scene;
      showScene();
      showLegend();
      if (document.body.dataset.paused !== String(paused)) {
        document.body.dataset.paused = String(paused);
      }
      if (notice) say('savedAs', notice);
      showCaption();
      showPause();
      seek.indicate(state.running, paused);
    },
    // How the run starts: its keys at program time 0, one character a key, and the
    // program time it opens paused at, -1 for none (--start-at).
    runKeys: () => (state.start.q === null ? '' : demonstrationKeys(state.start.q)),
    runStartAt: () => state.start.at ?? -1,
    refused: (message) => console.warn(`canal: the start keys were refused: ${message}`),
    // Where the run stands and the chapters of its demonstration, for the seek bar
    // (web/seek.js).
    position: (...where) => seek.position(...where),
    chapters: (list, append) => seek.chapters(list, append),
    // What the seek bar knows and shows (web/seek.js), for the page's tests.
    seekBar: () => seek.shown(),
    ended(status) {
      state.running = false;
      state.paused = false;
      seek.ended();
      state.caption = ''; // the picture no longer shows a running step
      state.scheme = false;
      showLegend();
      showCaption();
      showPause();
      if (state.restarting) {
        state.starting = true;
        setTimeout(startRun, 0); // not from inside the run that is ending
        return;
      }
      document.body.dataset.state = 'ended';
      state.scene = 'ended';
      showScene();
      say(status === 0 ? 'ended' : 'endedWith', status);
      byId('ended').hidden = false;
      if (document.activeElement === canvas || touch) byId('again').focus();
    },
  };

  // The options of a program's instance (createCanal): the page's run, or one of a comparison.
  function programOptions() {
    return {
      print: (line) => console.log(line),
      printErr: (line) => console.warn(line),
      onRuntimeInitialized() {
        if (state.ready) return; // a comparison's other runs
        state.ready = true;
        state.running = true;
        document.body.dataset.state = 'running';
        if (state.status && state.status[0] === 'loading') say(null);
      },
      instantiateWasm,
      onAbort(what) {
        if (location.protocol === 'file:' && !inlineProgram) {
          explainFileUse();
          return;
        }
        document.body.dataset.state = 'failed';
        say('failed', what);
      },
    };
  }

  // What a comparison tells the page (web/compare.js): its first run's state and position
  // stand for the comparison's, and the chapters of all its runs make the seek bar's.
  function comparisonHooks() {
    return {
      module: programOptions,
      text: () => text(),
      leadIndicated: (paused, notice, scene) => canalPage.indicate(paused, notice, '', false, '',
        scene),
      leadPosition: (...where) => seek.position(...where),
      chapters: (list, append) => seek.chapters(list, append),
      ended: (status) => canalPage.ended(status),
    };
  }

  start();

  const options = { canalPage, ...programOptions() };
  if (comparison) canalPage.comparison = () => comparison.shown();
  // The runtime's factory is defined once the rest of the script has run.
  Promise.resolve().then(() => {
    if (comparison) comparison.start(createCanal);
    else createCanal(options).catch(() => {}); // onAbort tells what failed
  });
  return options;
})();
