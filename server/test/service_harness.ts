// The game service on a real store for the API tests: a SQLite file in a folder of its own, or
// a real redis-server on a free port; a clock the test moves; HTTP calls that read JSON back.

import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { Redis } from "ioredis";
import { GameService } from "../src/service/game_service";
import { openRedisStore } from "../src/service/redis_store";
import { createServiceApi, type ServiceApi } from "../src/service/routes";
import { serviceSettingsFromEnv } from "../src/service/settings";
import { openSqliteStore } from "../src/service/sqlite_store";
import type { GameStore } from "../src/service/store";
import { RedisProcess } from "./cluster_harness";
import { startServer, type Running } from "./helpers";

export interface StoreUnderTest {
  kind: "sqlite" | "redis";
  store: GameStore;
  /** Everything the store holds, as text: what an attacker who copies it would read. */
  dump(): Promise<string>;
  /** The same store anew, as after a restart (the old one closed). */
  reopen(): Promise<GameStore>;
  remove(): Promise<void>;
}

export async function openStoreUnderTest(kind: "sqlite" | "redis"): Promise<StoreUnderTest> {
  if (kind === "sqlite") {
    const dir = mkdtempSync(join(tmpdir(), "janken-service-"));
    let store = openSqliteStore(dir);
    return {
      kind,
      get store() {
        return store;
      },
      dump: async () => readdirSync(dir).map((f) => readFileSync(join(dir, f)).toString("latin1")).join("\n"),
      reopen: async () => {
        await store.close();
        store = openSqliteStore(dir);
        return store;
      },
      remove: async () => {
        await store.close().catch(() => undefined);
        rmSync(dir, { recursive: true, force: true });
      },
    };
  }
  const redis = await RedisProcess.start();
  let store = openRedisStore(redis.url);
  return {
    kind,
    get store() {
      return store;
    },
    dump: async () => {
      const client = new Redis(redis.url);
      try {
        const keys = await client.keys("*");
        const parts: string[] = [];
        for (const key of keys) {
          const type = await client.type(key);
          if (type === "string") parts.push(String(await client.get(key)));
          if (type === "hash") parts.push(JSON.stringify(await client.hgetall(key)));
          if (type === "zset") parts.push(JSON.stringify(await client.zrange(key, 0, -1)));
        }
        return parts.join("\n");
      } finally {
        client.disconnect();
      }
    },
    reopen: async () => {
      await store.close();
      await redis.stop();
      await redis.run();
      store = openRedisStore(redis.url);
      return store;
    },
    remove: async () => {
      await store.close().catch(() => undefined);
      await redis.remove();
    },
  };
}

export interface ServiceServer {
  srv: Running;
  url: string;
  clock: { now: number };
  api: ServiceApi;
  close(): Promise<void>;
}

/** The game server with the game service on `store`; `env` tunes the service's limits. */
export async function startServiceServer(store: GameStore, env: Record<string, string> = {}, serverEnv: Record<string, string> = {}): Promise<ServiceServer> {
  const clock = { now: Date.parse("2027-01-06T12:00:00Z") }; // a Wednesday
  const settings = serviceSettingsFromEnv({
    JANKEN_API_TOKEN_BURST: "100000", JANKEN_API_ADDRESS_BURST: "100000", JANKEN_API_ACCOUNTS_BURST: "100000", ...env,
  });
  let api: ServiceApi | undefined;
  const srv = await startServer(serverEnv, (config, log) => {
    api = createServiceApi(new GameService(store, settings.transferCodeTtlMs, () => clock.now), {
      settings, log, maxNameLength: config.maxNameLength, trustProxy: false, now: () => clock.now,
    });
    return api;
  });
  return { srv, url: srv.url, clock, api: api!, close: () => srv.close() };
}

export interface Answer<T = Record<string, unknown>> {
  status: number;
  body: T;
  headers: Headers;
}

export async function call<T = Record<string, unknown>>(
  url: string,
  method: string,
  path: string,
  options: { token?: string; body?: unknown; headers?: Record<string, string> } = {},
): Promise<Answer<T>> {
  const headers: Record<string, string> = { ...options.headers };
  if (options.token !== undefined) headers.authorization = `Bearer ${options.token}`;
  let body: string | undefined;
  if (options.body !== undefined) {
    body = typeof options.body === "string" ? options.body : JSON.stringify(options.body);
    headers["content-type"] ??= "application/json";
  }
  const res = await fetch(url + path, { method, headers, ...(body !== undefined ? { body } : {}) });
  const text = await res.text();
  return { status: res.status, body: (text ? JSON.parse(text) : {}) as T, headers: res.headers };
}

export async function newPlayer(url: string, name: string): Promise<{ playerId: string; token: string }> {
  const answer = await call<{ playerId: string; token: string }>(url, "POST", "/api/v1/players", { body: { name } });
  if (answer.status !== 201) throw new Error(`create player: ${answer.status} ${JSON.stringify(answer.body)}`);
  return answer.body;
}

/** Opens a climb, lets `seconds` pass on the test clock, and finishes it with that result. */
export async function climb(
  service: ServiceServer,
  token: string,
  result: { floor: number; score: number; combo: number; levels: number },
  seconds = 600,
): Promise<Answer> {
  const opened = await call<{ climbId: string }>(service.url, "POST", "/api/v1/climbs", { token });
  if (opened.status !== 201) throw new Error(`open climb: ${opened.status}`);
  service.clock.now += seconds * 1000;
  return call(service.url, "POST", `/api/v1/climbs/${opened.body.climbId}/finish`, { token, body: result });
}
