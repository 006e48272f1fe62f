// Static file servers on 127.0.0.1 for the web build: a plain one, as any static host would
// serve the files, and the README's compressing command (http-server, which sends the .br and
// .gz files that scripts/build-web writes). Run directly (node serve.mjs DIR [PORT]) the plain
// one serves DIR until stopped.
import { spawn } from 'node:child_process';
import { createServer } from 'node:http';
import { createServer as createNetServer } from 'node:net';
import { readdirSync, readFileSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { dirname, extname, join, resolve, sep } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const HERE = dirname(fileURLToPath(import.meta.url));

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

// The file under `root` that `url` names, or null for a path that leaves it.
function fileFor(root, url) {
  const path = decodeURIComponent(new URL(url, 'http://localhost').pathname);
  const file = resolve(join(root, path.endsWith('/') ? `${path}index.html` : path));
  return file === root || file.startsWith(root + sep) ? file : null;
}

// Serves `directory` on a free port (or `port`); resolves to { url, close }.
export async function serve(directory, port = 0) {
  const root = resolve(directory);
  const server = createServer(async (request, response) => {
    const file = fileFor(root, request.url);
    try {
      if (file === null) throw new Error('outside the served folder');
      const body = await readFile(file);
      const type = TYPES[extname(file)] ?? 'application/octet-stream';
      response.writeHead(200, { 'Content-Type': type, 'Cache-Control': 'no-store' });
      response.end(body);
    } catch {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('not found\n');
    }
  });
  await new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', done);
  });
  const url = `http://127.0.0.1:${server.address().port}/`;
  const close = () => new Promise((done) => {
    server.close(done);
    server.closeAllConnections();
  });
  return { url, close };
}

// What the build's service worker keeps: the page's address './' and the files it loads.
export function keptFiles(directory) {
  return Object.keys(keptDigests(directory));
}

// The name of the build's file of `kind` ('js', 'css' or 'wasm'), named by its contents:
// canal.HASH.js.
export function builtFile(directory, kind) {
  const pattern = new RegExp(`^canal\\.[0-9a-f]{10}\\.${kind}$`);
  const names = readdirSync(directory).filter((name) => pattern.test(name));
  if (names.length !== 1) throw new Error(`${directory}: ${names.length} canal.*.${kind} files`);
  return names[0];
}

// The digest the build's service worker checks for each address it keeps.
export function keptDigests(directory) {
  const worker = readFileSync(join(directory, 'sw.js'), 'utf8');
  return JSON.parse(/\bFILES ?= ?(\{[^}]*\})/.exec(worker)[1]);
}

export function freePort() {
  return new Promise((done, fail) => {
    const server = createNetServer();
    server.once('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

// Serves `directory` with the README's command, `npx http-server@14.1.1 DIR -b -g -p 8000`, on
// 127.0.0.1 and a free port, from this folder's node_modules; resolves to { url, close }.
export async function serveCompressed(directory) {
  const port = await freePort();
  const server = spawn(join(HERE, 'node_modules', '.bin', 'http-server'),
    [resolve(directory), '-b', '-g', '-p', String(port), '-a', '127.0.0.1', '-s'],
    { stdio: 'ignore' });
  const url = `http://127.0.0.1:${port}/`;
  const exited = new Promise((done) => server.once('exit', done));
  for (let tries = 0; ; ++tries) {
    try {
      await fetch(url, { method: 'HEAD' });
      break;
    } catch (error) {
      if (tries === 100 || server.exitCode !== null) {
        server.kill();
        throw new Error(`http-server did not start: ${error.message}`);
      }
      await new Promise((done) => setTimeout(done, 50));
    }
  }
  return { url, close: () => { server.kill(); return exited; } };
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? '').href) {
  const { url } = await serve(process.argv[2] ?? '.', Number(process.argv[3] ?? 0));
  console.log(`serving ${process.argv[2] ?? '.'} at ${url}`);
}
