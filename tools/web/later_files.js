#!/usr/bin/env node
// Packs the assets the page fetches after its first frame (the patterns of arriving_later.txt)
// into DIST/later.data, and writes where each lies in it into the page
// (<meta name="janken-later">): the page tells the game before it starts which files are on
// their way, fetches them once the first frame shows, and writes them where the game reads them.
//   node tools/web/later_files.js DIST_DIR ASSETS_DIR
"use strict";
const fs = require("node:fs");
const path = require("node:path");

const [dist, assets] = process.argv.slice(2);
if (!dist || !assets) {
  console.error("usage: later_files.js DIST_DIR ASSETS_DIR");
  process.exit(2);
}
const patterns = fs.readFileSync(path.join(__dirname, "arriving_later.txt"), "utf8")
  .split("\n").map((l) => l.trim()).filter((l) => l && !l.startsWith("#"));
// The same matching as the packager's exclusion (fnmatch: "*" matches any characters, "/" too).
const matchers = patterns.map((p) => new RegExp("^" + p.replace(/[.+?^${}()|[\]\\]/g, "\\$&").replace(/\*/g, ".*") + "$"));

const found = [];
(function walk(dir) {
  for (const entry of fs.readdirSync(dir, { withFileTypes: true }).sort((a, b) => (a.name < b.name ? -1 : 1))) {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) walk(full);
    else {
      const relative = path.relative(assets, full).split(path.sep).join("/");
      if (matchers.some((m) => m.test(relative))) found.push(relative);
    }
  }
})(assets);
for (const [i, p] of patterns.entries())
  if (!found.some((f) => matchers[i].test(f))) throw new Error(`arriving_later.txt: "${p}" matches no asset`);

const index = {};
const parts = [];
let at = 0;
for (const relative of found) {
  const bytes = fs.readFileSync(path.join(assets, relative));
  index["/assets/" + relative] = [at, bytes.length];
  parts.push(bytes);
  at += bytes.length;
}
fs.writeFileSync(path.join(dist, "later.data"), Buffer.concat(parts));

const pagePath = path.join(dist, "index.html");
const page = fs.readFileSync(pagePath, "utf8");
const META = /<meta name="janken-later" content="[^"]*">/;
if (!META.test(page)) throw new Error('index.html has no <meta name="janken-later">');
fs.writeFileSync(pagePath, page.replace(META, `<meta name="janken-later" content="${JSON.stringify(index).replace(/"/g, "&quot;")}">`));
console.log(`later.data: ${found.length} files, ${(at / 1048576).toFixed(2)} MB`);
