// The game service's settings, read once from the environment like the rest of the server's.

import { resolve } from "node:path";
import { ConfigError } from "../config";

export interface ServiceSettings {
  /** Folder of the one-process store's SQLite file. */
  dataDir: string;
  /** Origins of the game's own page that may call the API from a browser (the server's own always may). */
  gameOrigins: string[];
  /** Writes one account may make: a burst, then this many a minute. */
  writesPerTokenBurst: number;
  writesPerTokenPerMin: number;
  /** Writes one address may make, all its accounts together. */
  writesPerAddressBurst: number;
  writesPerAddressPerMin: number;
  /** New accounts one address may create: a burst, then this many an hour. */
  accountsPerAddressBurst: number;
  accountsPerAddressPerHour: number;
  /** How long a transfer code may be claimed. */
  transferCodeTtlMs: number;
  /** Longest wait for the store before a request is answered 503. */
  storeTimeoutMs: number;
}

function number(env: NodeJS.ProcessEnv, key: string, fallback: number, min: number, max: number): number {
  const raw = env[key];
  if (raw === undefined || raw.trim() === "") return fallback;
  const value = Number(raw);
  if (!Number.isFinite(value) || value < min || value > max) throw new ConfigError(`${key} must be a number in [${min}, ${max}], got "${raw}"`);
  return value;
}

function origins(raw: string | undefined): string[] {
  const list = (raw ?? "").split(",").map((o) => o.trim()).filter((o) => o !== "");
  return list.map((origin) => {
    let parsed: URL;
    try {
      parsed = new URL(origin);
    } catch {
      throw new ConfigError(`JANKEN_GAME_ORIGINS must list http(s) origins, got "${origin}"`);
    }
    if ((parsed.protocol !== "http:" && parsed.protocol !== "https:") || parsed.origin !== origin.replace(/\/+$/, ""))
      throw new ConfigError(`JANKEN_GAME_ORIGINS must list bare origins like https://game.example, got "${origin}"`);
    return parsed.origin;
  });
}

export function serviceSettingsFromEnv(env: NodeJS.ProcessEnv = process.env): ServiceSettings {
  return {
    dataDir: resolve(env.JANKEN_DATA_DIR?.trim() || "data"),
    gameOrigins: origins(env.JANKEN_GAME_ORIGINS),
    writesPerTokenBurst: number(env, "JANKEN_API_TOKEN_BURST", 30, 1, 1e9),
    writesPerTokenPerMin: number(env, "JANKEN_API_TOKEN_PER_MIN", 60, 0.01, 1e9),
    writesPerAddressBurst: number(env, "JANKEN_API_ADDRESS_BURST", 300, 1, 1e9),
    writesPerAddressPerMin: number(env, "JANKEN_API_ADDRESS_PER_MIN", 600, 0.01, 1e9),
    accountsPerAddressBurst: number(env, "JANKEN_API_ACCOUNTS_BURST", 10, 1, 1e9),
    accountsPerAddressPerHour: number(env, "JANKEN_API_ACCOUNTS_PER_HOUR", 30, 0.01, 1e9),
    transferCodeTtlMs: number(env, "JANKEN_TRANSFER_CODE_TTL_MS", 600_000, 1000, 86_400_000),
    storeTimeoutMs: number(env, "JANKEN_STORE_TIMEOUT_MS", 10_000, 100, 600_000),
  };
}
