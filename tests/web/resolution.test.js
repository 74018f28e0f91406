// The pixel ratio the page draws at: a phone's 3 is capped at 2 (the canvas's backing store and
// the game's drawing size both), and a ratio under the cap is the device's own.
"use strict";
const assert = require("node:assert/strict");
const { after, before, describe, it } = require("node:test");
const { GamePage, launchBrowser, startServer } = require("./harness");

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

  for (const [device, used] of [[3, 2], [1.5, 1.5]]) {
    it(`draws at ${used} on a device at ${device}`, async () => {
      const context = await browser.newContext({ viewport: { width: 844, height: 390 }, deviceScaleFactor: device, isMobile: true, hasTouch: true });
      const game = await GamePage.open(context, server.url + "/", `ratio ${device}`);
      await game.waitScene("Menu");
      const sizes = await game.page.evaluate(() => {
        const c = document.getElementById("canvas");
        const r = c.getBoundingClientRect();
        return { w: c.width, h: c.height, cssW: r.width, cssH: r.height, ratio: jankenPixelRatio() };
      });
      assert.equal(sizes.ratio, used);
      assert.equal(sizes.w, Math.floor(sizes.cssW * used));
      assert.equal(sizes.h, Math.floor(sizes.cssH * used));
      assert.deepEqual((await game.state()).output, [sizes.w, sizes.h], "the game draws at the canvas's size");
      assert.deepEqual(game.problems, []);
      await context.close();
    });
  }
});
