// The page's service worker: keeps one whole build of the page in the browser, so that the game
// starts with no network (single mode plays; the online screens find no server and say so).
//
// tools/web/stamp_build.js writes the build below: its id (from the hash of every file's
// content) and each file's SHA-256. A changed build is a changed worker, which the browser
// installs beside the running one at the next visit: it fills a cache of its own, named after
// its build, and keeps a file only if its hash is the one listed, so a server that changes builds
// while the cache fills leaves no file of another build in it (the install fails and is tried
// again at the next visit). The page asks for its files with ?build=ID (tools/web/build_url.js),
// and each request is answered from that build's cache: a page keeps loading the files of its own
// build even after a newer worker has taken over. The cache of the build before stays for pages
// still open on it; older ones go.
"use strict";
const BUILD = self.JANKEN_BUILD_STAMP;
const PREFIX = "janken-build-";
const PAGE = "index.html";
// Written into a cache after every file of the build: a cache without it is not one to serve.
const COMPLETE = "build-complete";
const scope = new URL(self.registration.scope);
const cacheName = (id) => PREFIX + id;
const fileUrl = (name) => new URL(name, scope).href;

async function sha256(bytes) {
  const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
  return Array.from(digest, (b) => b.toString(16).padStart(2, "0")).join("");
}

// The page is the server's (it writes the public address into it), so it is checked by the
// build it names rather than by its bytes.
const PAGE_BUILD = /<meta name="janken-build" content="([0-9a-f]+)">/;

async function fill() {
  const name = cacheName(BUILD.id);
  const cache = await caches.open(name);
  if (await cache.match(fileUrl(COMPLETE))) return;
  try {
    for (const [file, hash] of Object.entries(BUILD.files)) {
      // "no-cache": a file the page has just loaded costs a 304, not a second download.
      const response = await fetch(fileUrl(file), { cache: "no-cache" });
      if (!response.ok) throw new Error(`${file}: HTTP ${response.status}`);
      const bytes = await response.clone().arrayBuffer();
      const found = file === PAGE ? (PAGE_BUILD.exec(new TextDecoder().decode(bytes)) || [])[1] : await sha256(bytes);
      const wanted = file === PAGE ? BUILD.id : hash;
      if (found !== wanted) throw new Error(`${file} is not the one of build ${BUILD.id}: the server has another build`);
      await cache.put(fileUrl(file), response);
    }
    await cache.put(fileUrl(COMPLETE), new Response(JSON.stringify({ id: BUILD.id, at: Date.now() })));
  } catch (error) {
    await caches.delete(name);
    throw error;
  }
}

self.addEventListener("install", (event) => {
  event.waitUntil(fill().then(() => self.skipWaiting()));
});

// Keeps this build's cache and the newest one before it; older builds' caches go.
async function dropOldBuilds() {
  const others = [];
  for (const name of await caches.keys()) {
    if (!name.startsWith(PREFIX) || name === cacheName(BUILD.id)) continue;
    const marker = await caches.match(fileUrl(COMPLETE), { cacheName: name });
    others.push({ name, at: marker ? (await marker.json()).at : 0 });
  }
  others.sort((a, b) => b.at - a.at);
  await Promise.all(others.slice(1).map((o) => caches.delete(o.name)));
}

self.addEventListener("activate", (event) => {
  event.waitUntil(dropOldBuilds().then(() => self.clients.claim()));
});

async function answer(id, file, request) {
  const name = cacheName(id);
  if (await caches.has(name)) {
    const cache = await caches.open(name);
    if (await cache.match(fileUrl(COMPLETE))) {
      const hit = await cache.match(fileUrl(file));
      if (hit) return hit;
    }
  }
  return fetch(request);
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  const path = url.pathname.slice(scope.pathname.length);
  if (request.mode === "navigate") {
    // The page at any query (a room link carries its room): this worker's build.
    if (path === "" || path === PAGE) event.respondWith(answer(BUILD.id, PAGE, request));
    return;
  }
  // The game server's own traffic (socket.io, the game service) is not the build's.
  if (!Object.prototype.hasOwnProperty.call(BUILD.files, path)) return;
  const asked = url.searchParams.get("build");
  event.respondWith(answer(asked && /^[0-9a-f]{16}$/.test(asked) ? asked : BUILD.id, path, request));
});
