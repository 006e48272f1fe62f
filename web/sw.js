// The page's service worker: keeps the page's files, taken on the first visit, and serves them
// from there, so that the page loads and runs without a network. Each build has a version of its
// own (its commit and its files, written in by scripts/build-web); a new build's worker takes
// the files anew and drops the copies of earlier builds of the same page once it is active.
'use strict';

const VERSION = '@VERSION@';
const FILES = '@FILES@'; // the page's address './' and the files it loads

// Caches are the origin's, which may hold other pages: this page's have its scope in the name.
const PREFIX = `canal ${self.registration.scope} `;
const CACHE = PREFIX + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((file) => new Request(file, { cache: 'no-cache' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names
      .filter((name) => name.startsWith(PREFIX) && name !== CACHE)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The page itself under any of its addresses (index.html, ?lang=en) is the copy of './'.
function keptRequest(request) {
  const url = new URL(request.url);
  if (request.mode === 'navigate' && url.pathname.endsWith('/index.html')) {
    url.pathname = url.pathname.slice(0, -'index.html'.length);
  }
  url.search = '';
  url.hash = '';
  return url.href;
}

self.addEventListener('fetch', (event) => {
  const { request } = event;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(keptRequest(request)))
    .then((kept) => kept ?? fetch(request)));
});
