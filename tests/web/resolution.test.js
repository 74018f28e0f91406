// The pixel ratio the page draws at: a phone's 3 is capped at 2 (the canvas's backing store and
// the game's drawing size both) and a ratio under the cap is the device's own; while frames run
// late the page draws at a lower ratio, and the controller behind it steps back up once frames
// keep their time, without swinging.
"use strict";
const assert = require("node:assert/strict");
const path = require("node:path");
const { after, before, describe, it } = require("node:test");
const { GamePage, ROOT, launchBrowser, startServer } = require("./harness");

require(path.join(ROOT, "tools", "web", "resolution.js"));
const Controller = globalThis.JankenResolutionController;

/** Feeds `frames` intervals of `ms`; the scales the controller went through. */
function run(controller, ms, frames) {
  const scales = [];
  for (let i = 0; i < frames; ++i) if (controller.frame(ms)) scales.push(Number(controller.scale.toFixed(3)));
  return scales;
}

describe("the resolution controller", () => {
  it("steps down while frames run late, to its floor, and back up once they keep their time", () => {
    const c = new Controller(2, 0.75);
    assert.deepEqual(run(c, 16.7, 600), [], "on time at the top: nothing changes");
    // 40 ms frames, 2.2 times the limit: steps of 0.64 (the pixels' share that would keep time).
    assert.deepEqual(run(c, 40, 30 * 8), [1.281, 0.82, 0.75]);
    const up = run(c, 16.7, 30 * 60);
    assert.equal(up.at(-1), 2);
    assert.ok(up.every((s, i) => i === 0 || s > up[i - 1]), `only up: ${up}`);
  });

  it("takes back a step up that makes frames late, and waits longer before the next", () => {
    const c = new Controller(2, 0.75);
    assert.deepEqual(run(c, 25, 20), [1.6]); // half a second of late frames
    // On time at 1.6 for 3 s: it tries 2, which is late again.
    assert.deepEqual(run(c, 16.7, 30 * 6), [2]);
    assert.deepEqual(run(c, 25, 20), [1.6]);
    // The next try waits twice as long (6 s), not 3 s.
    assert.deepEqual(run(c, 16.7, 30 * 11), []);
    assert.deepEqual(run(c, 16.7, 30), [2]);
  });

  it("judges very slow frames within a second, and ignores longer gaps (a hidden tab)", () => {
    const c = new Controller(2, 0.75);
    assert.deepEqual(run(c, 5000, 100), []);
    assert.equal(c.scale, 2);
    assert.deepEqual(run(c, 550, 3), [1], "three frames at 2 fps are enough to judge, and take the biggest step");
  });
});

describe("the pixel ratio in use", () => {
  let server, browser;
  before(async () => {
    server = await startServer();
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await server?.stop();
  });

  const sizes = (game) =>
    game.page.evaluate(() => {
      const c = document.getElementById("canvas");
      const r = c.getBoundingClientRect();
      return { w: c.width, h: c.height, cssW: r.width, cssH: r.height, ratio: jankenPixelRatio() };
    });
  const phone = (device) => ({ viewport: { width: 844, height: 390 }, deviceScaleFactor: device, isMobile: true, hasTouch: true });

  for (const [device, used] of [[3, 2], [1.5, 1.5]]) {
    it(`draws at ${used} on a device at ${device}`, async () => {
      const context = await browser.newContext(phone(device));
      const game = await GamePage.open(context, server.url + "/", `ratio ${device}`);
      await game.waitScene("Menu");
      const s = await sizes(game);
      assert.equal(s.ratio, used);
      assert.ok(Math.abs(s.w - s.cssW * used) <= used && Math.abs(s.h - s.cssH * used) <= used, JSON.stringify(s));
      assert.deepEqual((await game.state()).output, [s.w, s.h], "the game draws at the canvas's size");
      assert.deepEqual(game.problems, []);
      await context.close();
    });
  }

  it("draws at a lower ratio while frames run late; the game follows the canvas", async () => {
    const context = await browser.newContext(phone(2));
    const game = await GamePage.open(context, server.url + "/", "slow phone", { dynamicResolution: true });
    await game.waitScene("Menu");
    const cdp = await context.newCDPSession(game.page);
    // A CPU twenty times slower than this one: no frame keeps its time.
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: 20 });
    await game.page.waitForFunction(() => jankenPixelRatio() < 1.5, null, { timeout: 120_000, polling: 500 });
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });
    // The game takes the new size at its next frames.
    for (let tries = 0; ; ++tries) {
      const s = await sizes(game);
      const output = (await game.state()).output;
      if (output[0] === s.w && output[1] === s.h && Math.abs(s.w - s.cssW * s.ratio) <= 2) break;
      assert.ok(tries < 100, `the game draws at ${output}, the canvas is ${s.w}x${s.h} at ${s.ratio}`);
      await game.page.waitForTimeout(100);
    }
    // Taps still land where the buttons show.
    await game.tapToScene("OptionsFromMenu", "Options");
    assert.deepEqual(game.problems, []);
    await context.close();
  });
});
