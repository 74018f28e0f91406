// The browser build as a phone plays it (touch, pixel ratio 3, 844×390 and 390×844) and as a
// desktop window: the canvas follows the viewport through resizes, fullscreen and rotation; the
// sound starts on the first touch with no autoplay allowance; key chips stay away from a
// touch-only player; every control takes taps on at least 44 CSS px on an 844×390 phone; the
// browser's Back in a level opens the pause menu.
"use strict";
const assert = require("node:assert/strict");
const { after, before, describe, it } = require("node:test");
const { GamePage, launchBrowser, startServer } = require("./harness");

const PHONE = { isMobile: true, hasTouch: true, deviceScaleFactor: 3 };
const PROFILES = [
  { name: "phone in landscape", options: { ...PHONE, viewport: { width: 844, height: 390 } }, touch: true },
  { name: "phone held upright", options: { ...PHONE, viewport: { width: 390, height: 844 } }, touch: true },
  { name: "desktop window", options: { viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1 }, touch: false },
];

/** Controls of the screen shown whose tap area is smaller than 44×44 CSS px around their centre. */
async function smallTargets(game) {
  return game.evaluate(() => {
    const controls = JSON.parse(Module.UTF8ToString(Module._janken_probe_tappables()));
    const r = Module.canvas.getBoundingClientRect();
    const hit = (x, y) => Module.UTF8ToString(Module.ccall("janken_probe_hit", "number", ["number", "number"], [x, y]));
    const small = [];
    for (const c of controls) {
      const reach = 21.5; // a 44 px square, minus rounding
      const points = [[0, 0], [reach, 0], [-reach, 0], [0, reach], [0, -reach]]
        .map(([dx, dy]) => [c.x + dx, c.y + dy]).filter(([x, y]) => x >= 0 && y >= 0 && x < r.width && y < r.height);
      const missed = points.filter(([x, y]) => hit(x, y) !== c.name);
      if (missed.length) small.push(`${c.name} (${Math.round(c.w)}×${Math.round(c.h)}) misses ${JSON.stringify(missed.map((p) => p.map(Math.round)))}`);
    }
    return small;
  });
}

/** The canvas against the visible area, and the size the game draws at. */
async function layout(game) {
  const page = await game.evaluate(() => {
    const c = document.getElementById("canvas");
    const r = c.getBoundingClientRect();
    const v = window.visualViewport;
    const turn = getComputedStyle(document.getElementById("turn")).display !== "none";
    return { css: [r.width, r.height], backing: [c.width, c.height], area: [v.width, v.height], ratio: jankenPixelRatio(), turn,
             fullscreen: Boolean(document.fullscreenElement) };
  });
  return { ...page, output: (await game.state()).output };
}

/** Waits until the canvas fills the visible area at the pixel ratio in use and the game draws at its size. */
async function expectFollows(game, what) {
  let last;
  try {
    await game.waitFor(() => {
      const c = document.getElementById("canvas");
      const r = c.getBoundingClientRect();
      const v = window.visualViewport;
      const state = JSON.parse(Module.UTF8ToString(Module._janken_probe_state()));
      const ratio = jankenPixelRatio(); // the device's, capped at 2
      return Math.abs(r.width - v.width) < 1 && Math.abs(r.height - v.height) < 1 &&
        Math.abs(c.width - r.width * ratio) <= ratio &&
        Math.abs(c.height - r.height * ratio) <= ratio &&
        state.output[0] === c.width && state.output[1] === c.height;
    }, undefined, 10_000);
  } catch (error) {
    last = await layout(game);
    assert.fail(`${what}: the canvas does not follow the viewport: ${JSON.stringify(last)}`);
  }
}

for (const profile of PROFILES) {
  describe(`the page on a ${profile.name}`, () => {
    let server, browser, context, game;
    before(async () => {
      server = await startServer();
      browser = await launchBrowser();
      context = await browser.newContext(profile.options);
      game = await GamePage.open(context, server.url + "/", profile.name, { touch: profile.touch });
      await game.waitScene("Menu");
    });
    after(async () => {
      await browser?.close();
      await server?.stop();
    });

    it("fills the viewport at its pixel ratio, and follows every change of it", async () => {
      await expectFollows(game, "at the start");
      const { width, height } = profile.options.viewport;
      // A window resized both ways, a phone turned and turned back.
      const changes = profile.touch
        ? [[height, width], [width, height]]
        : [[1600, 900], [1000, 700], [width, height]];
      for (const [w, h] of changes) {
        await game.page.setViewportSize({ width: w, height: h });
        await expectFollows(game, `at ${w}×${h}`);
        const upright = profile.touch && h > w;
        const l = await layout(game);
        assert.equal(l.turn, upright, `at ${w}×${h} the turn-your-phone cover shows exactly while the phone is upright`);
        if (!upright) await game.waitTappable("SingleModeSelection", 10_000);
      }
      await game.screenshot(`viewport_${profile.name.replace(/ /g, "_")}.png`);
      assert.deepEqual(game.problems, []);
    });

    it("starts its sound on the player's first tap, with no autoplay allowance", async () => {
      const audio = () => game.evaluate(() => (Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : "none"));
      assert.equal(await audio(), "suspended", "no sound before the player's gesture");
      const { width, height } = profile.options.viewport;
      if (profile.touch && height > width) {
        // Upright, the cover takes the tap (it asks for fullscreen and landscape).
        await game.tapAt(width / 2, height / 2);
      } else {
        await game.waitTappable("OptionsFromMenu");
        await game.tap("OptionsFromMenu");
      }
      await game.waitFor(() => Module.SDL2.audioContext.state === "running", undefined, 10_000, "the sound running");
      if (!(profile.touch && height > width)) {
        await game.waitScene("Options");
        await game.backToScene("Menu");
      }
    });

    it("shows the turn-your-phone cover alone where landscape cannot be locked", { skip: !profile.touch }, async () => {
      const { width, height } = profile.options.viewport;
      if (height < width) {
        assert.equal((await layout(game)).turn, false);
        return;
      }
      // The browser here refuses the landscape lock: the cover stays, with nothing else over the game.
      await game.tapAt(width / 2, height / 2);
      await game.page.waitForTimeout(500);
      const seen = await game.evaluate(() => {
        const turn = document.getElementById("turn");
        const points = [[0.5, 0.5], [0.95, 0.97], [0.05, 0.03]];
        return points.map(([x, y]) => turn.contains(document.elementFromPoint(innerWidth * x, innerHeight * y)));
      });
      assert.deepEqual(seen, [true, true, true], "the cover is the only picture on the page");
      await game.screenshot("turn_your_phone.png");
    });

    it("enters fullscreen from its button and follows the page in and out of it", { skip: profile.touch }, async () => {
      if ((await game.state()).scene !== "Menu") await game.backToScene("Menu");
      const box = await game.box("#fullscreen");
      await game.page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
      await game.waitFor(() => Boolean(document.fullscreenElement), undefined, 10_000, "fullscreen");
      await expectFollows(game, "in fullscreen");
      await game.waitTappable("SingleModeSelection", 10_000);
      await game.page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
      await game.waitFor(() => !document.fullscreenElement, undefined, 10_000, "fullscreen left");
      await expectFollows(game, "after fullscreen");
    });

    it("shows key chips only once a key has been pressed", async () => {
      const { width, height } = profile.options.viewport;
      if (profile.touch && height > width) {
        // Turned to landscape: the taps below are aimed at the new layout, once the game draws it.
        await game.page.setViewportSize({ width: height, height: width });
        await expectFollows(game, "turned to landscape");
      }
      if ((await game.state()).scene !== "Menu") await game.backToScene("Menu");
      await game.tapToScene("SingleModeSelection", "SingleModeSelection");
      await game.waitTappable("CanPlay");
      assert.equal((await game.state()).keyChips, 0, "no key chips before a key press");
      await game.page.keyboard.press("Shift");
      await game.waitFor(() => JSON.parse(Module.UTF8ToString(Module._janken_probe_state())).keyChips > 0, undefined, 5000,
        "key chips after a key press");
    });

    it("opens the pause menu on the browser's Back in a level; a second Back leaves the climb", async () => {
      await game.tapToScene("CanPlay", "SingleMode");
      await game.waitTappable("Pause");
      // Back as the level opens (doors still moving) is let pass, as the pause button is: a
      // player presses again.
      for (let tries = 0; !(await game.state()).paused; ++tries) {
        assert.ok(tries < 20, "Back never opened the pause menu");
        assert.equal((await game.state()).scene, "SingleMode", "Back left the level");
        await game.page.goBack();
        await game.page.waitForTimeout(500);
      }
      assert.equal((await game.state()).scene, "SingleMode");
      await game.waitTappable("Resume");
      // The entry Back took is given back: a second Back is the game's again.
      await game.waitFor(() => history.state && history.state.janken === 2, undefined, 10_000, "the history entry back");
      await game.backToScene("SingleModeSelection");
      assert.deepEqual(game.problems, []);
    });

    it("gives every control at least 44 CSS px to tap", { skip: profile.options.viewport.width !== 844 }, async () => {
      const seen = {};
      // Each screen once its doors have opened and its controls have come in.
      const settle = () => game.page.waitForTimeout(1500);
      await game.waitTappable("CanPlay");
      await settle();
      seen.selection = await smallTargets(game);
      await game.tapToScene("CanPlay", "SingleMode");
      await game.waitTappable("Pause");
      await settle();
      seen.level = await smallTargets(game);
      await game.tap("Pause");
      await game.waitTappable("Resume");
      seen.pause = await smallTargets(game);
      await game.tap("Back");
      await game.waitScene("SingleModeSelection");
      await game.backToScene("Menu");
      await game.waitTappable("SingleModeSelection");
      await settle();
      seen.menu = await smallTargets(game);
      await game.tapToScene("OptionsFromMenu", "Options");
      await game.waitTappable("SelectRightControl");
      await settle();
      seen.options = await smallTargets(game);
      assert.deepEqual(seen, { selection: [], level: [], pause: [], menu: [], options: [] });
    });

    it("takes the arrows and Enter on the menu", { skip: profile.touch }, async () => {
      if ((await game.state()).scene !== "Menu") await game.backToScene("Menu");
      await game.waitTappable("OptionsFromMenu");
      await game.page.waitForTimeout(1000); // the doors open before the screen takes input
      for (const key of ["ArrowDown", "ArrowDown", "Enter"]) await game.page.keyboard.press(key);
      await game.waitScene("Options", 10_000);
      await game.backToScene("Menu");
    });
  });
}
