// The offline copy: the files the game starts with are cached when this worker installs, anything
// else the page fetches (the test build, the large icons) when it is first fetched, and requests
// are answered from that copy first, so after one visit the game starts without a network. A new
// build changes the version below, which installs a fresh copy and drops the old one. What goes
// into a copy comes from the server, never from the browser's HTTP cache, which a host may let
// keep the previous version's files for a while: a copy of the new worker holding old files (or
// old code beside new) would be served as it is until the version after it.
var VERSION = '@KNIT_SITE_VERSION@';
var CACHE = 'knitshop-' + VERSION;
// What the game needs to start. The large icons are the browser's to fetch when the game is added
// to the home screen.
var FILES = ['./', 'index.html', 'knitshop.js', 'knitshop.wasm', 'manifest.webmanifest', 'icon-32.png'];

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(FILES.map(function (f) { return new Request(f, {cache: 'reload'}); }));
  })
    .then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return n.indexOf('knitshop-') === 0 && n !== CACHE; })
      .map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (event) {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(event.request, {ignoreSearch: true}).then(function (hit) {
      if (hit) return hit;
      var own = new URL(event.request.url).origin === self.location.origin;
      // A navigation's request cannot be remade; only the page is fetched that way, and it is in the copy.
      var fresh = own && event.request.mode !== 'navigate' ? new Request(event.request, {cache: 'no-cache'}) : event.request;
      return fetch(fresh).then(function (response) {
        if (response.ok && own) cache.put(event.request, response.clone());
        return response;
      });
    });
  }));
});
