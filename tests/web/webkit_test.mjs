// The web build in WebKit: WebKitGTK's MiniBrowser under a virtual X display (Xvfb), driven
// by WebKitWebDriver over plain W3C WebDriver HTTP. A phone-sized window walks from the title
// to Q = 20 and out again with clicks on the on-screen keys and the picture, the desktop size
// shows the picture whole and visible, the phones and the desktop hold every state in view,
// uncovered, without an axe violation and with every caption of three passes fitting its box
// (a phone upright as narrow as GTK lets MiniBrowser's window be), the page in one file (canal.html) opened from the disk
// does the same walk, and a link to a moment opens paused on its frame. Screenshots go to
// CANAL_SCREENSHOTS (default
// build/web-screenshots). MiniBrowser is found in MINIBROWSER or in libwebkit2gtk-4.1's folder.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { freePort, serve } from './serve.mjs';
import {
  VIEW_EXPRESSION, assertAllInView, assertWalkTimes, axeViolations, captionsOfRuns,
  cutCaptionsExpression, findOnPath, menuShown, tapControl, tapsWalk, titleShown, until,
  walkStates,
} from './walk.mjs';
import { assertOpensOnEngagement } from './moment.mjs';

const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const BUILD = join(ROOT, 'build-web');
const SHOTS = process.env.CANAL_SCREENSHOTS ?? join(ROOT, 'build', 'web-screenshots');
// What the driver answers when the web process has died: a reply it cannot parse, an error with
// no message, or a session it has dropped.
const WEB_PROCESS_CRASH =
  /Could not parse|"unknown error","message":""|page crash or hang|invalid session id/;
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf'; // the W3C key of an element reference

function miniBrowser() {
  const candidates = [process.env.MINIBROWSER,
    ...['x86_64-linux-gnu', 'aarch64-linux-gnu', 'i386-linux-gnu']
      .map((arch) => `/usr/lib/${arch}/webkit2gtk-4.1/MiniBrowser`)];
  const found = candidates.find((path) => path && existsSync(path));
  if (!found) throw new Error('no MiniBrowser of webkit2gtk-4.1');
  return found;
}

// Starts Xvfb on a display it picks itself; resolves to { display, stop }.
function startXvfb() {
  return new Promise((done, fail) => {
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '2560x1600x24', '-nolisten',
      'tcp'], { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
    xvfb.once('error', fail);
    let out = '';
    xvfb.stdio[3].on('data', (chunk) => {
      out += chunk;
      if (out.includes('\n')) done({ display: `:${out.trim()}`, stop: () => xvfb.kill() });
    });
  });
}

// A W3C WebDriver session over HTTP, just what the walk needs.
class WebDriverSession {
  constructor(base, id) {
    this.base = base;
    this.id = id;
  }

  static async call(base, method, path, body) {
    const response = await fetch(base + path, {
      method,
      headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const reply = await response.json();
    if (!response.ok) throw new Error(`${method} ${path}: ${JSON.stringify(reply.value)}`);
    return reply.value;
  }

  static async open(base, capabilities) {
    const created = await WebDriverSession.call(base, 'POST', '/session',
      { capabilities: { alwaysMatch: capabilities } });
    return new WebDriverSession(base, created.sessionId);
  }

  call(method, path, body) {
    return WebDriverSession.call(this.base, method, `/session/${this.id}${path}`, body);
  }

  run(expression) {
    return this.call('POST', '/execute/sync', { script: `return ${expression};`, args: [] });
  }

  async tap(selector) {
    const element = await this.call('POST', '/element', { using: 'css selector', value: selector });
    await this.call('POST', `/element/${element[ELEMENT]}/click`, {});
  }

  go(url) {
    return this.call('POST', '/url', { url });
  }

  // Makes the page, not the window, `width` x `height` where the window can be that size: the
  // window holds MiniBrowser's toolbar too.
  async resize(width, height) {
    await this.call('POST', '/window/rect', { width, height });
    const [innerWidth, innerHeight] = await this.run('[innerWidth, innerHeight]');
    await this.call('POST', '/window/rect',
      { width: 2 * width - innerWidth, height: 2 * height - innerHeight });
  }

  // What the window shows once the page's latest changes have been painted: WebKit's picture
  // of the window can still be the one from before them.
  async screenshot(name) {
    mkdirSync(SHOTS, { recursive: true });
    await this.call('POST', '/execute/async', { args: [], script:
      'const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(done));' });
    const png = await this.call('GET', '/screenshot');
    writeFileSync(join(SHOTS, `webkit-${name}.png`), Buffer.from(png, 'base64'));
  }

  close() {
    return this.call('DELETE', '');
  }
}

const canvasBox = (session) => session.run(`(() => {
  const r = document.getElementById('screen').getBoundingClientRect();
  return { x: r.x, y: r.y, width: r.width, height: r.height, innerWidth, innerHeight,
    scrollHeight: document.documentElement.scrollHeight };
})()`);

async function startDriver(display) {
  const port = await freePort();
  const driver = spawn(findOnPath(['WebKitWebDriver']), [`--port=${port}`],
    // The browser in Ukrainian, the page's own language (the page follows the browser's).
    { stdio: 'ignore', env: { ...process.env, DISPLAY: display, LANGUAGE: 'uk' } });
  const base = `http://127.0.0.1:${port}`;
  await until('WebKitWebDriver listening', async () => {
    try {
      return (await WebDriverSession.call(base, 'GET', '/status')).ready !== undefined;
    } catch {
      return false;
    }
  }, 10000, 100);
  return { base, stop: () => driver.kill() };
}

test('the page in WebKit', async (t) => {
  const server = await serve(BUILD);
  const xvfb = await startXvfb();
  const driver = await startDriver(xvfb.display);
  const openSession = () => WebDriverSession.open(driver.base, {
    browserName: 'MiniBrowser',
    'webkitgtk:browserOptions': { binary: miniBrowser(), args: ['--automation'] },
  });
  let session;
  // WebKitGTK's web process dies now and then on an assertion of its own (SIGILL at a ud2 in
  // libwebkit2gtk, with no frame of the page's script on its stack) while the picture's canvas
  // changes fast under Xvfb: about once in 8 s of the page playing at 16 times the speed, never
  // in 240 s at normal speed, never with the canvas hidden or with the compositing turned off
  // (WEBKIT_DISABLE_COMPOSITING_MODE, under which the driver's screenshots can hang instead).
  // The driver then answers "Could not parse ..." and drops the session: what was running is run
  // again in a new browser, up to three times in all, and says so; any other failure fails.
  const retriedOnCrash = (body) => async (st) => {
    for (let attempt = 1; ; ++attempt) {
      try {
        return await body(st);
      } catch (error) {
        if (attempt === 3 || !WEB_PROCESS_CRASH.test(String(error.message))) throw error;
        st?.diagnostic(`WebKit's web process crashed (${error.message}); again in a new browser`);
        await session.close().catch(() => {});
        session = await openSession();
      }
    }
  };
  // The session of the moment, through any new browser that a crash brought.
  const current = { go: (url) => session.go(url), run: (expression) => session.run(expression) };
  try {
    session = await openSession();

    await t.test('a phone-sized window, walked with taps', retriedOnCrash(async (st) => {
      // GTK keeps the window at least as wide as MiniBrowser's own minimum.
      await session.resize(390, 844);
      await session.go(server.url);
      await until('the title screen', () => titleShown(session), 15000);
      const box = await canvasBox(session);
      st.diagnostic(`the page is ${box.innerWidth} x ${box.innerHeight}`);
      assert.ok(box.x >= 0 && box.x + box.width <= box.innerWidth, JSON.stringify(box));
      assert.ok(box.width >= 0.9 * box.innerWidth, JSON.stringify(box));
      await session.screenshot('phone-390x844-title');
      const times = await tapsWalk(session, (line) => st.diagnostic(line));
      assertWalkTimes(times);
      await session.screenshot('phone-390x844-ended');
    }));

    await t.test('the desktop size: twice, whole and visible', retriedOnCrash(async (st) => {
      await session.resize(1920, 969);
      await session.go(server.url);
      await until('the title screen', () => titleShown(session), 15000);
      await session.tap('#legend-button');
      const box = await canvasBox(session);
      st.diagnostic(`the page is ${box.innerWidth} x ${box.innerHeight}`);
      assert.deepEqual([box.innerWidth, box.innerHeight], [1920, 969]);
      assert.deepEqual([box.width, box.height], [1280, 960]);
      assert.ok(box.y >= 0 && box.y + box.height <= box.innerHeight, JSON.stringify(box));
      assert.ok(box.scrollHeight <= box.innerHeight, 'nothing to scroll');
      await session.screenshot('desktop-1920x969-legend');
    }));

    // With the on-screen keys, as a student with a mouse or a tablet would use them.
    for (const [name, width, height] of [['phone-sideways', 844, 390], ['desktop', 1920, 1080]]) {
      await t.test(`${name}, ${width} x ${height}: all in view`, retriedOnCrash(async (st) => {
        await session.resize(width, height);
        await session.go(server.url);
        await until('the title screen', () => titleShown(session), 15000);
        await tapControl(session, '#keys-button');
        assertAllInView(await session.run(VIEW_EXPRESSION), true, `${name}, title`);
        await session.tap('#keypad [data-key="tap"]');
        await until('the menu', () => menuShown(session), 5000);
        assertAllInView(await session.run(VIEW_EXPRESSION), true, `${name}, menu`);
        await session.tap('#keypad [data-key="Enter"]');
        await until('the prompt', () => session.run("document.body.dataset.scene === 'prompt'"),
          5000);
        const view = await session.run(VIEW_EXPRESSION);
        st.diagnostic(`the page is ${view.innerWidth} x ${view.innerHeight}`);
        assertAllInView(view, true, `${name}, prompt`);
        await session.screenshot(`${name}-prompt`);
      }));
    }

    // Every state at each screen, walked with taps on the on-screen keys and the controls.
    let captions;
    await t.test('the captions of three passes of each class', retriedOnCrash(async () => {
      // The picture hidden: its canvas changing fast is what WebKit's web process dies of.
      captions = await captionsOfRuns(current, server.url,
        { eachRun: (run) => retriedOnCrash(run)(), pictureHidden: true });
      assert.ok(captions.length > 40, `${captions.length} captions`);
    }));
    // GTK keeps MiniBrowser's window at least 447 px wide: an upright phone is 447 px wide here,
    // and a 360 x 640 phone cannot be shown.
    for (const [name, width, height] of [['phone-upright', 390, 844],
      ['phone-sideways', 844, 390], ['desktop', 1920, 1080]]) {
      await t.test(`${name}, ${width} x ${height}: every state in view, axe, every caption fits`,
        retriedOnCrash(async (st) => {
          await session.resize(width, height);
          await walkStates(session, server.url, async (state) => {
            const view = await session.run(VIEW_EXPRESSION);
            if (state === 'title') st.diagnostic(`the page is ${view.innerWidth} x ${view.innerHeight}`);
            assertAllInView(view, true, `${name}, ${state}`);
            assert.deepEqual(await axeViolations(session), [], `${name}, ${state}: axe`);
            await session.screenshot(`${name}-${state}`);
          });
          await session.go(server.url);
          await until('the title screen', () => titleShown(session), 15000);
          assert.deepEqual(await session.run(cutCaptionsExpression(captions)), [],
            `${name}: captions cut`);
        }));
    }

    await t.test('the page in one file, opened from the disk, walked with taps',
      retriedOnCrash(async (st) => {
        await session.resize(390, 844);
        await session.go(pathToFileURL(join(BUILD, 'canal.html')).href);
        const times = await tapsWalk(session, (line) => st.diagnostic(line));
        assertWalkTimes(times);
        await session.screenshot('one-file-ended');
      }));

    await t.test('?q=28&t=2200 opens paused where regulator 1 has just engaged',
      retriedOnCrash(async () => {
        await assertOpensOnEngagement(session, server.url);
        await session.screenshot('moment-q28-t2200');
      }));
  } finally {
    if (session) await session.close().catch(() => {});
    driver.stop();
    xvfb.stop();
    await server.close();
  }
});
