#!/usr/bin/env node
// Fills in the parts of the built page that come from the build: the art of its loading screen
// (<!--inline:PATH--> becomes the SVG at assets/PATH, so the logo shows with the page's first
// bytes) and the sizes of the files the loading screen downloads, as stored and as compressed,
// so that it can count the bytes left from the start.
//   node tools/web/page_parts.js DIST_DIR ASSETS_DIR FILE...
"use strict";
const fs = require("node:fs");
const path = require("node:path");

const [dist, assets, ...files] = process.argv.slice(2);
if (!dist || !assets) {
  console.error("usage: page_parts.js DIST_DIR ASSETS_DIR FILE...");
  process.exit(2);
}
const pagePath = path.join(dist, "index.html");
let page = fs.readFileSync(pagePath, "utf8");

page = page.replace(/<!--inline:([A-Za-z0-9_/.-]+\.svg)-->/g, (_, file) => {
  const svg = fs.readFileSync(path.join(assets, file), "utf8").replace(/^<\?xml[^>]*>\s*/, "").trim();
  if (!svg.startsWith("<svg")) throw new Error(`${file} is not an SVG picture`);
  return svg.replace(/^<svg /, '<svg aria-hidden="true" ');
});

const sizeOf = (name) => {
  try {
    return fs.statSync(path.join(dist, name)).size;
  } catch {
    return undefined;
  }
};
const sizes = {};
for (const name of files) sizes[name] = { plain: sizeOf(name), br: sizeOf(name + ".br"), gzip: sizeOf(name + ".gz") };
const META = /<meta name="janken-sizes" content="[^"]*">/;
if (!META.test(page)) throw new Error('index.html has no <meta name="janken-sizes">');
page = page.replace(META, `<meta name="janken-sizes" content="${JSON.stringify(sizes).replace(/"/g, "&quot;")}">`);
fs.writeFileSync(pagePath, page);
