// The game service's HTTP API under /api/v1: JSON in, JSON out, errors as
// {"error": {"code", "message"}}. Bearer tokens come in the Authorization header and are never
// logged; bodies are bounded; writes are limited per account and per address.

import type { IncomingMessage, ServerResponse } from "node:http";
import { clientAddress, TokenBucket } from "../limits";
import type { Logger } from "../log";
import { cleanName, isPlainObject } from "../validate";
import { MAX_LEVELS } from "./climb_bounds";
import { boardById, reportableByClient } from "./catalog";
import { GameService, ServiceError } from "./game_service";
import type { ServiceSettings } from "./settings";
import type { Account } from "./store";

const PREFIX = "/api/v1/";
const MAX_BODY_BYTES = 4096;
const DEFAULT_LIMIT = 10;
const MAX_LIMIT = 100;
/** Buckets idle this long are forgotten. */
const BUCKET_SWEEP_MS = 60_000;

export interface ApiOptions {
  settings: ServiceSettings;
  log: Logger;
  maxNameLength: number;
  trustProxy: boolean;
  now?: () => number;
}

export interface ServiceApi {
  readonly service: GameService;
  /** Answers `req` when it is for the API; false leaves it to the caller. */
  handle(req: IncomingMessage, res: ServerResponse): boolean;
  close(): Promise<void>;
}

class Buckets {
  private readonly buckets = new Map<string, TokenBucket>();
  private lastSweep = 0;

  constructor(private readonly burst: number, private readonly perSec: number) {}

  take(key: string, now: number): boolean {
    if (now - this.lastSweep > BUCKET_SWEEP_MS) {
      this.lastSweep = now;
      for (const [k, bucket] of this.buckets) if (bucket.idle(now)) this.buckets.delete(k);
    }
    let bucket = this.buckets.get(key);
    if (!bucket) {
      bucket = new TokenBucket(this.perSec, this.burst, Number.MAX_SAFE_INTEGER, now);
      this.buckets.set(key, bucket);
    }
    return bucket.take(now) === "ok";
  }
}

interface Call {
  req: IncomingMessage;
  method: string;
  parts: string[];
  query: URLSearchParams;
  address: string;
  token: string | undefined;
}

function int(value: unknown, min: number, max: number): number | undefined {
  return typeof value === "number" && Number.isInteger(value) && value >= min && value <= max ? value : undefined;
}

function bearer(req: IncomingMessage): string | undefined {
  const header = req.headers.authorization;
  if (typeof header !== "string") return undefined;
  const match = /^Bearer ([^\s]+)$/i.exec(header.trim());
  return match ? match[1] : undefined;
}

function readBody(req: IncomingMessage): Promise<unknown> {
  return new Promise((resolve, reject) => {
    const type = String(req.headers["content-type"] ?? "");
    const declared = Number(req.headers["content-length"] ?? 0);
    if (declared > MAX_BODY_BYTES) {
      req.resume();
      reject(new ServiceError(413, "BODY_TOO_LARGE", `bodies are at most ${MAX_BODY_BYTES} bytes`));
      return;
    }
    const chunks: Buffer[] = [];
    let size = 0;
    let failed = false;
    req.on("data", (chunk: Buffer) => {
      if (failed) return;
      size += chunk.length;
      if (size > MAX_BODY_BYTES) {
        failed = true;
        reject(new ServiceError(413, "BODY_TOO_LARGE", `bodies are at most ${MAX_BODY_BYTES} bytes`));
        return;
      }
      chunks.push(chunk);
    });
    req.on("error", (error) => {
      if (!failed) reject(error);
      failed = true;
    });
    req.on("end", () => {
      if (failed) return;
      if (size === 0) {
        resolve({});
        return;
      }
      if (!/^application\/json\b/i.test(type)) {
        reject(new ServiceError(415, "NOT_JSON", "send the body as application/json"));
        return;
      }
      try {
        resolve(JSON.parse(Buffer.concat(chunks).toString("utf8")));
      } catch {
        reject(new ServiceError(400, "BAD_JSON", "the body is not JSON"));
      }
    });
  });
}

export function createServiceApi(service: GameService, options: ApiOptions): ServiceApi {
  const { settings, log } = options;
  const now = options.now ?? Date.now;
  const perToken = new Buckets(settings.writesPerTokenBurst, settings.writesPerTokenPerMin / 60);
  const perAddress = new Buckets(settings.writesPerAddressBurst, settings.writesPerAddressPerMin / 60);
  const accounts = new Buckets(settings.accountsPerAddressBurst, settings.accountsPerAddressPerHour / 3600);
  const origins = new Set(settings.gameOrigins);

  const send = (res: ServerResponse, status: number, body: unknown, headers: Record<string, string> = {}): void => {
    if (res.headersSent) return;
    const text = JSON.stringify(body);
    res.writeHead(status, {
      "content-type": "application/json; charset=utf-8",
      "cache-control": "no-store",
      "x-content-type-options": "nosniff",
      "content-length": String(Buffer.byteLength(text)),
      ...headers,
    });
    res.end(text);
  };
  const fail = (status: number, code: string, message: string): never => {
    throw new ServiceError(status, code, message);
  };

  /** The store must answer within the timeout; a hung store is a 503, not a hung request. */
  const timely = <T>(work: Promise<T>): Promise<T> =>
    new Promise<T>((resolve, reject) => {
      const timer = setTimeout(() => reject(new ServiceError(503, "STORE_UNAVAILABLE", "the store does not answer; try again later")), settings.storeTimeoutMs);
      work.then(
        (value) => {
          clearTimeout(timer);
          resolve(value);
        },
        (error: unknown) => {
          clearTimeout(timer);
          reject(error instanceof Error ? error : new Error(String(error)));
        },
      );
    });

  const signedIn = async (call: Call): Promise<Account> => {
    const account = await timely(service.account(call.token));
    if (!account) fail(401, "UNAUTHORIZED", call.token ? "this token is not valid" : "an Authorization: Bearer token is needed");
    return account!;
  };

  const write = (key: string, buckets: Buckets): void => {
    if (!buckets.take(key, now())) fail(429, "RATE_LIMITED", "too many requests; slow down");
  };

  async function route(call: Call, res: ServerResponse): Promise<void> {
    const { method, parts } = call;
    const path = parts.join("/");
    if (method !== "GET" && method !== "HEAD") write(call.address, perAddress);

    if (path === "players" && method === "POST") {
      write(call.address, accounts);
      const body = await readBody(call.req);
      if (!isPlainObject(body)) fail(400, "BAD_BODY", "expected a JSON object");
      const name = cleanName((body as Record<string, unknown>).name, options.maxNameLength);
      send(res, 201, await timely(service.createPlayer(name)));
      return;
    }
    if (path === "players/claim" && method === "POST") {
      const body = await readBody(call.req);
      const code = isPlainObject(body) ? body.code : undefined;
      if (typeof code !== "string" || code.length > 32) fail(400, "BAD_BODY", 'expected {"code": "..."}');
      const current = await timely(service.account(call.token));
      send(res, 200, await timely(service.claim(code as string, current)));
      return;
    }
    if (parts[0] === "players" && parts[1] === "me") {
      const account = await signedIn(call);
      if (method !== "GET" && method !== "HEAD") write(account.playerId, perToken);
      if (parts.length === 2 && (method === "GET" || method === "HEAD")) {
        send(res, 200, { playerId: account.playerId, name: account.name, achievements: await timely(service.store.achievements(account.playerId)) });
        return;
      }
      if (parts.length === 2 && method === "PATCH") {
        const body = await readBody(call.req);
        if (!isPlainObject(body) || typeof body.name !== "string") fail(400, "BAD_BODY", 'expected {"name": "..."}');
        const name = cleanName((body as Record<string, unknown>).name, options.maxNameLength);
        await timely(service.store.rename(account.playerId, name));
        send(res, 200, { playerId: account.playerId, name });
        return;
      }
      if (parts.length === 3 && parts[2] === "transfer-code" && method === "POST") {
        send(res, 201, await timely(service.transferCode(account)));
        return;
      }
      if (parts.length === 4 && parts[2] === "achievements" && method === "PUT") {
        const id = parts[3]!;
        if (!reportableByClient(id)) fail(404, "ACHIEVEMENT_UNKNOWN", "no such achievement, or the server grants it itself");
        const held = await timely(service.store.addAchievements(account.playerId, [id], now()));
        send(res, 200, { achievements: held });
        return;
      }
    }
    if (parts[0] === "leaderboards" && parts.length === 2 && (method === "GET" || method === "HEAD")) {
      const board = boardById(parts[1]!);
      if (!board) fail(404, "BOARD_UNKNOWN", "no such leaderboard");
      const period = call.query.get("period") ?? "all";
      if (period !== "all" && period !== "week") fail(400, "BAD_QUERY", "period is all or week");
      const rawLimit = call.query.get("limit");
      const limit = rawLimit === null ? DEFAULT_LIMIT : Number(rawLimit);
      if (!Number.isInteger(limit) || limit < 1 || limit > MAX_LIMIT) fail(400, "BAD_QUERY", `limit is 1 to ${MAX_LIMIT}`);
      const around = call.query.get("around");
      if (around !== null && around !== "me") fail(400, "BAD_QUERY", "around takes only me");
      const account = around === "me" ? await signedIn(call) : undefined;
      send(res, 200, { entries: await timely(service.board(board!, period as "all" | "week", limit, account)) });
      return;
    }
    if (parts[0] === "climbs" && method === "POST") {
      const account = await signedIn(call);
      write(account.playerId, perToken);
      if (parts.length === 1) {
        send(res, 201, { climbId: await timely(service.openClimb(account)) });
        return;
      }
      if (parts.length === 3 && parts[2] === "finish") {
        const body = await readBody(call.req);
        if (!isPlainObject(body)) fail(400, "BAD_BODY", "expected a JSON object");
        const b = body as Record<string, unknown>;
        const bound = 2 ** 31 - 1;
        const result = {
          floor: int(b.floor, -bound, bound),
          score: int(b.score, -bound, bound),
          combo: int(b.combo, 0, bound),
          levels: int(b.levels, 0, MAX_LEVELS * 10),
        };
        if (Object.values(result).some((v) => v === undefined))
          fail(400, "BAD_BODY", 'expected {"floor", "score", "combo", "levels"} as integers');
        await timely(service.finishClimb(account, parts[1]!, result as { floor: number; score: number; combo: number; levels: number }));
        send(res, 200, { climbId: parts[1], accepted: true });
        return;
      }
    }
    fail(404, "NOT_FOUND", "no such resource");
  }

  /** CORS: the game's own origins only. Same-origin pages and the desktop game send none or their own. */
  const cors = (req: IncomingMessage, res: ServerResponse): boolean => {
    const origin = req.headers.origin;
    if (typeof origin !== "string") return true;
    const host = req.headers.host;
    const sameOrigin = host !== undefined && (origin === `http://${host}` || origin === `https://${host}`);
    if (!sameOrigin && !origins.has(origin)) {
      send(res, 403, { error: { code: "ORIGIN_REFUSED", message: "this origin may not call the API" } });
      return false;
    }
    res.setHeader("access-control-allow-origin", origin);
    res.setHeader("vary", "Origin");
    if (req.method === "OPTIONS") {
      res.writeHead(204, {
        "access-control-allow-methods": "GET, POST, PUT, PATCH",
        "access-control-allow-headers": "Authorization, Content-Type",
        "access-control-max-age": "600",
      });
      res.end();
      return false;
    }
    return true;
  };

  return {
    service,
    handle(req, res) {
      const url = req.url ?? "";
      if (!url.startsWith(PREFIX)) return false;
      if (!cors(req, res)) return true;
      const [path, search] = url.slice(PREFIX.length).split("?", 2) as [string, string | undefined];
      const call: Call = {
        req,
        method: req.method ?? "GET",
        parts: path.split("/").filter((p) => p !== "").map((p) => {
          try {
            return decodeURIComponent(p);
          } catch {
            return "\u0000";
          }
        }),
        query: new URLSearchParams(search ?? ""),
        address: clientAddress({ address: req.socket.remoteAddress ?? "", headers: req.headers }, options.trustProxy),
        token: bearer(req),
      };
      route(call, res).catch((error: unknown) => {
        if (error instanceof ServiceError) {
          const headers: Record<string, string> = {};
          if (error.status === 401) headers["www-authenticate"] = "Bearer";
          if (error.status === 429) headers["retry-after"] = "10";
          send(res, error.status, { error: { code: error.code, message: error.message } }, headers);
        } else {
          log.error("api.error", { method: call.method, path: call.parts[0], error });
          send(res, 500, { error: { code: "INTERNAL", message: "something went wrong on the server" } });
        }
        // A refused body may still be arriving: the connection is not reused.
        if (!call.req.complete) res.once("finish", () => call.req.destroy());
      });
      return true;
    },
    close: () => service.store.close(),
  };
}
