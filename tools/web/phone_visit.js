#!/usr/bin/env node
// Prints how soon the page's menu takes a tap on a phone, from the tap on the link (navigation
// start) to the menu's Options button taking a tap: in chromium emulating a phone (844x390 CSS
// px at pixel ratio 3, touch, the CPU slowed 4x) on good 4G and on slow 3G, for a first visit (a
// fresh profile) and a second one (the same profile reloaded), with the bytes sent before the
// first frame, and whether the loading screen ever showed a black page. Medians of the runs;
// with --base DIR, the same runs of another build folder beside this one (the build before).
// With --tap, the player taps the screen's corner as soon as the page shows the game (the welcome
// then hurries to its end, as a tap makes it at any visit).
//   node tools/web/phone_visit.js [--runs 3] [--networks 4g,3g] [--cpu 4] [--tap] [--base DIR]
//   (after bash tools/web.sh; --base e.g. a main checkout's build/web/dist)
"use strict";
const os = require("node:os");
const fs = require("node:fs");
const path = require("node:path");
const { DIST, launchProfile, startServer, tmpdir } = require("../../tests/web/harness");

const NETWORKS = {
  // good 4G: about 9 Mbit/s down, 100 ms round trips; slow 3G: 400 kbit/s, 400 ms
  "4g": { latency: 100, downloadThroughput: (9e6 / 8) | 0, uploadThroughput: (3e6 / 8) | 0 },
  "3g": { latency: 400, downloadThroughput: (400e3 / 8) | 0, uploadThroughput: (400e3 / 8) | 0 },
};

function option(name, fallback) {
  const i = process.argv.indexOf("--" + name);
  return i > 0 ? process.argv[i + 1] : fallback;
}

// The page's clock when a tap first reaches the menu's Options button (checked every frame), and
// whether the page ever showed black while it loaded (sampled each frame: what covers the middle).
const WATCH = () => {
  window.jankenProbe = { black: false, frames: 0, longest: 0 };
  let last;
  const look = (now) => {
    const p = window.jankenProbe;
    if (p.openAt !== undefined) return;
    // The frames from the first one to the menu taking a tap: how many, and the longest.
    if (window.jankenFirstFrameAt !== undefined) {
      if (last !== undefined) { p.frames++; p.longest = Math.max(p.longest, now - last); }
      last = now;
    }
    if (window.jankenFirstFrameAt === undefined) {
      // The colour behind the middle of the page: the first element up from there with a background.
      let seen = "";
      for (let el = document.elementFromPoint(innerWidth / 2, innerHeight / 2); el && !seen; el = el.parentElement) {
        const bg = getComputedStyle(el).backgroundColor;
        if (el.id !== "canvas" && bg && !/rgba\(.*, 0\)$|transparent/.test(bg)) seen = bg;
      }
      if (seen === "rgb(0, 0, 0)" && document.readyState !== "loading") p.black = true;
    } else if (window.Module && Module._janken_probe_tap_point) {
      const at = JSON.parse(Module.UTF8ToString(Module.ccall("janken_probe_tap_point", "number", ["string"], ["OptionsFromMenu"])));
      if (at.why === undefined) p.openAt = performance.now();
    }
    requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
};

const TAP = process.argv.includes("--tap");

async function visit(page, url, reload) {
  if (reload) await page.reload();
  else await page.goto(url);
  if (TAP) {
    await page.waitForFunction(() => window.jankenFirstFrameAt !== undefined, null, { timeout: 300_000, polling: "raf" });
    await page.touchscreen.tap(30, 360); // away from the logo's pieces, which are buttons of their own
  }
  await page.waitForFunction(() => window.jankenProbe.openAt !== undefined, null, { timeout: 300_000, polling: 200 });
  return page.evaluate(() => {
    const first = window.jankenFirstFrameAt;
    let bytes = 0;
    for (const e of [...performance.getEntriesByType("navigation"), ...performance.getEntriesByType("resource")])
      if (e.responseEnd <= first) bytes += e.transferSize;
    // Where the time went: each file's download (its response's end), the wasm compiled, the
    // game's main() (code and data in), the first frame.
    const ends = {};
    for (const e of performance.getEntriesByType("resource")) {
      const name = new URL(e.name).pathname.split("/").pop();
      if (/^janken\.(wasm|data|js)$/.test(name) && ends[name] === undefined) ends[name] = e.responseEnd;
    }
    const marks = {};
    for (const m of performance.getEntriesByType("mark")) if (m.name.startsWith("janken-")) marks[m.name.slice(7)] = m.startTime;
    const split = { wasm: ends["janken.wasm"], data: ends["janken.data"], compiled: marks["wasm-compiled"], main: marks.main };
    return { firstFrame: first, menuTakesTap: window.jankenProbe.openAt, bytes, black: window.jankenProbe.black, split,
      frames: window.jankenProbe.frames, longest: window.jankenProbe.longest };
  });
}

async function runs(root, network, cpu, count) {
  const server = await startServer({ JANKEN_WEB_ROOT: root });
  const rows = [];
  try {
    for (let run = 0; run < count; ++run) {
      const profile = tmpdir();
      const context = await launchProfile(profile, {
        viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
      });
      try {
        await context.addInitScript(WATCH);
        const page = context.pages()[0] || (await context.newPage());
        const cdp = await context.newCDPSession(page);
        await cdp.send("Network.enable");
        await cdp.send("Network.emulateNetworkConditions", { offline: false, ...NETWORKS[network] });
        await cdp.send("Emulation.setCPUThrottlingRate", { rate: cpu });
        const first = await visit(page, server.url + "/", false);
        // The first visit's raster cache and offline copy settle before the second.
        await page.waitForFunction(() => (window.jankenLoadedAt ?? window.jankenFullFontsAt) !== undefined, null, { timeout: 300_000 });
        await page.waitForTimeout(5000);
        const second = await visit(page, server.url + "/", true);
        rows.push({ first, second });
      } finally {
        await context.close();
        fs.rmSync(profile, { recursive: true, force: true });
      }
    }
  } finally {
    await server.stop();
  }
  return rows;
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const s = (ms) => `${(ms / 1000).toFixed(2)} s`.padStart(8);

async function main() {
  const count = Number(option("runs", 3));
  const networks = option("networks", "4g,3g").split(",");
  const cpu = Number(option("cpu", 4));
  const base = option("base", undefined);
  const builds = [["this build", DIST], ...(base ? [["base build", path.resolve(base)]] : [])];
  console.log(`cores ${os.cpus().length}, load ${os.loadavg().map((l) => l.toFixed(2)).join(" ")} (1, 5, 15 min)`);
  console.log(`phone 844x390 at pixel ratio 3, CPU slowed ${cpu}x; ${count} runs each; times from navigation start` +
    (TAP ? "; the player taps at the first frame" : ""));
  console.log("build       network  visit   first frame  menu takes a tap  bytes before first frame  black page");
  for (const network of networks) {
    for (const [label, root] of builds) {
      const rows = await runs(root, network, cpu, count);
      for (const visitName of ["first", "second"]) {
        const r = rows.map((row) => row[visitName]);
        console.log(`${label.padEnd(11)} ${network.padEnd(8)} ${visitName.padEnd(7)} ${s(median(r.map((x) => x.firstFrame)))}     ` +
          `${s(median(r.map((x) => x.menuTakesTap)))}          ${(median(r.map((x) => x.bytes)) / 1048576).toFixed(2).padStart(6)} MB` +
          `                 ${r.some((x) => x.black) ? "yes" : "no"}   (runs: ${r.map((x) => (x.menuTakesTap / 1000).toFixed(1)).join(", ")})`);
        const at = (key) => { const xs = r.map((x) => x.split[key]).filter((v) => v !== undefined); return xs.length ? s(median(xs)).trim() : "-"; };
        console.log(`${"".padEnd(28)}wasm in ${at("wasm")}, compiled ${at("compiled")}; data in ${at("data")}; main() ${at("main")}; ` +
          `first frame ${s(median(r.map((x) => x.firstFrame))).trim()}; welcome until the tap ${s(median(r.map((x) => x.menuTakesTap - x.firstFrame))).trim()} ` +
          `(${median(r.map((x) => x.frames))} frames, longest ${median(r.map((x) => x.longest)).toFixed(0)} ms)`);
      }
    }
  }
  console.log(`load after ${os.loadavg().map((l) => l.toFixed(2)).join(" ")}`);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
