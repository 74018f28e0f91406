// Two tabs of the game in one browser never lose progress: the tab opened first owns the saved
// game, a later one says the game is open in another tab and offers to play here (the owner
// writes its last state and hands over), and a tab that no longer owns the save writes nothing,
// whatever its player taps. A store writes only what its own tab changed.
"use strict";
const assert = require("node:assert/strict");
const { after, before, describe, it } = require("node:test");
const { GamePage, launchBrowser, startServer } = require("./harness");

/** A file as IndexedDB holds it, or null. */
const storedFile = (game, name) =>
  game.evaluate((path) => new Promise((resolve, reject) => {
    const open = indexedDB.open("/data");
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      const get = db.transaction(["FILE_DATA"], "readonly").objectStore("FILE_DATA").get(path);
      get.onsuccess = () => {
        db.close();
        // Bytes, whichever typed array the store kept them in.
        const c = get.result && get.result.contents;
        resolve(c ? Array.from(new Uint8Array(c.buffer, c.byteOffset, c.byteLength)).join(",") : null);
      };
      get.onerror = () => reject(get.error);
    };
  }), "/data/" + name);

/** The file as the tab's game has it in memory. */
const memoryFile = (game, name) =>
  game.evaluate((path) => {
    try {
      return Array.from(Module.FS.readFile(path)).join(",");
    } catch {
      return null;
    }
  }, "/data/" + name);

const coverShows = (game) => game.evaluate(() => {
  const cover = document.getElementById("other-tab");
  return cover ? { text: cover.textContent } : null;
});

/** Taps a page element where it shows, as the player's mouse. */
async function tapElement(game, selector) {
  const box = await game.waitFor((s) => document.querySelector(s) !== null, selector, 30_000, selector) && (await game.box(selector));
  await game.page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
}

/** Plays single-mode picks until a floor is won (the floor record is saved then). */
async function winAFloor(game) {
  await game.waitScene("Menu");
  await game.tapToScene("SingleModeSelection", "SingleModeSelection");
  await game.tapToScene("CanPlay", "SingleMode");
  const score = async () => {
    const { texts } = await game.state();
    const i = texts.indexOf("Score");
    return i >= 0 && i + 1 < texts.length ? Number(texts[i + 1]) : NaN;
  };
  let pick = 0;
  for (let tries = 0; !(await score() > 0); ++tries) {
    assert.ok(tries < 200, "no pick scored");
    if (await game.tapIfShown(`SelectOption:${pick % 3}`)) ++pick;
    await game.page.waitForTimeout(300);
  }
}

describe("two tabs of the game", () => {
  let server, browser;
  // Each case in a browser profile of its own (its own IndexedDB and locks).
  const newContext = () => browser.newContext({ viewport: { width: 1280, height: 720 } });
  before(async () => {
    server = await startServer();
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await server?.stop();
  });

  it("a store writes only the files its own tab changed", async () => {
    const context = await newContext();
    const game = await GamePage.open(context, server.url + "/", "alone");
    await game.waitScene("Menu");
    // Another writer (another tab, as far as this one knows) leaves a newer save in IndexedDB.
    const newer = "1,2,3,4";
    await game.evaluate((bytes) => new Promise((resolve, reject) => {
      const open = indexedDB.open("/data");
      open.onsuccess = () => {
        const db = open.result;
        const tx = db.transaction(["FILE_DATA"], "readwrite");
        tx.objectStore("FILE_DATA").put({ timestamp: new Date(), mode: 33206, contents: new Uint8Array(bytes.split(",").map(Number)) },
          "/data/zndk.save");
        tx.oncomplete = () => { db.close(); resolve(); };
        tx.onerror = () => reject(tx.error);
      };
    }), newer);
    // This tab changes its preferences: prefs.json is stored, its old zndk.save is not.
    const prefsBefore = await storedFile(game, "prefs.json");
    await game.tapToScene("OptionsFromMenu", "Options");
    await game.waitTappable("SelectRightControl");
    await game.tap("SelectRightControl");
    for (let tries = 0; (await storedFile(game, "prefs.json")) === prefsBefore; ++tries) {
      assert.ok(tries < 100, "the preferences were never stored");
      await game.page.waitForTimeout(100);
    }
    assert.equal(await storedFile(game, "zndk.save"), newer, "the other writer's save is left as it was");
    await context.close();
  });

  it("a climb's coins reach IndexedDB the moment the tab is hidden, with no frame after it", async () => {
    const context = await newContext();
    const game = await GamePage.open(context, server.url + "/", "climbing");
    await winAFloor(game);
    const before = await memoryFile(game, "zndk.save");
    // A hidden tab gets no more frames, and a closed one never comes back: the page's hidden
    // event alone must book and store the climb.
    await game.evaluate(() => {
      Module.pauseMainLoop();
      Object.defineProperty(document, "hidden", { configurable: true, get: () => true });
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "hidden" });
      document.dispatchEvent(new Event("visibilitychange"));
    });
    const booked = await memoryFile(game, "zndk.save");
    assert.notEqual(booked, before, "the climb's coins were not booked when the page was hidden");
    for (let tries = 0; (await storedFile(game, "zndk.save")) !== booked; ++tries) {
      assert.ok(tries < 100, "the booked climb never reached IndexedDB");
      await game.page.waitForTimeout(100);
    }
    await context.close();
  });

  it("keeps the newer tab's progress: the older tab hands over and writes nothing after", async () => {
    const context = await newContext();
    const older = await GamePage.open(context, server.url + "/", "tab B (opened first)");
    await older.waitScene("Menu");
    await older.tapToScene("OptionsFromMenu", "Options");
    await older.waitTappable("ChangeMusicVolume");
    const slider = await older.tapPoint("ChangeMusicVolume");
    const newer = await GamePage.open(context, server.url + "/", "tab A");
    await newer.waitScene("Menu");
    const cover = await newer.waitFor(() => {
      const c = document.getElementById("other-tab");
      return c && c.textContent;
    }, undefined, 10_000, "the other-tab notice");
    assert.match(cover, /The game is open in another tab\./);
    assert.equal(await coverShows(older), null, "the tab that owns the save plays on");

    // "Play here": the older tab writes its last state and lets go; the newer one reloads with it.
    await tapElement(newer, "#play-here");
    await newer.waitFor(() => window.jankenSaveOwner === true && window.jankenFirstFrameAt !== undefined, undefined, 120_000,
      "the newer tab owning the save");
    assert.equal(await coverShows(newer), null);
    assert.ok(await coverShows(older), "the older tab now says the game is open in another tab");

    await winAFloor(newer);
    const progress = await memoryFile(newer, "zndk.save");
    for (let tries = 0; (await storedFile(newer, "zndk.save")) !== (await memoryFile(newer, "zndk.save")); ++tries) {
      assert.ok(tries < 100, "the newer tab's progress was never stored");
      await newer.page.waitForTimeout(100);
    }
    assert.notEqual(progress, await memoryFile(older, "zndk.save"), "the older tab holds a stale save");

    // The older tab's player moves the music volume: the notice over it takes the tap, and
    // nothing of the older tab is written.
    await older.page.bringToFront();
    const box = await older.box("#canvas");
    await older.page.mouse.click(box.x + slider.x - 150, box.y + slider.y);
    await older.page.waitForTimeout(2000);
    assert.equal(await storedFile(newer, "zndk.save"), await memoryFile(newer, "zndk.save"), "the newer tab's progress stays");
    assert.deepEqual(older.problems.filter((p) => !/404/.test(p)), []);
    assert.deepEqual(newer.problems, []);
  });
});
