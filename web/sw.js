// The page's service worker: it keeps everything the game needs in a cache named after the
// build, so a visit after the first starts with no network. The page comes from that cache
// even when a newer build is on the server; the newer build's worker fetches it in the
// background and waits until the player taps the update bar (the page then saves and reloads).
// Requests to other hosts (the ad-control request) go to the network only.
'use strict';
const BUILD = '@ZEPHYRA_BUILD@';
const CACHE = 'zephyra-' + BUILD;
const FILES = ['./', 'zephyra.js', 'zephyra.wasm', 'zephyra.data', 'DejaVuSans.woff2',
               'DejaVuSans-Bold.woff2', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png',
               'icon-maskable-512.png'];

self.addEventListener('install', (event) => {
  // Past the browser's own cache: a copy it holds may be of the build before.
  event.waitUntil(caches.open(CACHE).then(
      (cache) => cache.addAll(FILES.map((f) => new Request(f, {cache: 'reload'})))));
});

self.addEventListener('activate', (event) => {
  // The builds before this one are of no more use.
  event.waitUntil(caches.keys()
                      .then((names) => Promise.all(names.filter((n) => n.startsWith('zephyra-') &&
                                                                       n !== CACHE)
                                                       .map((n) => caches.delete(n))))
                      .then(() => self.clients.claim()));
});

self.addEventListener('message', (event) => {
  if (event.data && event.data.type === 'update') self.skipWaiting();
});

self.addEventListener('fetch', (event) => {
  const req = event.request;
  if (req.method !== 'GET') return;
  const url = new URL(req.url);
  if (url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope);
  const page = url.pathname === scope.pathname || url.pathname === scope.pathname + 'index.html';
  if (req.mode === 'navigate' && !page) return;
  event.respondWith(caches.open(CACHE)
                        .then((cache) => (page ? cache.match('./') : cache.match(req, {ignoreSearch: true})))
                        .then((hit) => hit || fetch(req)));
});
