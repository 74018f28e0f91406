// The browser build in chromium, served by the real game server: it boots to the menu, taps at
// the buttons' places work, the browser's Back button is the game's back key (an entry per
// screen), a reload finds the preferences and the saved game again (IndexedDB), a
// single-mode floor plays by taps, and the voices that come after the first frame sound even in a
// fight that opened before they arrived.
"use strict";
const assert = require("node:assert/strict");
const { after, before, describe, it } = require("node:test");
const { GamePage, launchBrowser, startServer } = require("./harness");

const readData = (page) =>
  page.evaluate(() => {
    const out = {};
    for (const name of Module.FS.readdir("/data")) {
      if (name === "." || name === "..") continue;
      const stat = Module.FS.stat("/data/" + name);
      if (Module.FS.isFile(stat.mode)) out[name] = Array.from(Module.FS.readFile("/data/" + name)).join(",");
    }
    return out;
  });

describe("the game in a browser", () => {
  let server, browser, context, game;
  before(async () => {
    server = await startServer();
    browser = await launchBrowser();
    // A phone-like pixel ratio: the canvas must render at device pixels.
    context = await browser.newContext({ viewport: { width: 1280, height: 720 }, deviceScaleFactor: 2 });
    game = await GamePage.open(context, server.url + "/", "player");
  });
  after(async () => {
    await browser?.close();
    await server?.stop();
  });

  it("boots to the menu, fills the window at the device's pixel ratio, with no error", async () => {
    await game.waitScene("Menu");
    const layout = await game.evaluate(() => {
      const c = document.getElementById("canvas");
      const r = c.getBoundingClientRect();
      return { w: c.width, h: c.height, cssW: r.width, cssH: r.height, loading: getComputedStyle(document.getElementById("loading")).display };
    });
    assert.equal(layout.loading, "none");
    assert.equal(layout.cssW, 1280);
    assert.equal(layout.cssH, 720);
    assert.equal(layout.w, 2560);
    assert.equal(layout.h, 1440);
    await game.waitText("Single Player");
    // The fonts it started with are cut down to the game's texts; the full ones take their place.
    await game.waitFor(() => window.jankenFullFontsAt !== undefined, undefined, 60_000);
    const font = await game.evaluate(() => Module.FS.stat("/usr/share/fonts/opentype/mplus/Mplus2-Bold.otf").size);
    assert.ok(font > 1_000_000, `the full Japanese font is in place (${font} bytes)`);
    await game.screenshot("menu.png");
    assert.deepEqual(game.problems, []);
  });

  it("keeps a history entry per screen: the browser's Back is the game's back key", async () => {
    await game.tapToScene("OptionsFromMenu", "Options");
    assert.equal(await game.historyEntry(), 1);
    await game.waitSettled(); // the doors open before the screen takes input
    await game.tap("SelectRightControl");
    await game.backToScene("Menu");
    assert.equal(await game.historyEntry(), 0);
    // Forward leads nowhere in a game: the page goes back to the entry of the screen it shows.
    await game.page.goForward();
    await game.waitFor(() => history.state && history.state.janken === 0);
    assert.equal((await game.state()).scene, "Menu");

    // Back while the doors move towards the options: the back key does there what it does,
    // and the history ends up matching the screen the game shows.
    await game.waitSettled(); // a screen whose doors still move lets a tap pass unheeded
    await game.tap("OptionsFromMenu");
    await game.waitFor(() => history.state && history.state.janken === 1, undefined, 60_000)
      .catch(() => assert.fail("tapping Options never led there"));
    await game.page.goBack();
    await game.waitSettled(); // the doors settle, wherever the key led
    const { scene } = await game.state();
    assert.equal(await game.historyEntry(), { Menu: 0, Options: 1 }[scene], scene);
    if (scene === "Options") await game.backToScene("Menu");

    // A pop-up takes a back key too, even over the first screen: Back closes it, the page stays.
    await game.waitTappable("ShowAchievements");
    await game.tap("ShowAchievements");
    await game.waitFor(() => history.state && history.state.janken === 1);
    assert.equal(await game.tapPoint("ShowAchievements"), null, "the pop-up lies over the menu");
    await game.screenshot("menu_popup.png");
    await game.page.goBack();
    await game.waitTappable("ShowAchievements");
    assert.equal(await game.historyEntry(), 0);
    assert.equal((await game.state()).scene, "Menu");
    assert.match(game.page.url(), new RegExp("^" + server.url));
    assert.deepEqual(game.problems, []);
  });

  it("finds the preferences and the saved game again after a reload", async () => {
    const before = await readData(game);
    assert.ok("zndk.save" in before && "prefs.json" in before, `stored files: ${Object.keys(before)}`);
    await game.goto(server.url + "/");
    await game.waitScene("Menu");
    const afterReload = await readData(game);
    for (const [name, text] of Object.entries(before)) assert.equal(afterReload[name], text, name);
    await game.screenshot("menu_after_reload.png");
    assert.deepEqual(game.problems, []);
  });

  it("plays a single-mode floor by taps through the selection screen", async () => {
    // The selection screen reads a stored profile that may lack keys: what the game catches on
    // the desktop must not stop the page's main loop here.
    await game.waitScene("Menu");
    await game.tapToScene("SingleModeSelection", "SingleModeSelection");
    await game.waitSettled();
    await game.screenshot("single_selection.png");
    await game.tapToScene("CanPlay", "SingleMode");
    await game.scoreAPoint();
    await game.screenshot("single_floor.png");
    assert.deepEqual(game.problems, []);
  });

  it("fills in the voices of a fight that opened before they arrived", async () => {
    const held = await browser.newContext({ viewport: { width: 1280, height: 720 } });
    try {
      // The voices and the fight music wait until the fight is on screen.
      let release;
      const arrived = new Promise((resolve) => { release = resolve; });
      await held.route(/\/later\.data/, async (route) => { await arrived; await route.continue(); });
      const late = await GamePage.open(held, server.url + "/", "late voices");
      const silent = [];
      late.page.on("console", (m) => { if (/plays as silence/.test(m.text())) silent.push(m.text()); });
      await late.waitScene("Menu");
      await late.tapToScene("SingleModeSelection", "SingleModeSelection");
      await late.tapToScene("CanPlay", "SingleMode");
      await late.tap("SelectOption:0"); // the fighters, their voices loaded, ask for a hand
      assert.equal(await late.evaluate(() => window.jankenLaterFilesAt), undefined);
      release();
      await late.waitFor(() => window.jankenLaterFilesAt !== undefined, undefined, 60_000);
      await late.scoreAPoint();
      assert.deepEqual(silent, []);
      assert.deepEqual(late.problems, []);
    } finally {
      await held.close();
    }
  });
});
