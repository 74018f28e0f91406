// Serves the browser build of the game (tools/web.sh writes it to build/web/dist) at "/", when it
// exists: the right MIME types, compressed transfer (the build's precompressed .br/.gz files, or
// gzip on the fly), and validators with "no-cache" so a new build reaches players at their next
// load while an unchanged one costs a 304.

import { createHash } from "node:crypto";
import { existsSync, readFileSync, statSync } from "node:fs";
import type { IncomingMessage, ServerResponse } from "node:http";
import { dirname, join, resolve } from "node:path";
import { gzipSync } from "node:zlib";
import { ConfigError } from "./config";
import type { Logger } from "./log";

export interface WebSettings {
  /** Folder of the browser build; undefined serves none. */
  root: string | undefined;
  /** The address players reach the game at ("https://janken.example"); "" = the page's own origin. */
  publicUrl: string;
}

const TYPES: Record<string, string> = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".json": "application/json",
  ".css": "text/css; charset=utf-8",
  ".png": "image/png",
  ".svg": "image/svg+xml",
  ".ico": "image/x-icon",
  ".webmanifest": "application/manifest+json",
};
// Formats that are compressed already.
const PACKED = new Set(["image/png", "image/x-icon"]);
// Only plain names directly in the build folder: no path of the request reaches the file system.
const FILE_NAME = /^\/([A-Za-z0-9_-][A-Za-z0-9._-]*)$/;
const PUBLIC_URL_META = /<meta name="janken-public-url" content="[^"]*">/;

/** The folder the server's package sits in, from this file's place in src/ or dist/. */
function packageRoot(): string {
  let dir = __dirname;
  while (!existsSync(join(dir, "package.json")) && dirname(dir) !== dir) dir = dirname(dir);
  return dir;
}

export function webSettingsFromEnv(env: NodeJS.ProcessEnv): WebSettings {
  const rawRoot = env.JANKEN_WEB_ROOT;
  const root = rawRoot === undefined ? resolve(packageRoot(), "..", "build", "web", "dist") : rawRoot.trim() === "" ? undefined : resolve(rawRoot);
  let publicUrl = (env.JANKEN_PUBLIC_URL ?? "").trim();
  if (publicUrl !== "") {
    let parsed: URL;
    try {
      parsed = new URL(publicUrl);
    } catch {
      throw new ConfigError(`JANKEN_PUBLIC_URL must be an http(s) address, got "${publicUrl}"`);
    }
    if ((parsed.protocol !== "http:" && parsed.protocol !== "https:") || parsed.search || parsed.hash || parsed.username)
      throw new ConfigError(`JANKEN_PUBLIC_URL must be an http(s) address without query or login, got "${publicUrl}"`);
    publicUrl = parsed.href.replace(/\/+$/, "");
  }
  return { root, publicUrl };
}

interface Prepared {
  stamp: string; // size and modification time of the file it was made from
  type: string;
  etag: string;
  plain: Buffer;
  encoded: Map<string, Buffer>; // "br" / "gzip"
}

function escapeAttribute(text: string): string {
  return text.replace(/&/g, "&amp;").replace(/"/g, "&quot;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
}

/** Picks the encoding the client takes that we have, best first. */
function chooseEncoding(accept: string, available: Map<string, Buffer>): string | undefined {
  const taken = new Map<string, number>();
  for (const part of accept.split(",")) {
    const [name, ...params] = part.trim().toLowerCase().split(";");
    const q = params.map((p) => p.trim()).find((p) => p.startsWith("q="));
    taken.set(name!, q ? Number(q.slice(2)) : 1);
  }
  for (const encoding of ["br", "gzip"]) {
    const q = taken.get(encoding) ?? taken.get("*") ?? 0;
    if (q > 0 && available.has(encoding)) return encoding;
  }
  return undefined;
}

export interface WebApp {
  /** Answers `req` when it asks for the browser build; false leaves it to the caller. */
  handle(req: IncomingMessage, res: ServerResponse): boolean;
}

export function createWebApp(settings: WebSettings, log: Logger): WebApp {
  const cache = new Map<string, Prepared>();
  const root = settings.root;
  if (root && existsSync(join(root, "index.html"))) log.info("web.serving", { root, publicUrl: settings.publicUrl || "(page origin)" });

  function prepare(name: string): Prepared | undefined {
    if (!root) return undefined;
    const path = join(root, name);
    const dot = name.lastIndexOf(".");
    const type = dot > 0 ? TYPES[name.slice(dot)] : undefined;
    if (!type) return undefined;
    let stat;
    try {
      stat = statSync(path);
    } catch {
      return undefined;
    }
    if (!stat.isFile()) return undefined;
    const stamp = `${stat.size}-${stat.mtimeMs}`;
    const known = cache.get(name);
    if (known && known.stamp === stamp) return known;

    let plain = readFileSync(path);
    if (name === "index.html") {
      const meta = `<meta name="janken-public-url" content="${escapeAttribute(settings.publicUrl)}">`;
      plain = Buffer.from(plain.toString("utf8").replace(PUBLIC_URL_META, meta), "utf8");
    }
    const encoded = new Map<string, Buffer>();
    // tools/web.sh leaves the big files precompressed beside them; use those while they are current.
    for (const [encoding, suffix] of [["br", ".br"], ["gzip", ".gz"]] as const) {
      try {
        if (name !== "index.html" && statSync(path + suffix).mtimeMs >= stat.mtimeMs) encoded.set(encoding, readFileSync(path + suffix));
      } catch {
        // not there: fine
      }
    }
    if (!encoded.has("gzip") && plain.length > 1024 && !PACKED.has(type)) encoded.set("gzip", gzipSync(plain));
    const etag = `"${createHash("sha1").update(plain).digest("base64url")}"`;
    const prepared = { stamp, type, etag, plain, encoded };
    cache.set(name, prepared);
    return prepared;
  }

  return {
    handle(req, res) {
      if (req.method !== "GET" && req.method !== "HEAD") return false;
      const path = (req.url ?? "").split("?")[0]!;
      const match = path === "/" ? ["/", "index.html"] : FILE_NAME.exec(path);
      if (!match) return false;
      const file = prepare(match[1]!);
      if (!file) return false;

      const encoding = chooseEncoding(String(req.headers["accept-encoding"] ?? ""), file.encoded);
      // Each encoding is its own representation, with its own validator.
      const etag = encoding ? `${file.etag.slice(0, -1)}-${encoding}"` : file.etag;
      const headers: Record<string, string> = {
        "content-type": file.type,
        "cache-control": "no-cache",
        etag,
        vary: "Accept-Encoding",
        "x-content-type-options": "nosniff",
      };
      const validators = req.headers["if-none-match"];
      if (validators && validators.split(",").some((v) => v.trim() === etag || v.trim() === "*")) {
        res.writeHead(304, headers);
        res.end();
        return true;
      }
      const body = encoding ? file.encoded.get(encoding)! : file.plain;
      if (encoding) headers["content-encoding"] = encoding;
      headers["content-length"] = String(body.length);
      res.writeHead(200, headers);
      res.end(req.method === "HEAD" ? undefined : body);
      return true;
    },
  };
}
