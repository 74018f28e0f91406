#!/usr/bin/env node
// Prints what a frame of a single-mode fight asks of WebGL in chromium: the calls per frame by
// name (draws, texture binds and uploads, state changes), and how long the page's own frame
// callbacks take (the game's frame, its WebGL calls included) beside the time between frames.
// The fight is reached by taps (menu, selection, Play), then `--seconds` of frames are counted
// while the player picks a hand now and then.
//   node tools/web/webgl_calls.js [--seconds 6] [--size 1920x1080] [--ratio 2] [--cpu 1] [--top 25]
"use strict";
const { DIST, GamePage, launchBrowser, startServer } = require("../../tests/web/harness");

function option(name, fallback) {
  const i = process.argv.indexOf("--" + name);
  return i > 0 ? process.argv[i + 1] : fallback;
}

// Counts every WebGL call by name, and times the page's animation-frame callbacks.
const COUNT = () => {
  const calls = new Map();
  window.jankenGl = { counting: false, calls, frames: 0, callbackMs: 0, uploaded: 0, uploads: new Map() };
  for (const proto of [WebGLRenderingContext.prototype, window.WebGL2RenderingContext && WebGL2RenderingContext.prototype]) {
    if (!proto) continue;
    for (const name of Object.getOwnPropertyNames(proto)) {
      const d = Object.getOwnPropertyDescriptor(proto, name);
      if (!d || typeof d.value !== "function" || name === "constructor") continue;
      const f = d.value;
      proto[name] = function (...args) {
        const g = window.jankenGl;
        if (g.counting) {
          calls.set(name, (calls.get(name) || 0) + 1);
          // Pixels sent to textures: texImage2D(target, level, format, w, h, …), texSubImage2D(target, level, x, y, w, h, …).
          const size = name === "texImage2D" && args.length >= 9 ? [args[3], args[4]] : name === "texSubImage2D" && args.length >= 9 ? [args[4], args[5]] : null;
          if (size) {
            g.uploaded += size[0] * size[1];
            const key = `${name} ${size[0]}x${size[1]}`;
            g.uploads.set(key, (g.uploads.get(key) || 0) + 1);
          }
        }
        return f.apply(this, args);
      };
    }
  }
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (cb) => raf((t) => {
    const start = performance.now();
    try { cb(t); } finally { if (window.jankenGl.counting) window.jankenGl.callbackMs += performance.now() - start; }
  });
};

async function main() {
  const seconds = Number(option("seconds", 6));
  const [width, height] = option("size", "1920x1080").split("x").map(Number);
  const ratio = Number(option("ratio", 2));
  const cpu = Number(option("cpu", 1));
  const top = Number(option("top", 25));
  const server = await startServer({ JANKEN_WEB_ROOT: option("root", DIST) });
  const browser = await launchBrowser();
  try {
    const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: ratio });
    await context.addInitScript(COUNT);
    const game = await GamePage.open(context, server.url + "/", "fight");
    const cdp = await context.newCDPSession(game.page);
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: cpu });
    await game.waitScene("Menu", 180_000);
    await game.tapToScene("SingleModeSelection", "SingleModeSelection", 180_000);
    await game.tapToScene("CanPlay", "SingleMode", 180_000);
    await game.tap("SelectOption:0", 180_000);
    const counted = game.page.evaluate((s) => new Promise((resolve) => {
      const g = window.jankenGl;
      g.counting = true;
      const start = performance.now();
      const tick = (now) => {
        g.frames++;
        if (now < start + s * 1000) requestAnimationFrame(tick);
        else {
          g.counting = false;
          resolve({ frames: g.frames, ms: now - start, callbackMs: g.callbackMs, calls: [...g.calls.entries()],
            uploaded: g.uploaded, uploads: [...g.uploads.entries()] });
        }
      };
      requestAnimationFrame(tick);
    }), seconds);
    const playing = (async () => {
      for (let pick = 1, end = Date.now() + seconds * 1000; Date.now() < end; ++pick) {
        await game.page.waitForTimeout(700);
        await game.tapIfShown(`SelectOption:${pick % 3}`);
      }
    })();
    const [r] = await Promise.all([counted, playing]);
    const canvas = await game.page.evaluate(() => [document.getElementById("canvas").width, document.getElementById("canvas").height]);
    console.log(`${width}x${height} at ${ratio}, CPU/${cpu}, canvas ${canvas.join("x")}: ${r.frames} frames in ${(r.ms / 1000).toFixed(1)} s ` +
      `(${(r.frames / (r.ms / 1000)).toFixed(1)} fps); the page's frame callbacks ${(r.callbackMs / r.frames).toFixed(1)} ms a frame, ` +
      `${(r.ms / r.frames).toFixed(1)} ms between frames`);
    const total = r.calls.reduce((n, [, c]) => n + c, 0);
    console.log(`WebGL calls a frame: ${(total / r.frames).toFixed(1)}`);
    for (const [name, n] of r.calls.sort((a, b) => b[1] - a[1]).slice(0, top))
      console.log(`  ${name.padEnd(28)} ${(n / r.frames).toFixed(1).padStart(8)}`);
    console.log(`texture pixels sent a frame: ${(r.uploaded / r.frames / 1e6).toFixed(2)} M; the sizes sent most:`);
    for (const [key, n] of r.uploads.sort((a, b) => b[1] - a[1]).slice(0, 10)) console.log(`  ${key.padEnd(28)} ${n}`);
    await context.close();
  } finally {
    await browser.close();
    await server.stop();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
