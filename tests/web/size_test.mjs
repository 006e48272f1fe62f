// The web build's sizes, which are deterministic: each file the page loads and everything
// together, as a server sends them (brotli), against the limits that keep the page light on a
// slow phone network; and what the program's runtime must not carry (a file system, a terminal
// layer: none of it runs on the page). Needs scripts/build-web to have run.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { existsSync, readFileSync, statSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { builtFile, keptFiles } from './serve.mjs';

const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const BUILD = join(ROOT, 'build-web');
const RUNTIME = join(ROOT, 'build', 'web', 'canal.js'); // Emscripten's, before the page's scripts

const bytes = (path) => statSync(path).size;
// A file as the compressing server sends it: its .br beside it where there is one.
const sent = (name) => {
  const path = join(BUILD, name);
  return bytes(existsSync(`${path}.br`) ? `${path}.br` : path);
};
// Everything the page and its service worker fetch: the page, what the worker keeps, sw.js.
const everything = () => ['sw.js', ...keptFiles(BUILD).map((name) => (name === './' ?
  'index.html' : name))];

// The page's aims: a phone on a slow network has the title within three times a blank page.
// The limits stand just above today's sizes, so that any growth is a decision; the checkpoints
// that make going back and opening at a moment cost the same at any length of run took some
// 25 KB of canal.wasm, and the marks and chapters of repeated passes kept as one (opening a day
// in as fast as a minute in) some 8 KB more; the comparison (?compare=, a program a picture,
// so that the runtime is a factory) some 10 KB of script and 3.5 KB of brotli.
test('each file and all the page loads stay within their limits', () => {
  const limits = [
    ['canal.wasm', bytes(join(BUILD, builtFile(BUILD, 'wasm'))), 191_000],
    ["Emscripten's canal.js", bytes(RUNTIME), 42_000],
    ['the served script (the page\'s and the runtime, minified)',
      bytes(join(BUILD, builtFile(BUILD, 'js'))), 76_000],
    ['canal.html, the page in one file', bytes(join(BUILD, 'canal.html')), 354_000],
    // 80 KB until the checkpoints (some 7 KB), the seek bar on canvases (1.2 KB), the
    // repeated passes kept as one (1.7 KB) and the comparison (3.5 KB).
    ['all the page loads, brotli', everything().reduce((sum, name) => sum + sent(name), 0),
      96_000],
  ];
  const over = limits.filter(([, size, limit]) => size >= limit)
    .map(([what, size, limit]) => `${what}: ${size} bytes, the limit ${limit}`);
  assert.deepEqual(over, []);
});

test('every file the page loads is sent compressed, but the pictures', () => {
  const plain = everything().filter((name) => !name.endsWith('.png') &&
    !existsSync(join(BUILD, `${name}.br`)));
  assert.deepEqual(plain, []);
});

test('the runtime carries no file system, terminal or pipe', () => {
  const runtime = readFileSync(RUNTIME, 'utf8');
  const found = ['MEMFS', 'TTY', '___syscall_', '_fd_write', '_fd_read', 'FS.createPath']
    .filter((name) => runtime.includes(name));
  assert.deepEqual(found, []);
});

test('the served names say what the files hold, and the page names them so', () => {
  const page = readFileSync(join(BUILD, 'index.html'), 'utf8');
  for (const kind of ['css', 'js', 'wasm']) {
    const name = builtFile(BUILD, kind);
    // The script names its source map at its end, after what its name is made of.
    const contents = readFileSync(join(BUILD, name)).toString('latin1')
      .replace(/\n\/\/# sourceMappingURL=\S+\n$/, '');
    const digest = createHash('sha256').update(Buffer.from(contents, 'latin1')).digest('hex');
    assert.equal(name, `canal.${digest.slice(0, 10)}.${kind}`);
    assert.ok(page.includes(`"${name}"`), `index.html names ${name}`);
  }
});
