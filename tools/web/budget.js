#!/usr/bin/env node
// Prints the browser build's budget: bytes transferred (compressed) before the first menu frame,
// the time from navigation to that frame in headless chromium beside the desktop binary's start
// to its first frame in the same run, and the frames per second of a fight at 1280x720.
//   node tools/web/budget.js          (after bash tools/web.sh and a desktop build)
"use strict";
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { GamePage, launchBrowser, startServer, ROOT } = require("../../tests/web/harness");

const MB = 1024 * 1024;

async function firstMenuFrame(browser, url) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send("Network.enable");
  await cdp.send("Network.setCacheDisabled", { cacheDisabled: true });
  let bytes = 0, firstFrameSeen = false, before = 0;
  cdp.on("Network.loadingFinished", (e) => {
    bytes += e.encodedDataLength;
    if (!firstFrameSeen) before = bytes;
  });
  await page.goto(url);
  await page.waitForFunction(() => window.jankenFirstFrameAt !== undefined, null, { timeout: 120_000 });
  firstFrameSeen = true;
  const ms = await page.evaluate(() => window.jankenFirstFrameAt); // from navigation start
  await context.close();
  return { bytes: before, ms };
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

async function fightFps(browser, url, seconds) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const game = await GamePage.open(context, url + "/?scene=SingleMode", "fight");
  await game.waitScene("SingleMode");
  await game.page.waitForTimeout(4000); // the doors open and the fighters come in
  const frames = await game.page.evaluate((s) => new Promise((resolve) => {
    let n = 0;
    const end = performance.now() + s * 1000;
    const tick = () => { n++; if (performance.now() < end) requestAnimationFrame(tick); else resolve(n); };
    requestAnimationFrame(tick);
  }), seconds);
  await game.screenshot("budget_fight.png");
  await context.close();
  return frames / seconds;
}

(async () => {
  const server = await startServer();
  const browser = await launchBrowser();
  try {
    const cold = await firstMenuFrame(browser, server.url + "/");
    const desktop = desktopFirstFrame();
    const fps = await fightFps(browser, server.url, 10);
    console.log(`transferred before the first menu frame: ${(cold.bytes / MB).toFixed(2)} MB (goal under 8 MB)`);
    console.log(`navigation to the first menu frame (headless chromium): ${Math.round(cold.ms)} ms`);
    console.log(desktop === undefined ? "desktop binary: not built (bash tools/build.sh)"
      : `desktop binary start to its first frame and exit (headless, same run): ${Math.round(desktop)} ms`);
    console.log(`fight at 1280x720 in chromium (software WebGL): ${fps.toFixed(1)} frames per second`);
  } finally {
    await browser.close();
    await server.stop();
  }
})().catch((e) => { console.error(e); process.exit(1); });
