#!/usr/bin/env node
// Prints the frames per second of a single-mode fight in chromium (software WebGL, as the tests
// use) at 1920x1080 with pixel ratio 2, and on a phone (844x390 at pixel ratio 3, touch, the CPU
// slowed 4x): the fight reached by taps (menu, selection, Play), then 10 s of frames counted while
// the player picks a hand now and then, with the pixel ratio the page drew at by then. Medians of
// the runs; with --base DIR, the same runs of another build folder beside this one.
//   node tools/web/fight_fps.js [--runs 3] [--seconds 10] [--base DIR]
"use strict";
const os = require("node:os");
const path = require("node:path");
const { DIST, GamePage, launchBrowser, startServer } = require("../../tests/web/harness");

function option(name, fallback) {
  const i = process.argv.indexOf("--" + name);
  return i > 0 ? process.argv[i + 1] : fallback;
}

const SETUPS = [
  { name: "1920x1080 at 2", context: { viewport: { width: 1920, height: 1080 }, deviceScaleFactor: 2 }, cpu: 1 },
  { name: "phone at 3, CPU/4", context: { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true }, cpu: 4 },
];

async function fight(browser, url, setup, seconds) {
  const context = await browser.newContext(setup.context);
  try {
    const game = await GamePage.open(context, url + "/", "fight", { dynamicResolution: true });
    const cdp = await context.newCDPSession(game.page);
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: setup.cpu });
    await game.waitScene("Menu", 180_000);
    await game.tapToScene("SingleModeSelection", "SingleModeSelection", 180_000);
    await game.tapToScene("CanPlay", "SingleMode", 180_000);
    await game.tap("SelectOption:0", 180_000); // the fighters are in and the first turn asks for a hand
    const counting = game.countFrames(seconds);
    const playing = game.keepPicking(seconds);
    const [{ n, ms }] = await Promise.all([counting, playing]);
    const ratio = await game.page.evaluate(() => (typeof jankenPixelRatio === "function" ? jankenPixelRatio() : devicePixelRatio));
    const canvas = await game.page.evaluate(() => [document.getElementById("canvas").width, document.getElementById("canvas").height]);
    return { fps: n / (ms / 1000), ratio, canvas };
  } finally {
    await context.close();
  }
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function main() {
  const runs = Number(option("runs", 3));
  const seconds = Number(option("seconds", 10));
  const base = option("base", undefined);
  const builds = [["this build", DIST], ...(base ? [["base build", path.resolve(base)]] : [])];
  console.log(`cores ${os.cpus().length}, load ${os.loadavg().map((l) => l.toFixed(2)).join(" ")} (1, 5, 15 min)`);
  console.log("build       setup               fps (median)  runs                 pixel ratio at the end  canvas");
  const browser = await launchBrowser();
  try {
    for (const setup of SETUPS) {
      for (const [label, root] of builds) {
        const server = await startServer({ JANKEN_WEB_ROOT: root });
        const rows = [];
        try {
          for (let run = 0; run < runs; ++run) rows.push(await fight(browser, server.url, setup, seconds));
        } finally {
          await server.stop();
        }
        const m = rows.find((r) => r.fps === median(rows.map((x) => x.fps)));
        console.log(`${label.padEnd(11)} ${setup.name.padEnd(19)} ${m.fps.toFixed(1).padStart(6)}        ` +
          `${rows.map((r) => r.fps.toFixed(1)).join(", ").padEnd(20)} ${m.ratio.toFixed(2).padStart(5)}                  ${m.canvas.join("x")}`);
      }
    }
  } finally {
    await browser.close();
  }
  console.log(`load after ${os.loadavg().map((l) => l.toFixed(2)).join(" ")}`);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
