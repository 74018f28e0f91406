// The page as an installed game: chromium finds it installable (manifest, icons, favicon served
// with their types); after one visit its service worker has the whole build, so with the server
// stopped a reload still opens the menu, a single-mode floor plays and the online screens say the
// server cannot be reached; a new build reaches the page at the visit after the one that found
// it, and a build whose files do not match its worker never becomes the offline copy.
"use strict";
const assert = require("node:assert/strict");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");
const { after, before, describe, it } = require("node:test");
const { DIST, GamePage, ROOT, launchBrowser, launchProfile, startServer, tmpdir } = require("./harness");

const STAMP = path.join(ROOT, "tools", "web", "stamp_build.js");
const WORKER = path.join(ROOT, "tools", "web", "sw.js");

/** The build's id the page shows, and the ids of the complete build caches the browser holds. */
const buildState = (game) =>
  game.page.evaluate(async () => {
    const complete = [];
    for (const name of await caches.keys()) {
      const cache = await caches.open(name);
      if (await cache.match(new URL("build-complete", location.href).href)) complete.push(name.replace("janken-build-", ""));
    }
    return {
      page: document.querySelector('meta[name="janken-build"]').content,
      controlled: !!navigator.serviceWorker.controller,
      caches: complete.sort(),
    };
  });

/** Waits until the page is controlled by a worker whose build's cache is complete. */
async function offlineReady(game, id) {
  for (let tries = 0; ; ++tries) {
    const state = await buildState(game);
    if (state.controlled && state.caches.includes(id)) return;
    if (tries > 480) throw new Error(`no complete offline copy of build ${id}: ${JSON.stringify(state)}`);
    await game.page.waitForTimeout(250);
  }
}

/** Width and height of a PNG, from its header. */
function pngSize(bytes) {
  assert.equal(bytes.subarray(1, 4).toString("latin1"), "PNG");
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

describe("the page installed and offline", () => {
  let server, profile, context, game, id;
  before(async () => {
    server = await startServer();
    // A player's profile: chromium installs nothing from a private window.
    profile = tmpdir();
    context = await launchProfile(profile, { viewport: { width: 1280, height: 720 } });
    game = await GamePage.open(context, server.url + "/", "player");
    id = (await buildState(game)).page;
    assert.match(id, /^[0-9a-f]{16}$/, "the page names its build");
  });
  after(async () => {
    await context?.close();
    await server?.stop();
    if (profile) fs.rmSync(profile, { recursive: true, force: true });
  });

  it("is installable: its manifest, the icons at their sizes and types, a favicon", async () => {
    await game.waitScene("Menu");
    const cdp = await context.newCDPSession(game.page);
    const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
    assert.deepEqual(installabilityErrors, []);
    const manifest = await cdp.send("Page.getAppManifest");
    assert.deepEqual(manifest.errors, []);
    const data = JSON.parse(manifest.data);
    assert.equal(data.display, "fullscreen");
    assert.equal(data.orientation, "landscape");
    assert.ok(data.name && data.short_name && data.theme_color && data.background_color);
    const wanted = new Set(["192x192 any", "512x512 any", "512x512 maskable"]);
    for (const icon of data.icons) {
      const res = await fetch(new URL(icon.src, manifest.url));
      assert.equal(res.headers.get("content-type"), icon.type, icon.src);
      assert.equal(pngSize(Buffer.from(await res.arrayBuffer())).join("x"), icon.sizes, icon.src);
      wanted.delete(`${icon.sizes} ${icon.purpose}`);
    }
    assert.deepEqual([...wanted], [], "icons missing from the manifest");
    // The favicon browsers ask for by themselves, and the one the page names.
    const favicon = await fetch(server.url + "/favicon.ico");
    assert.equal(favicon.headers.get("content-type"), "image/x-icon");
    const ico = Buffer.from(await favicon.arrayBuffer());
    assert.equal(ico.readUInt16LE(2), 1, "an icon directory");
    assert.ok(ico.readUInt16LE(4) >= 1);
    const named = await game.page.evaluate(() => document.querySelector('link[rel="icon"]').href);
    assert.equal(named, server.url + "/favicon.ico");
    await cdp.detach();
    assert.deepEqual(game.problems, []);
  });

  it("after one visit, plays single mode with the server stopped; online finds no server", async () => {
    await offlineReady(game, id);
    await server.stop();
    await game.goto(server.url + "/");
    await game.waitScene("Menu");
    assert.equal((await buildState(game)).page, id);
    await game.tapToScene("SingleModeSelection", "SingleModeSelection");
    await game.tapToScene("CanPlay", "SingleMode");
    await game.scoreAPoint();
    await game.screenshot("offline_floor.png");

    // A fresh page on the same profile (no name yet): the online screens wait and then say so.
    await game.goto(server.url + "/");
    await game.waitScene("Menu");
    await game.tapToScene("OnlineModeSelection", "OnlineModeSelection");
    await game.tap("NameInput");
    await game.type("Offline");
    await game.waitText("Offline");
    await game.tapToScene("CheckBeforeGoOnline", "OnlineModeSelectionType");
    await game.tapToScene("PublicOnlineMode", "PublicOnlineMode");
    await game.waitText("The game server cannot be reached", 90_000);
    await game.screenshot("offline_online.png");
    assert.deepEqual(game.problems.filter((p) => !/ERR_CONNECTION_REFUSED|Failed to load resource/.test(p)), []);
  });
});

describe("a new build of the page", () => {
  let root, server, browser, context;
  before(async () => {
    // A build of its own, served from a folder the test rewrites.
    root = tmpdir();
    for (const name of fs.readdirSync(DIST)) fs.copyFileSync(path.join(DIST, name), path.join(root, name));
    server = await startServer({ JANKEN_WEB_ROOT: root });
    browser = await launchBrowser();
    context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  });
  after(async () => {
    await browser?.close();
    await server?.stop();
    fs.rmSync(root, { recursive: true, force: true });
  });

  // The build's files, as its worker lists them.
  const files = () =>
    Object.keys(JSON.parse(/^self\.JANKEN_BUILD_STAMP = (.*);$/m.exec(fs.readFileSync(path.join(root, "sw.js"), "utf8"))[1]).files);
  // Changes web.js (a marker the page shows) and stamps the folder again: a build with a new id.
  function newBuild(marker) {
    const page = fs.readFileSync(path.join(root, "index.html"), "utf8")
      .replace(/<meta name="janken-build" content="[^"]*">/, '<meta name="janken-build" content="">')
      .replace(/\?build=[0-9a-f]+"/g, '"');
    fs.writeFileSync(path.join(root, "index.html"), page);
    fs.appendFileSync(path.join(root, "web.js"), `\nwindow.jankenTestBuild = ${JSON.stringify(marker)};\n`);
    // The precompressed copies would be older than the file: the server drops them.
    for (const suffix of [".br", ".gz"]) fs.rmSync(path.join(root, "web.js" + suffix), { force: true });
    return execFileSync(process.execPath, [STAMP, root, WORKER, ...files()]).toString().trim();
  }
  const marker = (game) => game.page.evaluate(() => window.jankenTestBuild);

  it("comes in at the visit after the one that found it, each page on its own build's files", async () => {
    const first = newBuild("first");
    const game = await GamePage.open(context, server.url + "/", "player");
    await game.waitScene("Menu");
    await offlineReady(game, first);

    const second = newBuild("second");
    assert.notEqual(second, first);
    // This visit is still the first build's, whole; its worker finds the second build meanwhile.
    await game.goto(server.url + "/");
    assert.equal((await buildState(game)).page, first);
    assert.equal(await marker(game), "first");
    await offlineReady(game, second);
    // The page loads its own build's files even from the new worker.
    const own = await game.page.evaluate(() => fetch(jankenBuildUrl("web.js")).then((r) => r.text()));
    assert.match(own, /jankenTestBuild = "first"/);

    await game.goto(server.url + "/");
    await game.waitScene("Menu");
    assert.equal((await buildState(game)).page, second);
    assert.equal(await marker(game), "second");
    assert.deepEqual((await buildState(game)).caches, [first, second].sort(), "the build before stays for pages open on it");
    assert.deepEqual(game.problems, []);
    await game.page.close();
  });

  it("keeps its offline copy when the server's files are not those of the build its worker names", async () => {
    const game = await GamePage.open(context, server.url + "/", "player");
    await game.waitScene("Menu");
    const before = (await buildState(game)).page;
    await offlineReady(game, before);
    // A new worker and page, with a web.js of yet another build beside them (a server half-way
    // through changing builds).
    const next = newBuild("next");
    fs.appendFileSync(path.join(root, "web.js"), "\nwindow.jankenTestBuild = \"stray\";\n");
    await game.goto(server.url + "/");
    // The browser tries the new worker at this visit; it must not become the one that answers.
    await game.page.evaluate(async () => {
      const reg = await navigator.serviceWorker.getRegistration();
      await reg.update().catch(() => {}); // a failed install rejects
      // Until the new worker has failed or taken over.
      const worker = reg.installing || reg.waiting;
      const settled = () => worker.state === "redundant" || worker.state === "activated";
      if (worker && !settled()) await new Promise((resolve) => worker.addEventListener("statechange", () => settled() && resolve()));
    });
    const state = await buildState(game);
    assert.ok(!state.caches.includes(next), `no cache of the mixed build: ${state.caches}`);
    assert.ok(state.caches.includes(before));
    // Offline, the page is still the whole build it was.
    await server.stop();
    await game.goto(server.url + "/");
    await game.waitScene("Menu");
    assert.equal((await buildState(game)).page, before);
    assert.notEqual(await marker(game), "stray");
    await game.page.close();
  });
});
