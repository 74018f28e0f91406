#!/usr/bin/env node
// Stamps a browser build with its id: the first 16 hex digits of a SHA-256 over every file's
// name and content hash. The id goes into the page (<meta name="janken-build">, and ?build=ID on
// its scripts and every later request) and, with each file's hash, into the service worker, so that any
// changed file makes a new worker and a new cache, and no cache mixes files of two builds.
//   node tools/web/stamp_build.js DIST_DIR SERVICE_WORKER_SOURCE FILE...
//   (FILE: the build's files in DIST_DIR, index.html among them; sw.js is written)
"use strict";
const { createHash } = require("node:crypto");
const fs = require("node:fs");
const path = require("node:path");

const [dist, workerSource, ...files] = process.argv.slice(2);
if (!dist || !workerSource || !files.includes("index.html")) {
  console.error("usage: stamp_build.js DIST_DIR SERVICE_WORKER_SOURCE index.html FILE...");
  process.exit(2);
}
const PAGE_BUILD = /<meta name="janken-build" content="[^"]*">/;
const pagePath = path.join(dist, "index.html");
const page = fs.readFileSync(pagePath, "utf8");
if (!PAGE_BUILD.test(page)) throw new Error("index.html has no <meta name=\"janken-build\">");

const sha256 = (bytes) => createHash("sha256").update(bytes).digest("hex");
// The page is hashed without its id, which it is about to get.
const hashes = {};
for (const name of [...files].sort())
  hashes[name] = sha256(name === "index.html" ? page.replace(PAGE_BUILD, "") : fs.readFileSync(path.join(dist, name)));
const id = sha256(Object.entries(hashes).map(([name, hash]) => `${name} ${hash}\n`).join("")).slice(0, 16);

// The page's scripts and the files it starts downloading at once are asked for by the id too,
// like everything the page loads later.
const scripts = page
  .replace(/<script src="([^"?]+)"/g, (tag, name) => (files.includes(name) ? `<script src="${name}?build=${id}"` : tag))
  .replace(/<link rel="preload" href="([^"?]+)"/g, (tag, name) => (files.includes(name) ? `<link rel="preload" href="${name}?build=${id}"` : tag));
fs.writeFileSync(pagePath, scripts.replace(PAGE_BUILD, `<meta name="janken-build" content="${id}">`));
// The worker checks the page by the id it names (the server writes its public address into it).
hashes["index.html"] = "page";
const stamp = `self.JANKEN_BUILD_STAMP = ${JSON.stringify({ id, files: hashes })};\n`;
fs.writeFileSync(path.join(dist, "sw.js"), stamp + fs.readFileSync(workerSource, "utf8"));
console.log(id);
