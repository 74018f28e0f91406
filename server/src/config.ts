// Every tunable of the server, read once from the environment. Defaults are the game's rules;
// tests and the load bench shorten the waits through the same variables.

import { isRedisUrl, redisTarget } from "./redis_options";

export interface Config {
  host: string;
  port: number;
  /** Socket.IO request path; the game connects to "{base}/socket.io/". */
  path: string;
  logLevel: LogLevel;
  /** Seed of the game's random draws (triples, CPU hands, brackets); unset = from the clock. */
  seed: number | undefined;

  /** A public player left waiting this long is paired with a computer opponent. */
  cpuWaitMs: number;
  /** Delay between a player entering the queue and the pairing pass, so that floors can be matched. */
  pairDelayMs: number;
  /** Time a player has to send all the hands of a game or match. */
  handTimeoutMs: number;
  /** Window after a super attack in which the opponent's own super attack still makes a tie. */
  superGraceMs: number;
  /** How long an all-vs-all room waits for its spectators' READYTOMATCH. */
  readyTimeoutMs: number;
  /** Share of public games played over three turns (about one in five). */
  tripleChance: number;
  /** Consecutive games a public player may let run out without a single hand before the run ends. */
  idleGamesLimit: number;
  /** How long an emptied private room keeps its code, so a dropped host can come back. */
  emptyRoomTtlMs: number;
  /** Coalescing window of the players-online count broadcast. */
  playersBroadcastMs: number;
  /**
   * How long a dropped connection keeps its socket id, rooms, missed events and game state
   * (public run, room seat, match) for the client to resume.
   */
  graceMs: number;
  /** Redis of the cluster (`redis://…`); unset: one process, everything in memory. */
  redisUrl: string | undefined;
  /** A node that has not renewed its lease for this long is taken over by another. */
  leaseMs: number;
  /** Messages kept in the cluster's Redis stream of messages between nodes. */
  streamMaxLen: number;
  /** Events kept per socket in Redis, replayed to a player that comes back on any node. */
  journalLength: number;
  /**
   * Replicas that must hold a journal write before its events go out (Redis WAIT): with Sentinel,
   * 1, so that a failover cannot take back what a player was shown; 0 without replicas.
   */
  redisWaitReplicas: number;

  /** Largest message a socket may send, in bytes. */
  maxMessageBytes: number;
  /** Sustained messages per second a socket may send, and the burst above that. */
  ratePerSec: number;
  rateBurst: number;
  /** Messages a socket may send beyond its rate (net of what the rate refills) before it is
   *  disconnected: a burst is dropped and forgiven, a sustained flood ends the connection. */
  floodDisconnect: number;
  /** Sustained messages per second, and the burst above that, of all the sockets of one address. */
  addressRatePerSec: number;
  addressRateBurst: number;
  /** Most connections one client address may hold at once. */
  maxConnectionsPerAddress: number;
  /** Engine.IO sessions that have not joined the game yet: per client address, and in all. */
  maxHandshakesPerAddress: number;
  maxHandshakes: number;
  /** How long a new session may take to join the game before it is closed. */
  connectTimeoutMs: number;
  /** How long an HTTP request (its headers included) may take to arrive whole. */
  httpRequestTimeoutMs: number;
  /** Open TCP connections one client address may hold (unless behind our balancer). */
  maxSocketsPerAddress: number;
  /** Private rooms one address may create: a burst, then this many a minute. */
  roomsPerAddressBurst: number;
  roomsPerAddressPerMinute: number;
  /** Room codes one address may try (joins): a burst, then this many a minute. */
  joinsPerAddressBurst: number;
  joinsPerAddressPerMinute: number;
  /** Take the client address from X-Forwarded-For (only behind our own balancer). */
  trustProxy: boolean;
  /** Least time between two log lines of the same limit warning. */
  limitWarningMs: number;
  /** Least time between two horns of one spectator. */
  hornCooldownMs: number;
  /** Longest player name, in characters, after trimming. */
  maxNameLength: number;
  /** Most private rooms alive at once. */
  maxRooms: number;
}

export type LogLevel = "debug" | "info" | "warn" | "error" | "silent";

const LOG_LEVELS: readonly LogLevel[] = ["debug", "info", "warn", "error", "silent"];

export class ConfigError extends Error {}

function int(env: NodeJS.ProcessEnv, key: string, fallback: number, min: number, max: number): number {
  const raw = env[key];
  if (raw === undefined || raw.trim() === "") return fallback;
  const value = Number(raw);
  if (!Number.isInteger(value) || value < min || value > max) {
    throw new ConfigError(`${key} must be an integer in [${min}, ${max}], got "${raw}"`);
  }
  return value;
}

function num(env: NodeJS.ProcessEnv, key: string, fallback: number, min: number, max: number): number {
  const raw = env[key];
  if (raw === undefined || raw.trim() === "") return fallback;
  const value = Number(raw);
  if (!Number.isFinite(value) || value < min || value > max) {
    throw new ConfigError(`${key} must be a number in [${min}, ${max}], got "${raw}"`);
  }
  return value;
}

function bool(env: NodeJS.ProcessEnv, key: string, fallback: boolean): boolean {
  const raw = env[key]?.trim().toLowerCase();
  if (raw === undefined || raw === "") return fallback;
  if (["1", "true", "yes"].includes(raw)) return true;
  if (["0", "false", "no"].includes(raw)) return false;
  throw new ConfigError(`${key} must be 1 or 0, got "${raw}"`);
}

function redisUrl(raw: string | undefined): string | undefined {
  const value = raw?.trim();
  if (!value) return undefined;
  if (!isRedisUrl(value)) throw new ConfigError(`REDIS_URL must start with redis://, rediss:// or redis+sentinel://`);
  try {
    redisTarget(value);
  } catch (error) {
    throw new ConfigError((error as Error).message);
  }
  return value;
}

export function readConfig(env: NodeJS.ProcessEnv = process.env): Config {
  const logLevel = (env.JANKEN_LOG_LEVEL ?? "info").trim().toLowerCase();
  if (!LOG_LEVELS.includes(logLevel as LogLevel)) {
    throw new ConfigError(`JANKEN_LOG_LEVEL must be one of ${LOG_LEVELS.join(", ")}, got "${logLevel}"`);
  }
  const seedRaw = env.JANKEN_SEED;
  let seed: number | undefined;
  if (seedRaw !== undefined && seedRaw.trim() !== "") seed = int(env, "JANKEN_SEED", 0, 0, 0xffffffff);
  const path = env.JANKEN_SOCKET_PATH?.trim() || "/socket.io/";
  if (!path.startsWith("/")) throw new ConfigError(`JANKEN_SOCKET_PATH must start with "/", got "${path}"`);
  const hour = 3_600_000;
  return {
    host: env.HOST?.trim() || "127.0.0.1",
    port: int(env, "PORT", 7355, 0, 65535),
    path,
    logLevel: logLevel as LogLevel,
    seed,
    cpuWaitMs: int(env, "JANKEN_CPU_WAIT_MS", 8000, 0, hour),
    pairDelayMs: int(env, "JANKEN_PAIR_DELAY_MS", 500, 0, 60_000),
    handTimeoutMs: int(env, "JANKEN_HAND_TIMEOUT_MS", 20_000, 10, hour),
    superGraceMs: int(env, "JANKEN_SUPER_GRACE_MS", 250, 0, 10_000),
    readyTimeoutMs: int(env, "JANKEN_READY_TIMEOUT_MS", 10_000, 0, hour),
    tripleChance: num(env, "JANKEN_TRIPLE_CHANCE", 0.2, 0, 1),
    idleGamesLimit: int(env, "JANKEN_IDLE_GAMES", 3, 1, 1000),
    emptyRoomTtlMs: int(env, "JANKEN_EMPTY_ROOM_TTL_MS", 60_000, 0, hour),
    playersBroadcastMs: int(env, "JANKEN_PLAYERS_BROADCAST_MS", 1000, 0, 60_000),
    graceMs: int(env, "JANKEN_GRACE_MS", 60_000, 100, hour),
    redisUrl: redisUrl(env.REDIS_URL),
    leaseMs: int(env, "JANKEN_LEASE_MS", 5000, 300, 120_000),
    streamMaxLen: int(env, "JANKEN_STREAM_MAX_LEN", 100_000, 1000, 100_000_000),
    journalLength: int(env, "JANKEN_JOURNAL_LENGTH", 128, 8, 100_000),
    redisWaitReplicas: int(env, "JANKEN_REDIS_WAIT_REPLICAS", 0, 0, 16),
    maxMessageBytes: int(env, "JANKEN_MAX_MESSAGE_BYTES", 4096, 256, 1_000_000),
    ratePerSec: num(env, "JANKEN_RATE_PER_SEC", 20, 0.1, 100_000),
    rateBurst: int(env, "JANKEN_RATE_BURST", 40, 1, 100_000),
    floodDisconnect: int(env, "JANKEN_FLOOD_DISCONNECT", 200, 1, 1_000_000),
    addressRatePerSec: num(env, "JANKEN_ADDRESS_RATE_PER_SEC", 400, 0.1, 1_000_000),
    addressRateBurst: int(env, "JANKEN_ADDRESS_RATE_BURST", 800, 1, 1_000_000),
    maxConnectionsPerAddress: int(env, "JANKEN_MAX_CONNECTIONS_PER_ADDRESS", 64, 1, 1_000_000),
    maxHandshakesPerAddress: int(env, "JANKEN_MAX_HANDSHAKES_PER_ADDRESS", 32, 1, 1_000_000),
    maxHandshakes: int(env, "JANKEN_MAX_HANDSHAKES", 4096, 1, 10_000_000),
    connectTimeoutMs: int(env, "JANKEN_CONNECT_TIMEOUT_MS", 5000, 100, 120_000),
    httpRequestTimeoutMs: int(env, "JANKEN_HTTP_REQUEST_TIMEOUT_MS", 10_000, 100, 600_000),
    maxSocketsPerAddress: int(env, "JANKEN_MAX_SOCKETS_PER_ADDRESS", 256, 1, 10_000_000),
    roomsPerAddressBurst: int(env, "JANKEN_ROOMS_PER_ADDRESS_BURST", 20, 1, 1_000_000),
    roomsPerAddressPerMinute: num(env, "JANKEN_ROOMS_PER_ADDRESS_PER_MIN", 10, 0.01, 1_000_000),
    joinsPerAddressBurst: int(env, "JANKEN_JOINS_PER_ADDRESS_BURST", 10, 1, 1_000_000),
    joinsPerAddressPerMinute: num(env, "JANKEN_JOINS_PER_ADDRESS_PER_MIN", 30, 0.01, 1_000_000),
    trustProxy: bool(env, "JANKEN_TRUST_PROXY", false),
    limitWarningMs: int(env, "JANKEN_LIMIT_WARNING_MS", 10_000, 0, hour),
    hornCooldownMs: int(env, "JANKEN_HORN_COOLDOWN_MS", 1000, 0, 60_000),
    maxNameLength: int(env, "JANKEN_MAX_NAME_LENGTH", 20, 1, 200),
    maxRooms: int(env, "JANKEN_MAX_ROOMS", 10_000, 1, 1_000_000),
  };
}
