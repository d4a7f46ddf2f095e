// Keeps the page's files, so that the page loads with no server and no network once
// it has been loaded. Each file comes from the network while there is one, and what
// came is kept: a new build is what a reload gives, and what is kept from then on.
'use strict';
var KEPT = 'dnasaver';
var FILES = ['./', 'dnasaver.js', 'dnasaver.wasm', 'manifest.webmanifest',
             'dnasaver-48.png', 'dnasaver-192.png', 'dnasaver-512.png'];

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(KEPT).then(function (kept) {
    return kept.addAll(FILES.map(function (file) { return new Request(file, { cache: 'reload' }); }));
  }).then(function () { return self.skipWaiting(); }));
});
self.addEventListener('activate', function (event) {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  // The page under any address of its folder (?show=F, ?saver) is the one page.
  var key = request.mode === 'navigate' ? new URL('./', location.href).href : request.url.replace(/[?#].*$/, '');
  event.respondWith(fetch(request, { cache: 'no-cache' }).then(function (response) {
    if (response.ok) {
      var copy = response.clone();
      caches.open(KEPT).then(function (kept) { return kept.put(key, copy); });
    }
    return response;
  }, function (error) {
    return caches.match(key).then(function (kept) {
      if (kept) return kept;
      throw error;
    });
  }));
});
