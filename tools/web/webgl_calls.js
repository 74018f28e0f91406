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
  // The area the draws cover, from the vertices SDL sends (its position attribute is number 0, in
  // output pixels): the pixels filled a frame against the canvas's own.
  const buffers = new WeakMap();
  let bound = null, position = null, colour = null;
  const hook = (proto, name, after, always) => {
    const f = proto[name];
    proto[name] = function (...args) { const r = f.apply(this, args); if (always || window.jankenGl.counting) after.call(this, args); return r; };
  };
  window.jankenGl.filled = 0;
  window.jankenGl.lastFrame = [];
  window.jankenGl.frameDraws = [];
  const sizes = new WeakMap();
  let texture = null;
  for (const proto of [WebGLRenderingContext.prototype, window.WebGL2RenderingContext && WebGL2RenderingContext.prototype]) {
    if (!proto) continue;
    hook(proto, "bindTexture", function ([target, t]) { if (target === this.TEXTURE_2D) texture = t; }, true);
    hook(proto, "texImage2D", function (a) { if (texture && a.length >= 9) sizes.set(texture, `${a[3]}x${a[4]}`); }, true);
    hook(proto, "bindBuffer", function ([target, buffer]) { if (target === this.ARRAY_BUFFER) bound = buffer; });
    const store = (offset, data) => {
      if (!bound || !data || !data.buffer) return;
      const bytes = new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
      let mine = buffers.get(bound);
      if (!mine || mine.length < offset + bytes.length) { const grown = new Uint8Array(offset + bytes.length); if (mine) grown.set(mine); mine = grown; buffers.set(bound, mine); }
      mine.set(bytes, offset);
    };
    hook(proto, "bufferData", function ([target, data]) { if (target === this.ARRAY_BUFFER && typeof data === "object") { buffers.delete(bound); store(0, data); } });
    hook(proto, "bufferSubData", function ([target, offset, data, srcOffset, length]) {
      if (target !== this.ARRAY_BUFFER || !data) return;
      const view = srcOffset !== undefined ? new Uint8Array(data.buffer, data.byteOffset + srcOffset * (data.BYTES_PER_ELEMENT || 1), length ? length * (data.BYTES_PER_ELEMENT || 1) : undefined) : data;
      store(offset, view);
    });
    hook(proto, "vertexAttribPointer", function ([index, size, type, normalized, stride, offset]) {
      if (index === 0 && size === 2 && type === this.FLOAT) position = { buffer: bound, stride: stride || 8, offset };
      if (index === 1 && size === 4) colour = { buffer: bound, stride, offset, bytes: type === this.UNSIGNED_BYTE };
    });
    hook(proto, "drawArrays", function ([mode, first, count]) {
      const data = position && buffers.get(position.buffer);
      if (!data || mode !== this.TRIANGLES && mode !== this.TRIANGLE_STRIP) return;
      const view = new DataView(data.buffer);
      const at = (i) => { const o = position.offset + (first + i) * position.stride; return [view.getFloat32(o, true), view.getFloat32(o + 4, true)]; };
      // A triangle's area, scaled by how much of its bounding box lies on the canvas.
      const w = this.drawingBufferWidth, h = this.drawingBufferHeight;
      const tri = (a, b, c) => {
        const x0 = Math.min(a[0], b[0], c[0]), x1 = Math.max(a[0], b[0], c[0]), y0 = Math.min(a[1], b[1], c[1]), y1 = Math.max(a[1], b[1], c[1]);
        const box = (x1 - x0) * (y1 - y0);
        const on = Math.max(0, Math.min(x1, w) - Math.max(x0, 0)) * Math.max(0, Math.min(y1, h) - Math.max(y0, 0));
        return box > 0 ? Math.abs((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1])) / 2 * (on / box) : 0;
      };
      let area = 0;
      if (mode === this.TRIANGLES) for (let i = 0; i + 2 < count; i += 3) area += tri(at(i), at(i + 1), at(i + 2));
      else for (let i = 0; i + 2 < count; ++i) area += tri(at(i), at(i + 1), at(i + 2));
      window.jankenGl.filled += area;
      let alpha = "-";
      const cd = colour && buffers.get(colour.buffer);
      if (cd) {
        const o = colour.offset + first * (colour.stride || (colour.bytes ? 4 : 16));
        alpha = colour.bytes ? cd[o + 3] : new DataView(cd.buffer).getFloat32(o + 12, true).toFixed(2);
      }
      window.jankenGl.frameDraws.push([Math.round(area), (texture && sizes.get(texture)) || "?", "alpha " + alpha,
        this.isEnabled(this.BLEND) ? "blend" : "opaque", "#" + window.jankenGl.frameDraws.length]);
    });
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
        g.lastFrame = g.frameDraws;
        g.frameDraws = [];
        if (now < start + s * 1000) requestAnimationFrame(tick);
        else {
          g.counting = false;
          resolve({ frames: g.frames, ms: now - start, callbackMs: g.callbackMs, calls: [...g.calls.entries()],
            uploaded: g.uploaded, uploads: [...g.uploads.entries()], filled: g.filled, lastFrame: g.lastFrame });
        }
      };
      requestAnimationFrame(tick);
    }), seconds);
    const playing = game.keepPicking(seconds);
    const [r] = await Promise.all([counted, playing]);
    const canvas = await game.page.evaluate(() => [document.getElementById("canvas").width, document.getElementById("canvas").height]);
    console.log(`${width}x${height} at ${ratio}, CPU/${cpu}, canvas ${canvas.join("x")}: ${r.frames} frames in ${(r.ms / 1000).toFixed(1)} s ` +
      `(${(r.frames / (r.ms / 1000)).toFixed(1)} fps); the page's frame callbacks ${(r.callbackMs / r.frames).toFixed(1)} ms a frame, ` +
      `${(r.ms / r.frames).toFixed(1)} ms between frames`);
    const total = r.calls.reduce((n, [, c]) => n + c, 0);
    console.log(`pixels the draws cover a frame: ${(r.filled / r.frames / 1e6).toFixed(2)} M, ` +
      `${(r.filled / r.frames / (canvas[0] * canvas[1])).toFixed(2)} times the canvas; the largest draws of the last frame ` +
      `(pixels, texture, the first vertex's alpha): ${r.lastFrame.sort((a, b) => b[0] - a[0]).slice(0, 12).map((d) => d.join(" ")).join("; ")}`);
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
