// The page's service worker: keeps the page's files, taken on the first visit, and serves them
// from there, so that the page loads and runs without a network. Each build has a version of its
// own (its commit and its files, written in by scripts/build-web); a new build's worker takes
// the files anew and drops the copies of earlier builds of the same page once it is active.
// Every copy is checked against the digest the build wrote for it, when it is taken and each
// time it is served: a copy that does not match (damaged, or a login page that a network gave in
// its place) is never served while the server has the right one, and is replaced by it at once.
'use strict';

const VERSION = '@VERSION@';
// The addresses the worker keeps, relative to its scope ('./' is the page), and the SHA-256
// digest of each one's contents, as an integrity attribute writes it.
const FILES = '@FILES@';

// Caches are the origin's, which may hold other pages: this page's have its scope in the name.
const SCOPE = self.registration.scope;
const PREFIX = `canal ${SCOPE} `;
const CACHE = PREFIX + VERSION;

async function digestOf(response) {
  const hash = new Uint8Array(await crypto.subtle.digest('SHA-256',
    await response.clone().arrayBuffer()));
  return `sha256-${btoa(String.fromCharCode(...hash))}`;
}

// The server's copy of `address`, and whether it is the one this build kept.
async function fromServer(address) {
  const response = await fetch(new Request(new URL(address, SCOPE), { cache: 'no-cache' }));
  return { response, right: response.ok && await digestOf(response) === FILES[address] };
}

// Takes every file, each as its digest says, or fails the install (tried again on a later
// visit): nothing is kept that the build did not make.
async function keepAll() {
  const cache = await caches.open(CACHE);
  await Promise.all(Object.keys(FILES).map(async (address) => {
    const { response, right } = await fromServer(address);
    if (!right) throw new Error(`${address} from the server is not this build's`);
    await cache.put(new URL(address, SCOPE).href, response);
  }));
}

self.addEventListener('install', (event) => {
  event.waitUntil(keepAll().then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names
      .filter((name) => name.startsWith(PREFIX) && name !== CACHE)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The address in FILES that `request` asks for, or null: the page itself under any of its
// addresses (index.html, ?lang=en) is './'.
function keptAddress(request) {
  const url = new URL(request.url);
  const scope = new URL(SCOPE);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  let address = url.pathname.slice(scope.pathname.length);
  if (address === '' || (request.mode === 'navigate' && address === 'index.html')) address = './';
  return Object.hasOwn(FILES, address) ? address : null;
}

// The kept copy when it is right; else the server's, kept in its place when it is right. A
// wrong copy is never served: without the server, the request fails as it would offline.
async function respond(address) {
  const cache = await caches.open(CACHE);
  const key = new URL(address, SCOPE).href;
  const kept = await cache.match(key);
  if (kept && await digestOf(kept) === FILES[address]) return kept;
  if (kept) await cache.delete(key);
  const { response, right } = await fromServer(address);
  if (right) await cache.put(key, response.clone());
  return response;
}

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  const address = keptAddress(event.request);
  if (address !== null) event.respondWith(respond(address));
});
