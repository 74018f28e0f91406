import assert from "node:assert/strict";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { brotliCompressSync } from "node:zlib";
import { readConfig } from "../src/config";
import { createLogger } from "../src/log";
import { systemClock } from "../src/peer";
import { createJankenServer } from "../src/server";
import { webSettingsFromEnv } from "../src/web_app";

interface Running {
  url: string;
  close(): Promise<void>;
}

/** A real game server on a free port with the given browser-build settings. */
async function startServer(webEnv: Record<string, string>): Promise<Running> {
  const config = readConfig({ HOST: "127.0.0.1", PORT: "0", JANKEN_LOG_LEVEL: "silent" });
  const server = createJankenServer(config, createLogger("silent"), systemClock, undefined, webSettingsFromEnv(webEnv));
  const port = await server.listen();
  return { url: `http://127.0.0.1:${port}`, close: () => server.close() };
}

// A small build folder shaped like tools/web.sh's output.
function makeBuild(): string {
  const dir = mkdtempSync(join(tmpdir(), "janken-web-"));
  writeFileSync(join(dir, "index.html"), '<head><meta name="janken-public-url" content=""></head>' + "x".repeat(2000));
  writeFileSync(join(dir, "janken.js"), "console.log(1);".repeat(200));
  writeFileSync(join(dir, "janken.wasm"), Buffer.from([0, 97, 115, 109, 1, 0, 0, 0]));
  const data = Buffer.alloc(50_000, 7);
  writeFileSync(join(dir, "janken.data"), data);
  writeFileSync(join(dir, "janken.data.br"), brotliCompressSync(data));
  writeFileSync(join(dir, "manifest.webmanifest"), JSON.stringify({ name: "Janken Arena", icons: [] }));
  writeFileSync(join(dir, "favicon.ico"), Buffer.alloc(3000, 1));
  writeFileSync(join(dir, "icon-192.png"), Buffer.alloc(3000, 2));
  writeFileSync(join(dir, "sw.js"), "self.addEventListener('fetch', () => {});".repeat(40));
  writeFileSync(join(dir, "notes.txt"), "not part of the page");
  return dir;
}

describe("the browser build served at /", () => {
  let dir: string;
  let running: Running;
  before(async () => {
    dir = makeBuild();
    running = await startServer({ JANKEN_WEB_ROOT: dir, JANKEN_PUBLIC_URL: 'https://janken.example/"><script>' });
  });
  after(async () => {
    await running.close();
    rmSync(dir, { recursive: true, force: true });
  });

  it("answers each file with its type, compressed where the client takes it", async () => {
    const cases: [string, string, string, string | null][] = [
      // path, accept-encoding, content-type, content-encoding
      ["/", "gzip, br", "text/html; charset=utf-8", "gzip"],
      ["/?room=ABCD", "gzip", "text/html; charset=utf-8", "gzip"],
      ["/janken.js", "gzip", "text/javascript; charset=utf-8", "gzip"],
      ["/janken.wasm", "br, gzip", "application/wasm", null], // too small to be worth it
      ["/janken.data", "br", "application/octet-stream", "br"], // the build's own .br
      ["/janken.data", "identity", "application/octet-stream", null],
      // What installs the page: its manifest, icons and service worker.
      ["/manifest.webmanifest", "gzip", "application/manifest+json", null],
      ["/favicon.ico", "gzip", "image/x-icon", null], // compressed pictures already
      ["/icon-192.png", "gzip", "image/png", null],
      ["/sw.js", "gzip", "text/javascript; charset=utf-8", "gzip"],
    ];
    for (const [path, accept, type, encoding] of cases) {
      const res = await fetch(running.url + path, { headers: { "accept-encoding": accept } });
      assert.equal(res.status, 200, path);
      assert.equal(res.headers.get("content-type"), type, path);
      assert.equal(res.headers.get("cache-control"), "no-cache", path);
      assert.equal(res.headers.get("content-encoding"), encoding, `${path} with ${accept}`);
      await res.arrayBuffer();
    }
  });

  it("puts the public address into the page, escaped", async () => {
    const html = await (await fetch(running.url + "/")).text();
    assert.match(html, /<meta name="janken-public-url" content="https:\/\/janken.example\/%22%3E%3Cscript%3E">/);
  });

  it("answers 304 to a client that has the current build, 200 once it changes", async () => {
    const first = await fetch(running.url + "/janken.js", { headers: { "accept-encoding": "gzip" } });
    const etag = first.headers.get("etag")!;
    assert.ok(etag);
    await first.arrayBuffer();
    const again = await fetch(running.url + "/janken.js", { headers: { "if-none-match": etag, "accept-encoding": "gzip" } });
    assert.equal(again.status, 304);
    writeFileSync(join(dir, "janken.js"), "console.log(2);".repeat(200));
    const changed = await fetch(running.url + "/janken.js", { headers: { "if-none-match": etag, "accept-encoding": "gzip" } });
    assert.equal(changed.status, 200);
    assert.notEqual(changed.headers.get("etag"), etag);
  });

  it("serves nothing but the page's own files", async () => {
    for (const path of ["/notes.txt", "/../package.json", "/%2e%2e/package.json", "/sub/janken.js", "/.hidden.js", "/nothing.js"]) {
      const res = await fetch(running.url + path);
      assert.equal(res.status, 404, path);
    }
    assert.equal((await fetch(running.url + "/health")).status, 200);
  });
});

describe("the web settings", () => {
  it("refuse a public address that is not a plain http(s) one", () => {
    for (const bad of ["ftp://x", "not a url", "https://h/?q=1", "https://u:p@h"]) {
      assert.throws(() => webSettingsFromEnv({ JANKEN_PUBLIC_URL: bad }), /JANKEN_PUBLIC_URL/, bad);
    }
    assert.equal(webSettingsFromEnv({ JANKEN_PUBLIC_URL: "https://janken.example/" }).publicUrl, "https://janken.example");
    assert.equal(webSettingsFromEnv({ JANKEN_WEB_ROOT: "" }).root, undefined);
  });

  it("without a build the server answers 404 at / as before", async () => {
    const running = await startServer({ JANKEN_WEB_ROOT: "" });
    try {
      assert.equal((await fetch(running.url + "/")).status, 404);
    } finally {
      await running.close();
    }
  });
});
