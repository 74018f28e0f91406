#!/usr/bin/env node
// Makes the page's icons from the game's own hand art: the three hands on the menu's orange,
// 192 and 512 px with rounded corners, a 512 px full-bleed one for launchers that cut their own
// shape (the hands inside its safe circle), a 180 px one for iOS's home screen, and favicon.ico
// (the fist alone at 16, 32 and 48 px, small enough to read in a tab).
//   node tools/web/icons.js ASSETS_DIR OUT_DIR        (needs rsvg-convert from librsvg2-bin)
"use strict";
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");

const [assets, out] = process.argv.slice(2);
if (!assets || !out) {
  console.error("usage: icons.js ASSETS_DIR OUT_DIR");
  process.exit(2);
}
// The menu's background; the manifest's theme and background colours are the same.
const ORANGE = "#ffb347";
const OUTLINE = "#2b1d2e";

/** The drawing inside one of the hand icons (a 256x256 picture), to nest in another picture. */
function inner(name) {
  const text = fs.readFileSync(path.join(assets, "art", "icons", name + ".svg"), "utf8");
  const m = /^<svg[^>]*viewBox="0 0 256 256"[^>]*>([\s\S]*)<\/svg>\s*$/.exec(text);
  if (!m) throw new Error(`${name}.svg is not a 256x256 picture`);
  return m[1];
}
const hands = { rock: inner("rock"), paper: inner("paper"), scissors: inner("scissors") };

// One hand, centred at (x, y), `size` wide.
const hand = (name, x, y, size) =>
  `<svg x="${x - size / 2}" y="${y - size / 2}" width="${size}" height="${size}" viewBox="0 0 256 256">${hands[name]}</svg>`;

// The three hands in a triangle (rock and paper above, scissors below) filling a circle of
// `radius` around the centre of a 512 square. A hand's circle (outline included) is 123/128 of
// its picture; three touching circles fit a circle 2.155 times their own radius.
function trio(radius) {
  const r = radius / 2.155, d = 1.155 * r, size = (r * 256) / 123;
  const at = (deg) => [256 + d * Math.cos((deg * Math.PI) / 180), 256 + d * Math.sin((deg * Math.PI) / 180)];
  const [rx, ry] = at(210), [px, py] = at(330), [sx, sy] = at(90);
  return hand("scissors", sx, sy, size) + hand("rock", rx, ry, size) + hand("paper", px, py, size);
}

const picture = (body) => `<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 512 512">${body}</svg>`;
// Rounded tile with the game's outline, for launchers that show the picture as it is.
const tile = picture(
  `<rect x="12" y="12" width="488" height="488" rx="104" fill="${ORANGE}" stroke="${OUTLINE}" stroke-width="16"/>` + trio(214));
// Full bleed: the launcher's mask may keep only the circle of 40 % of the size around the centre.
const maskable = picture(`<rect width="512" height="512" fill="${ORANGE}"/>` + trio(196));
const fist = `<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">${hands.rock}</svg>`;

fs.mkdirSync(out, { recursive: true });
function render(svg, size, file) {
  const source = path.join(out, file.replace(/\.png$/, ".svg"));
  fs.writeFileSync(source, svg);
  execFileSync("rsvg-convert", ["-w", String(size), "-h", String(size), "-o", path.join(out, file), source]);
  fs.rmSync(source);
  return fs.readFileSync(path.join(out, file));
}
render(tile, 192, "icon-192.png");
render(tile, 512, "icon-512.png");
render(maskable, 512, "icon-maskable-512.png");
render(maskable, 180, "apple-touch-icon.png");

// favicon.ico: an icon directory whose entries are PNG files (every browser of this decade reads them).
const images = [16, 32, 48].map((size) => [size, render(fist, size, `favicon-${size}.png`)]);
const header = Buffer.alloc(6 + 16 * images.length);
header.writeUInt16LE(0, 0);
header.writeUInt16LE(1, 2); // an icon
header.writeUInt16LE(images.length, 4);
let offset = header.length;
images.forEach(([size, png], i) => {
  const e = 6 + 16 * i;
  header.writeUInt8(size, e);
  header.writeUInt8(size, e + 1);
  header.writeUInt8(0, e + 2); // no palette
  header.writeUInt16LE(1, e + 4); // planes
  header.writeUInt16LE(32, e + 6); // bits per pixel
  header.writeUInt32LE(png.length, e + 8);
  header.writeUInt32LE(offset, e + 12);
  offset += png.length;
});
fs.writeFileSync(path.join(out, "favicon.ico"), Buffer.concat([header, ...images.map(([, png]) => png)]));
for (const [size] of images) fs.rmSync(path.join(out, `favicon-${size}.png`));
