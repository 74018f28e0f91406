#!/usr/bin/env node
// Prints the browser build's budget: bytes transferred (compressed) before the first menu frame,
// the time from navigation to that frame in headless chromium beside the desktop binary's start
// to its first frame in the same run, and the frames per second of a single-mode fight at 1280x720
// (screenshot: build/web/screenshots/budget_fight.png).
//   node tools/web/budget.js          (after bash tools/web.sh and a desktop build)
"use strict";
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { GamePage, launchBrowser, startServer, ROOT } = require("../../tests/web/harness");

const MB = 1024 * 1024;

// A first visit (nothing cached): what the page fetched before its first menu frame, by the
// browser's own resource timing (transfer sizes: compressed bodies and headers), and what came after.
async function firstMenuFrame(browser, url) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send("Network.enable");
  await cdp.send("Network.setCacheDisabled", { cacheDisabled: true });
  await page.goto(url);
  await page.waitForFunction(() => window.jankenFirstFrameAt !== undefined, null, { timeout: 120_000 });
  await page.waitForFunction(() => window.jankenFullFontsAt !== undefined, null, { timeout: 120_000 });
  const timing = await page.evaluate(() => {
    const first = window.jankenFirstFrameAt;
    const entries = [...performance.getEntriesByType("navigation"), ...performance.getEntriesByType("resource")];
    let before = 0, after = 0;
    for (const e of entries) {
      if (e.responseEnd <= first) before += e.transferSize;
      else after += e.transferSize;
    }
    return { before, after, first, fonts: window.jankenFullFontsAt };
  });
  await context.close();
  return timing;
}

function desktopFirstFrame() {
  const janken = path.join(ROOT, "build", "janken");
  if (!fs.existsSync(janken)) return undefined;
  const data = fs.mkdtempSync(path.join(os.tmpdir(), "janken-budget-"));
  const start = process.hrtime.bigint();
  execFileSync(janken, ["--headless", "--size", "1280x720", "--data-dir", data, "--startup-profile"], {
    env: { ...process.env, SDL_VIDEODRIVER: "dummy", SDL_AUDIODRIVER: "dummy" }, stdio: "ignore" });
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  fs.rmSync(data, { recursive: true, force: true });
  return ms;
}

// A single-mode fight reached as a player does (menu, selection, play) with both fighters and the
// referee in the arena; the player picks a hand now and then while the frames are counted.
async function fightFps(browser, url, seconds) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const game = await GamePage.open(context, url + "/", "fight");
  await game.waitScene("Menu");
  await game.page.waitForTimeout(1000); // the doors open before the screen takes input
  await game.tapToScene("SingleModeSelection", "SingleModeSelection");
  await game.page.waitForTimeout(1000);
  await game.tapToScene("CanPlay", "SingleMode");
  await game.tap("SelectOption:0", 60_000); // the fighters are in and the first turn asks for a hand
  const counting = game.countFrames(seconds);
  let shot = false;
  const playing = (async () => {
    for (let pick = 1, end = Date.now() + seconds * 1000; Date.now() < end; ++pick) {
      await game.page.waitForTimeout(700);
      await game.tapIfShown(`SelectOption:${pick % 3}`);
      if (!shot && pick === 3) { shot = true; await game.screenshot("budget_fight.png"); }
    }
  })();
  const [{ n, ms }] = await Promise.all([counting, playing]);
  const scene = (await game.state()).scene;
  await context.close();
  return { fps: n / (ms / 1000), scene };
}

(async () => {
  const server = await startServer();
  const browser = await launchBrowser();
  try {
    const cold = await firstMenuFrame(browser, server.url + "/");
    const desktop = desktopFirstFrame();
    const fight = await fightFps(browser, server.url, 10);
    console.log(`transferred before the first menu frame: ${(cold.before / MB).toFixed(2)} MB (goal under 8 MB)`);
    console.log(`navigation to the first menu frame (headless chromium): ${Math.round(cold.first)} ms`);
    console.log(`after it, the full fonts: ${(cold.after / MB).toFixed(2)} MB, in place ${Math.round(cold.fonts)} ms from navigation`);
    console.log(desktop === undefined ? "desktop binary: not built (bash tools/build.sh)"
      : `desktop binary start to its first frame and exit (headless, same run): ${Math.round(desktop)} ms`);
    console.log(`single-mode fight at 1280x720 in chromium (software WebGL): ${fight.fps.toFixed(1)} frames per second` +
      (fight.scene === "SingleMode" ? "" : ` (the run ended on ${fight.scene} while counting)`));
  } finally {
    await browser.close();
    await server.stop();
  }
})().catch((e) => { console.error(e); process.exit(1); });
