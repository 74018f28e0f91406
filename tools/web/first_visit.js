#!/usr/bin/env node
// Prints how soon the browser build's menu takes a tap: navigation → first frame, and first frame
// → the doors open on the menu (a tap would reach its Options button), for a first visit (a fresh
// profile: nothing in IndexedDB, so every picture is rasterized) and for a second visit of the same
// profile (the pictures come from the raster cache the first visit stored). Also prints the longest
// gap between two animation frames while the menu waited, the time from a tap on Single Player to
// the selection screen taking a tap (its art is rasterized behind the shut doors), and the load.
// The menu of a first start plays its welcome (drum roll, logo, flash) between the two.
//   node tools/web/first_visit.js [runs] [WIDTHxHEIGHT] [device pixel ratio]
//   (after bash tools/web.sh; defaults: 3 runs, 1280x720, ratio 1)
"use strict";
const os = require("node:os");
const { launchBrowser, startServer } = require("../../tests/web/harness");

// Counts animation frames and their longest gap from the page's first script on, so the figures
// cover the wait itself rather than a poll's view of it.
const FRAME_WATCH = () => {
  window.jankenProbeFrames = { n: 0, longest: 0 };
  let last = 0;
  const tick = (now) => {
    const w = window.jankenProbeFrames;
    if (last && window.jankenFirstFrameAt !== undefined && w.openAt === undefined) {
      w.longest = Math.max(w.longest, now - last);
      w.n++;
    }
    if (last && w.toSelection) {
      w.selectionLongest = Math.max(w.selectionLongest, now - last);
      w.selectionFrames++;
    }
    last = now;
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
};

// Resolves with the page's clock when a tap first reaches the menu's Options button, checked
// after every frame; notes on the way when the doors had opened all the way (their panels hidden).
const MENU_TAKES_TAP = () => {
  const tapPoint = (name) =>
    JSON.parse(Module.UTF8ToString(Module.ccall("janken_probe_tap_point", "number", ["string"], [name])));
  const w = window.jankenProbeFrames;
  if (w.doorsAt === undefined && /inactive/.test(tapPoint("LeftDoor").why || "")) w.doorsAt = performance.now();
  if (tapPoint("OptionsFromMenu").why !== undefined) return false;
  w.openAt = performance.now();
  return w.openAt;
};

// The selection screen behind the menu's Single Player button: from the tap (the first one on the
// page, so the sound starts with it) to the doors open on that screen and its Play button taking a tap.
async function toSelection(page) {
  const box = await (await page.$("#canvas")).boundingBox();
  const p = await page.evaluate(() =>
    JSON.parse(Module.UTF8ToString(Module.ccall("janken_probe_tap_point", "number", ["string"], ["SingleModeSelection"]))));
  if (p.why !== undefined) throw new Error(`cannot tap Single Player: ${p.why}`);
  const tappedAt = await page.evaluate(() => {
    Object.assign(window.jankenProbeFrames, { toSelection: true, selectionLongest: 0, selectionFrames: 0 });
    return performance.now();
  });
  await page.mouse.click(box.x + p.x, box.y + p.y);
  const ready = await (await page.waitForFunction(() => {
    const tapPoint = (name) =>
      JSON.parse(Module.UTF8ToString(Module.ccall("janken_probe_tap_point", "number", ["string"], [name])));
    if (!/inactive/.test(tapPoint("LeftDoor").why || "") || tapPoint("CanPlay").why !== undefined) return false;
    window.jankenProbeFrames.toSelection = false;
    return performance.now();
  }, null, { timeout: 60_000, polling: "raf" })).jsonValue();
  const { selectionLongest, selectionFrames } = await page.evaluate(() => window.jankenProbeFrames);
  return { ms: ready - tappedAt, longestGap: selectionLongest, frames: selectionFrames };
}

async function visit(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => window.jankenFirstFrameAt !== undefined, null, { timeout: 120_000 });
  const open = await (await page.waitForFunction(MENU_TAKES_TAP, null, { timeout: 120_000, polling: "raf" })).jsonValue();
  const { first, frames } = await page.evaluate(() => ({ first: window.jankenFirstFrameAt, frames: window.jankenProbeFrames }));
  const result = { firstFrame: first, doorsOpen: frames.doorsAt - first, menuTakesTap: open - first, frames: frames.n, longestGap: frames.longest };
  result.selection = await toSelection(page);
  return result;
}

// The first visit's rasters are written to the data folder and then copied into IndexedDB: waits
// until the folder has stopped growing for a while, so the second visit finds them all.
async function rasterCacheSettled(page) {
  let last = -1, still = 0;
  for (let i = 0; i < 120 && still < 4; ++i) {
    const n = await page.evaluate(() => {
      try { return Module.FS.readdir("/data/raster-cache").length; } catch { return 0; }
    });
    still = n === last ? still + 1 : 0;
    last = n;
    await page.waitForTimeout(500);
  }
  await page.waitForTimeout(2000); // the last copy into IndexedDB
  return last - 2;
}

const ms = (x) => `${Math.round(x)} ms`.padStart(8);

async function main() {
  const runs = Number(process.argv[2] || 3);
  const [width, height] = (process.argv[3] || "1280x720").split("x").map(Number);
  const deviceScaleFactor = Number(process.argv[4] || 1);
  const server = await startServer();
  const browser = await launchBrowser();
  console.log(`cores ${os.cpus().length}, load ${os.loadavg().map((l) => l.toFixed(2)).join(" ")} (1, 5, 15 min)`);
  console.log(`${width}x${height} at device pixel ratio ${deviceScaleFactor}; times from the first frame`);
  console.log("visit    nav→first frame  →doors open  →menu takes a tap  frames  longest frame gap" +
              "  tap→selection ready  frames  longest frame gap");
  const rows = { first: [], second: [] };
  try {
    for (let run = 1; run <= runs; ++run) {
      const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor });
      await context.addInitScript(FRAME_WATCH);
      const page = await context.newPage();
      for (const [name, row] of [["first", rows.first], ["second", rows.second]]) {
        const r = await visit(page, server.url + "/");
        row.push(r);
        const cached = name === "first" ? `  (${await rasterCacheSettled(page)} rasters stored)` : "";
        console.log(`${run} ${name.padEnd(6)} ${ms(r.firstFrame)}         ${ms(r.doorsOpen)}     ${ms(r.menuTakesTap)}       ${String(r.frames).padStart(5)}  ${ms(r.longestGap)}           ${ms(r.selection.ms)}  ${String(r.selection.frames).padStart(6)}  ${ms(r.selection.longestGap)}${cached}`);
      }
      await context.close();
    }
  } finally {
    await browser.close();
    await server.stop();
  }
  const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  for (const [name, row] of Object.entries(rows))
    console.log(`median ${name.padEnd(6)} ${ms(median(row.map((r) => r.firstFrame)))}         ${ms(median(row.map((r) => r.doorsOpen)))}     ${ms(median(row.map((r) => r.menuTakesTap)))}                                    ${ms(median(row.map((r) => r.selection.ms)))}`);
  console.log(`load after ${os.loadavg().map((l) => l.toFixed(2)).join(" ")}`);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
