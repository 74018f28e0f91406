// The state that the nodes of a cluster share, in Redis: the public queue, the runs, the ranking,
// the private rooms' codes and checkpoints, which node owns what, and the nodes' leases. Every
// update that two nodes could race on is one Lua script, so Redis applies it at once.

import { randomBytes } from "node:crypto";
import { Redis, type RedisOptions } from "ioredis";
import { INBOX_MAX_LEN } from "./inbox";
import { redisTarget } from "./redis_options";
import type { Logger } from "./log";

/** A public run as it is stored between two changes. */
export interface RunRecord {
  id: string;
  name: string;
  character: string;
  lives: number;
  streak: number;
  floor: number;
  magicWand: number;
  zandoka: number;
  victories: number;
  defeats: number;
  ties: number;
  kos: number;
  /** Games in a row that ran out without a single hand from this player. */
  idleGames: number;
  waitingSince: number;
  /** Counts the run's saves: of two copies of a run, the one with the higher count is the newer. */
  version?: number;
  /** The game-service account of the player, whose online boards the run's end writes. */
  account?: string;
}

const K = {
  nodes: "janken:nodes",
  node: (id: string) => `janken:node:${id}`,
  owned: (node: string) => `janken:owned:${node}`,
  queue: "janken:queue",
  run: (id: string) => `janken:run:${id}`,
  ranking: "janken:ranking",
  room: (code: string) => `janken:room:${code}`,
  member: (id: string) => `janken:member:${id}`,
  /** A node's connections by client address. */
  connections: (node: string) => `janken:conns:${node}`,
  session: (pid: string) => `janken:sio:${pid}`,
  /** The epoch of a node's lease: it changes when the node is taken over. */
  epoch: (node: string) => `janken:epoch:${node}`,
  epochs: "janken:epochs",
  /** Messages for the runs and rooms a node owns, read by that node alone. */
  inbox: (node: string) => `janken:inbox:${node}`,
  once: () => `janken:once:${randomBytes(9).toString("base64url")}`,
};

/**
 * A script whose answer matters and that must not act twice: when the connection drops before
 * the answer, ioredis sends the command again, and a second run would find its work done and
 * answer differently (a pair already taken out of the queue, lost). Its last key names the
 * request; a second run of the same request answers what the first one did.
 */
function once(body: string): string {
  return `
local memo = KEYS[#KEYS]
local prior = redis.call('GET', memo)
if prior then return cjson.decode(prior) end
local result = (function()
${body}
end)()
if result == nil then result = false end
redis.call('SET', memo, cjson.encode(result), 'PX', 120000)
return result
`;
}

/**
 * A write that only the current holder of a node's lease may make. Its last two arguments name the
 * node's epoch key and the epoch the caller holds; once another node has taken the caller over,
 * the epoch is gone and the script answers FENCED without touching anything. A node that was
 * stalled past its lease can thus never overwrite what its successor does.
 */
export function fenced(body: string): string {
  return `
if redis.call('GET', ARGV[#ARGV - 1]) ~= ARGV[#ARGV] then return redis.error_reply('FENCED this node lost its lease') end
${body}
`;
}

/** The error of a write refused because this node no longer holds its lease. */
export class FencedError extends Error {
  constructor() {
    super("FENCED this node lost its lease");
  }
}

export function isFenced(error: unknown): boolean {
  return error instanceof FencedError || (error instanceof Error && error.message.startsWith("FENCED"));
}

export const SESSION_KEY_PREFIX = "janken:sio:";
export const JOURNAL_KEY_PREFIX = "janken:log:";

/** Floor first, then knockouts: one number that orders the ranking. */
function rankScore(floor: number, kos: number): number {
  return floor * 1_000_000 + Math.min(kos, 999_999);
}

// Pairs the queue: the same floor in the order of arrival first, then the nearest floors. The
// pairs with a run of the calling node leave the queue and pass to that node, all in one step:
// two nodes can never pair one run twice. The node that held a run passed on hears of it in its
// inbox, written in the same step. Returns [id, record, id, record, ...] pair by pair.
const PAIR = `
local queue, ranking = KEYS[1], KEYS[2]
local node, maxPairs, prefix, ownedPrefix = ARGV[1], tonumber(ARGV[2]), ARGV[3], ARGV[4]
local inboxPrefix, inboxMax = ARGV[5], ARGV[6]
local raw = redis.call('ZRANGE', queue, 0, -1, 'WITHSCORES')
local items = {}
for i = 1, #raw, 2 do
  local id = raw[i]
  local data = redis.call('HGET', prefix .. id, 'data')
  if data then
    local run = cjson.decode(data)
    items[#items + 1] = { id = id, floor = run.floor, since = tonumber(raw[i + 1]), data = data,
                          owner = redis.call('HGET', prefix .. id, 'owner') }
  else
    redis.call('ZREM', queue, id)
  end
end
table.sort(items, function(a, b)
  if a.floor ~= b.floor then return a.floor < b.floor end
  return a.since < b.since
end)
local pairs, left = {}, {}
local i = 1
while i <= #items do
  local a, b = items[i], items[i + 1]
  if b and a.floor == b.floor then
    pairs[#pairs + 1] = { a, b }
    i = i + 2
  else
    left[#left + 1] = a
    i = i + 1
  end
end
while #left >= 2 do
  local best, bestGap, bestWait = 1, math.huge, math.huge
  for j = 1, #left - 1 do
    local gap = left[j + 1].floor - left[j].floor
    local since = math.min(left[j].since, left[j + 1].since)
    if gap < bestGap or (gap == bestGap and since < bestWait) then best, bestGap, bestWait = j, gap, since end
  end
  pairs[#pairs + 1] = { left[best], left[best + 1] }
  table.remove(left, best + 1)
  table.remove(left, best)
end
local out, taken = {}, 0
for p = 1, #pairs do
  if taken >= maxPairs then break end
  -- A pair of two other nodes' runs is left to them: its games' messages stay on their nodes.
  if pairs[p][1].owner == node or pairs[p][2].owner == node then
  taken = taken + 1
  for _, item in ipairs(pairs[p]) do
    redis.call('ZREM', queue, item.id)
    if item.owner and item.owner ~= node then
      redis.call('SREM', ownedPrefix .. item.owner, 'r:' .. item.id)
      redis.call('XADD', inboxPrefix .. item.owner, 'MAXLEN', '~', inboxMax, '*', 'from', node, 'body', cjson.encode({ kind = 'adopted', ids = { item.id } }))
    end
    redis.call('HSET', prefix .. item.id, 'owner', node)
    redis.call('SADD', ownedPrefix .. node, 'r:' .. item.id)
    out[#out + 1] = item.id
    out[#out + 1] = item.data
  end
  end
end
return out
`;

// Saves a run if the caller owns it (or nobody does yet); returns 0 when another node owns it.
const SAVE_RUN = `
local key, ranking, owned = KEYS[1], KEYS[2], KEYS[3]
local id, node, data, score = ARGV[1], ARGV[2], ARGV[3], ARGV[4]
local owner = redis.call('HGET', key, 'owner')
if owner and owner ~= node then return 0 end
redis.call('HSET', key, 'owner', node, 'data', data)
redis.call('ZADD', ranking, score, id)
redis.call('SADD', owned, 'r:' .. id)
return 1
`;

// Puts a run the caller owns in the queue.
const ENQUEUE = `
if redis.call('HGET', KEYS[2], 'owner') ~= ARGV[2] then return 0 end
redis.call('ZADD', KEYS[1], ARGV[3], ARGV[1])
return 1
`;

// Renews a node's lease. While nobody has taken the node over its epoch stays; a node taken over
// (or starting) gets a new one, and whatever it did under the old one is refused from then on.
const RENEW = `
local lease, epochKey, nodes, counter = KEYS[1], KEYS[2], KEYS[3], KEYS[4]
local node, epoch, ms = ARGV[1], ARGV[2], tonumber(ARGV[3])
if epoch == '' or redis.call('GET', epochKey) ~= epoch then
  epoch = tostring(redis.call('INCR', counter))
  redis.call('SET', epochKey, epoch)
end
redis.call('SET', lease, epoch, 'PX', ms)
redis.call('SADD', nodes, node)
return epoch
`;

// Takes a run out of the queue if it is still there and the caller owns it: 1 when it did, 0 when
// the caller owns the run but it is not queued (a pass of the caller paired it), -1 when another
// node owns it (its pass paired it) or nobody does.
const DEQUEUE = `
local owner = redis.call('HGET', KEYS[2], 'owner')
if owner ~= ARGV[2] then return -1 end
return redis.call('ZREM', KEYS[1], ARGV[1])
`;

// Ends a run the caller owns.
const DROP_RUN = `
local key, queue, ranking, owned, id, node = KEYS[1], KEYS[2], KEYS[3], KEYS[4], ARGV[1], ARGV[2]
local owner = redis.call('HGET', key, 'owner')
if owner and owner ~= node then return 0 end
redis.call('DEL', key)
redis.call('ZREM', queue, id)
redis.call('ZREM', ranking, id)
redis.call('SREM', owned, 'r:' .. id)
return 1
`;

// One more connection of a client address, unless the live nodes hold as many as it may.
const ADMIT = `
local nodes, prefix, node, address, limit = KEYS[1], ARGV[1], ARGV[2], ARGV[3], tonumber(ARGV[4])
local total = 0
if redis.call('SISMEMBER', nodes, node) == 0 then total = tonumber(redis.call('HGET', prefix .. node, address) or '0') end
for _, n in ipairs(redis.call('SMEMBERS', nodes)) do
  total = total + tonumber(redis.call('HGET', prefix .. n, address) or '0')
end
if total >= limit then return 0 end
redis.call('HINCRBY', prefix .. node, address, 1)
return 1
`;

const RELEASE = `
if redis.call('HINCRBY', KEYS[1], ARGV[1], -1) <= 0 then redis.call('HDEL', KEYS[1], ARGV[1]) end
return 1
`;

// A room code is claimed once: the first node to ask gets it.
const CLAIM_ROOM = `
if redis.call('EXISTS', KEYS[1]) == 1 then return 0 end
redis.call('HSET', KEYS[1], 'owner', ARGV[1])
redis.call('SADD', KEYS[2], 'c:' .. ARGV[2])
return 1
`;

// Saves a room's checkpoint and who its members are, if the caller owns the room.
const SAVE_ROOM = `
local key, code, node, data = KEYS[1], ARGV[1], ARGV[2], ARGV[3]
if redis.call('HGET', key, 'owner') ~= node then return 0 end
local old = redis.call('HGET', key, 'data')
if old then
  for _, p in ipairs(cjson.decode(old).players) do redis.call('DEL', ARGV[4] .. p.id) end
end
redis.call('HSET', key, 'data', data)
for _, p in ipairs(cjson.decode(data).players) do redis.call('SET', ARGV[4] .. p.id, code) end
return 1
`;

const DROP_ROOM = `
local key, owned, code, node = KEYS[1], KEYS[2], ARGV[1], ARGV[2]
if redis.call('HGET', key, 'owner') ~= node then return 0 end
local old = redis.call('HGET', key, 'data')
if old then
  for _, p in ipairs(cjson.decode(old).players) do redis.call('DEL', ARGV[3] .. p.id) end
end
redis.call('DEL', key)
redis.call('SREM', owned, 'c:' .. code)
return 1
`;

// Takes over what a node whose lease ran out owned. Only one caller wins; it gets the list of
// runs ("r:id") and rooms ("c:code"), now its own.
const TAKE_OVER = `
local nodes, deadLease, deadOwned, mineOwned = KEYS[1], KEYS[2], KEYS[3], KEYS[4]
local dead, node, runPrefix, roomPrefix, queue = ARGV[1], ARGV[2], ARGV[3], ARGV[4], ARGV[5]
if redis.call('EXISTS', deadLease) == 1 then return false end
if redis.call('SREM', nodes, dead) == 0 then return false end
local items = redis.call('SMEMBERS', deadOwned)
for _, item in ipairs(items) do
  local kind, id = string.sub(item, 1, 1), string.sub(item, 3)
  local key = (kind == 'r') and (runPrefix .. id) or (roomPrefix .. id)
  if redis.call('HGET', key, 'owner') == dead then
    redis.call('HSET', key, 'owner', node)
    if kind == 'r' then redis.call('ZREM', queue, id) end
    redis.call('SADD', mineOwned, item)
  end
end
redis.call('DEL', deadOwned)
redis.call('DEL', ARGV[6] .. dead)
redis.call('DEL', ARGV[7] .. dead)
redis.call('DEL', ARGV[8] .. dead)
return items
`;

/**
 * One script that runs several calls of other scripts in one step, each with its own KEYS and
 * ARGV: ARGV is the number of calls, then per call its script's name, its numbers of keys and of
 * arguments, its keys and its arguments. A call answering an error (a write refused for a lost
 * lease) ends the script with it; the scripts check their lease first, before any write.
 */
function groupScript(scripts: Map<string, string>): string {
  const bodies = [...scripts].map(([name, lua]) => `scripts['${name}'] = function(KEYS, ARGV)\n${lua}\nend`).join("\n");
  return `
local scripts = {}
${bodies}
local out, at = {}, 2
for c = 1, tonumber(ARGV[1]) do
  local name, nk, na = ARGV[at], tonumber(ARGV[at + 1]), tonumber(ARGV[at + 2])
  local keys, args = {}, {}
  for i = 1, nk do keys[i] = ARGV[at + 2 + i] end
  for i = 1, na do args[i] = ARGV[at + 2 + nk + i] end
  at = at + 3 + nk + na
  local reply = scripts[name](keys, args)
  if type(reply) == 'table' and reply.err then return reply end
  out[c] = reply
end
return out
`;
}

const REDIS_RETRY_MAX_MS = 2000;

/** Wait before the n-th attempt in a row to reach Redis: a little longer each time, up to 2 s. */
function redisRetryDelayMs(attempt: number): number {
  return Math.min(100 * attempt, REDIS_RETRY_MAX_MS);
}

/** How often a node asks Redis whether it still answers, and how long it waits before it says not. */
const PROBE_MS = 1000;
const UNRESPONSIVE_MS = 2000;

/** What a node can tell of its Redis: answering, unreachable, hung, or demoted to a replica. */
export type RedisHealth = "up" | "down" | "unresponsive" | "readonly";

export class SharedState {
  readonly redis: Redis;
  /** This node's connections to Redis: its own, and the ones the cluster adapter opens from it. */
  private readonly connections: Redis[] = [];
  private up = false;
  /** Whether the current outage (or the wait for a first answer) has been logged. */
  private downLogged = false;
  private readonly address: string;
  private readonly listeners: ((up: boolean) => void)[] = [];
  private readonly fenceListeners: (() => void)[] = [];
  private currentEpoch = "";
  private upSince = 0;
  private hungSince: number | undefined;
  private readOnly = false;
  private probeTimer: NodeJS.Timeout | undefined;
  private leaseWaiters: (() => void)[] = [];
  /** The writes made inside `atomically`, sent as one script call when its body ends. */
  private group: { calls: (string | number)[][]; answers: ((answer: unknown) => void)[]; fail: ((error: unknown) => void)[] } | undefined;
  private readonly beforeCommit: (() => void)[] = [];
  /** The scripts a group may run, by command name, and whether the group's script is defined yet. */
  private readonly groupable = new Map<string, string>();
  private groupDefined = false;

  constructor(url: string, readonly nodeId: string, private readonly log: Logger) {
    const target = redisTarget(url);
    this.address = target.address;
    // Connects at once and, while Redis cannot be reached, tries again and again with a growing
    // wait. Commands wait meanwhile (the offline queue) and go out when it answers.
    // Auto-pipelining sends the commands of one turn of the event loop in one write.
    const options: RedisOptions = {
      ...target.options,
      maxRetriesPerRequest: null, enableOfflineQueue: true, enableAutoPipelining: true, retryStrategy: redisRetryDelayMs,
      // A master demoted to a replica (a failover) refuses writes: the node says so, connects
      // again (through Sentinel, or a balancer that checks the role, to the new master) and
      // sends the refused command once more there.
      reconnectOnError: (error: Error) => {
        // NOREPLICAS: a master set to refuse writes without an up-to-date replica, as an old
        // master is in the moment of a failover.
        if (!error.message.startsWith("READONLY") && !error.message.startsWith("NOREPLICAS")) return false;
        this.setReadOnly(true);
        return 2;
      },
    };
    this.redis = target.url === undefined ? new Redis(options) : new Redis(target.url, options);
    this.probe();
    this.watch(this.redis);
    this.redis.on("error", (error: Error) => {
      if (this.up) log.warn("redis.error", { message: error.message });
      else this.logDown(error.message);
    });
    // The cluster adapter opens its own connections from this one (the stream reader and the
    // subscriber). Copies of a connection that connects by itself connect by themselves as well,
    // so they too wait for a Redis that is not there yet; the node counts as up only once every
    // one of them is ready, since a node deaf to the others must not take players.
    const duplicate = this.redis.duplicate.bind(this.redis);
    this.redis.duplicate = (override) => {
      const copy = duplicate(override);
      this.watch(copy);
      // The adapter does not wait for its subscription; one still queued when the node stops
      // while Redis is away fails then, which is no fault.
      const subscribe = copy.subscribe.bind(copy) as (...args: unknown[]) => Promise<unknown>;
      (copy as unknown as { subscribe: (...args: unknown[]) => Promise<unknown> }).subscribe = (...args) => {
        const pending = subscribe(...args);
        pending.catch(() => undefined);
        return pending;
      };
      return copy;
    };
    // Every write of a run, a room or the queue is fenced by the caller's lease epoch.
    this.redis.defineCommand("jPair", { numberOfKeys: 3, lua: fenced(once(PAIR)) });
    this.redis.defineCommand("jSaveRun", { numberOfKeys: 3, lua: fenced(SAVE_RUN) });
    this.defineGroupable("jSaveRun", fenced(SAVE_RUN));
    this.redis.defineCommand("jEnqueue", { numberOfKeys: 2, lua: fenced(ENQUEUE) });
    this.redis.defineCommand("jDequeue", { numberOfKeys: 3, lua: fenced(once(DEQUEUE)) });
    this.redis.defineCommand("jDropRun", { numberOfKeys: 4, lua: fenced(DROP_RUN) });
    this.redis.defineCommand("jClaimRoom", { numberOfKeys: 3, lua: fenced(once(CLAIM_ROOM)) });
    this.redis.defineCommand("jSaveRoom", { numberOfKeys: 1, lua: fenced(SAVE_ROOM) });
    this.redis.defineCommand("jDropRoom", { numberOfKeys: 2, lua: fenced(DROP_ROOM) });
    this.redis.defineCommand("jAdmit", { numberOfKeys: 2, lua: once(ADMIT) });
    this.redis.defineCommand("jRelease", { numberOfKeys: 1, lua: RELEASE });
    this.redis.defineCommand("jTakeOver", { numberOfKeys: 5, lua: fenced(once(TAKE_OVER)) });
    this.redis.defineCommand("jRenew", { numberOfKeys: 4, lua: RENEW });
  }

  /** Whether this node can use Redis now: every connection ready, answering, and writable. */
  get isUp(): boolean {
    return this.up;
  }

  get health(): RedisHealth {
    if (this.up) return "up";
    // A demoted master is connected to again and again while it refuses writes: still read-only.
    if (this.readOnly) return "readonly";
    if (this.connections.some((c) => c.status !== "ready")) return "down";
    return this.hungSince !== undefined ? "unresponsive" : "down";
  }

  /**
   * Asks Redis for a PING every second. A Redis that holds the connection open and answers
   * nothing (a stopped process, a frozen machine) counts as down once a PING has waited 2 s:
   * the node tells the balancer and refuses new players instead of letting them hang.
   */
  private probe(): void {
    let waitingSince: number | undefined;
    const timer = setInterval(() => {
      if (this.redis.status !== "ready") {
        waitingSince = undefined;
        if (this.hungSince !== undefined) this.setHung(false);
        return;
      }
      const now = Date.now();
      if (waitingSince !== undefined) {
        if (now - waitingSince > UNRESPONSIVE_MS && this.hungSince === undefined) this.setHung(true);
        return;
      }
      waitingSince = now;
      this.redis.ping().then(
        () => {
          waitingSince = undefined;
          if (this.hungSince !== undefined) this.setHung(false);
        },
        () => {
          waitingSince = undefined;
        },
      );
    }, PROBE_MS);
    timer.unref();
    this.probeTimer = timer;
  }

  private setHung(hung: boolean): void {
    if (hung) {
      this.hungSince = Date.now();
      this.log.error("redis.unresponsive", { redis: this.address, waitedMs: UNRESPONSIVE_MS });
    } else {
      this.log.info("redis.responsive", { redis: this.address, afterMs: Date.now() - (this.hungSince ?? Date.now()) });
      this.hungSince = undefined;
    }
    this.refresh();
  }

  /** A write was refused (READONLY), or a write went through again after that. */
  setReadOnly(readOnly: boolean): void {
    if (this.readOnly === readOnly) return;
    this.readOnly = readOnly;
    if (readOnly) this.log.error("redis.readonly", { redis: this.address, message: "Redis refuses writes (a replica): this node reconnects and refuses new players meanwhile" });
    else this.log.info("redis.writable", { redis: this.address });
    this.refresh();
  }

  private refresh(): void {
    const ready = this.connections.every((c) => c.status === "ready");
    const reason = !ready ? "connection closed" : this.hungSince !== undefined ? "no answer" : this.readOnly ? "read-only" : undefined;
    this.setUp(reason === undefined, reason);
  }

  onUpDown(listener: (up: boolean) => void): void {
    this.listeners.push(listener);
  }

  private watch(connection: Redis): void {
    this.connections.push(connection);
    connection.on("ready", () => this.refresh());
    // A connection closed on purpose (the adapter's, when the node stops) ends without a retry:
    // that is no outage, and that copy no longer counts.
    connection.on("close", () => {
      if (connection.status !== "end") this.setUp(false);
    });
    connection.on("end", () => {
      const at = this.connections.indexOf(connection);
      if (at >= 0 && connection !== this.redis) this.connections.splice(at, 1);
    });
  }

  /** One line per outage, however many attempts it takes. */
  private logDown(reason: string): void {
    if (this.downLogged) return;
    this.downLogged = true;
    this.log.error("redis.down", {
      redis: this.address,
      reason,
      retrying: true,
      message: `Redis at ${this.address} cannot be reached; this node keeps trying (at most ${REDIS_RETRY_MAX_MS / 1000} s apart) and refuses new players until it answers`,
    });
  }

  /**
   * When Redis last became usable again (or first did). Leases that ran out while Redis was away
   * or stopped say nothing of their nodes until every node has had a lease's time to renew.
   */
  get usableSince(): number {
    return this.upSince;
  }

  private setUp(up: boolean, reason = "connection closed"): void {
    if (this.up === up) return;
    this.up = up;
    if (up) {
      this.upSince = Date.now();
      this.downLogged = false;
      this.log.info("redis.up", { redis: this.address });
    } else {
      this.logDown(reason);
    }
    for (const listener of this.listeners) listener(up);
  }

  async close(): Promise<void> {
    if (this.probeTimer) clearInterval(this.probeTimer);
    this.redis.disconnect();
  }

  private call<T>(name: string, ...args: (string | number)[]): Promise<T> {
    const numberOfKeys = name === "jSaveRun" ? 3 : 0;
    return this.grouped<T>(name, args, numberOfKeys) ?? (this.redis as unknown as Record<string, (...a: (string | number)[]) => Promise<T>>)[name]!(...args);
  }

  /**
   * Runs `body` and sends the writes it makes here (and, through `beforeCommit`, the journal
   * entries recorded meanwhile) in one MULTI, at its end: Redis applies all of them, or none when
   * the node dies first. A booked game and the RESULTS its players get are thus never apart.
   */
  atomically(body: () => void): void {
    if (this.group) {
      body();
      return;
    }
    const group: NonNullable<SharedState["group"]> = { calls: [], answers: [], fail: [] };
    this.group = group;
    try {
      body();
      for (const hook of this.beforeCommit) hook();
    } finally {
      this.group = undefined;
    }
    if (group.calls.length === 0) return;
    if (!this.groupDefined) {
      this.groupDefined = true;
      this.redis.defineCommand("jGroup", { numberOfKeys: 0, lua: groupScript(this.groupable) });
    }
    // One script call, in line with every other command of this node (a MULTI would not be).
    this.call<unknown[]>("jGroup", group.calls.length, ...group.calls.flat()).then(
      (replies) => group.answers.forEach((answer, i) => answer(replies[i])),
      (error: unknown) => group.fail.forEach((fail) => fail(error)),
    );
  }

  /** A script a group of writes may run: its command name (as defined) and its source. */
  defineGroupable(name: string, lua: string): void {
    this.groupable.set(name, lua);
  }

  /** Called before the writes of `atomically` go out: the journal adds what it holds. */
  onBeforeCommit(hook: () => void): void {
    this.beforeCommit.push(hook);
  }

  /**
   * Within `atomically`: adds a call of a groupable script (`keys` first, as many as `numberOfKeys`)
   * to the group, and answers with that call's reply.
   */
  grouped<T>(name: string, args: (string | number)[], numberOfKeys: number): Promise<T> | undefined {
    const group = this.group;
    if (!group || !this.groupable.has(name)) return undefined;
    group.calls.push([name, numberOfKeys, args.length - numberOfKeys, ...args]);
    return new Promise<T>((resolve, reject) => {
      group.answers.push((reply) => resolve(reply as T));
      group.fail.push(reject);
    });
  }

  /** The lease epoch this node holds ("" until its first lease). */
  get epoch(): string {
    return this.currentEpoch;
  }

  /** Where the nodes' inboxes find a player's owner. */
  inboxKeys(): { runPrefix: string; roomPrefix: string; memberPrefix: string; inboxPrefix: string } {
    return { runPrefix: K.run(""), roomPrefix: K.room(""), memberPrefix: K.member(""), inboxPrefix: K.inbox("") };
  }

  /** Resolves once this node holds a lease (at once when it does). */
  leaseHeld(): Promise<void> {
    if (this.currentEpoch !== "") return Promise.resolve();
    return new Promise((resolve) => this.leaseWaiters.push(resolve));
  }

  /** The last arguments of a fenced script: this node's epoch key and the epoch it holds. */
  fence(): string[] {
    return [K.epoch(this.nodeId), this.currentEpoch];
  }

  /** Called with every write refused for a lost lease. */
  onFenced(listener: () => void): void {
    this.fenceListeners.push(listener);
  }

  /** A write of this node was refused for a lost lease. */
  notifyFenced(): void {
    for (const listener of this.fenceListeners) listener();
  }

  /** Tells the listeners of a refused write; the caller's promise rejects with a FencedError. */
  private refused(error: unknown): never {
    if (isFenced(error)) {
      this.notifyFenced();
      throw new FencedError();
    }
    throw error;
  }

  private fencedCall<T>(name: string, ...args: (string | number)[]): Promise<T> {
    return this.call<T>(name, ...args, ...this.fence()).catch((error: unknown) => this.refused(error));
  }

  // --- nodes ---------------------------------------------------------------------------------

  /**
   * Renews this node's lease; a node whose lease runs out is taken over by another. Resolves with
   * the epoch held before and after: they differ when this node was taken over meanwhile (or on
   * its first lease, when the one before is "").
   */
  async renewLease(leaseMs: number): Promise<{ before: string; now: string }> {
    const before = this.currentEpoch;
    const now = await this.call<string>("jRenew", K.node(this.nodeId), K.epoch(this.nodeId), K.nodes, K.epochs, this.nodeId, before, leaseMs);
    // Only the newest answer counts (two renewals may be on their way at once).
    if (before === this.currentEpoch) this.currentEpoch = now;
    // A write went through: whatever refused writes before is a master again.
    this.setReadOnly(false);
    for (const wake of this.leaseWaiters.splice(0)) wake();
    return { before, now: this.currentEpoch };
  }

  async nodesWithoutLease(): Promise<string[]> {
    const nodes = await this.redis.smembers(K.nodes);
    const others = nodes.filter((n) => n !== this.nodeId);
    const dead: string[] = [];
    for (const n of others) if ((await this.redis.exists(K.node(n))) === 0) dead.push(n);
    return dead;
  }

  /** Claims a dead node's runs and rooms; empty when another node got there first. */
  async takeOver(dead: string): Promise<{ runs: RunRecord[]; rooms: string[] }> {
    const items = await this.fencedCall<string[] | null>(
      "jTakeOver", K.nodes, K.node(dead), K.owned(dead), K.owned(this.nodeId), K.once(),
      dead, this.nodeId, K.run(""), K.room(""), K.queue, K.connections(""), K.epoch(""), K.inbox(""),
    );
    return this.load(items ?? []);
  }

  /**
   * What Redis still says this node owns: after this node lost its epoch without being taken over
   * (Redis lost it: a failover before it was copied, a restart without its data), its games go on.
   */
  async ownItems(): Promise<{ runs: RunRecord[]; rooms: string[] }> {
    return this.load(await this.redis.smembers(K.owned(this.nodeId)));
  }

  private async load(items: string[]): Promise<{ runs: RunRecord[]; rooms: string[] }> {
    const runs: RunRecord[] = [];
    const rooms: string[] = [];
    for (const item of items) {
      const id = item.slice(2);
      if (item.startsWith("r:")) {
        const data = await this.redis.hget(K.run(id), "data");
        if (data && (await this.redis.hget(K.run(id), "owner")) === this.nodeId) runs.push(JSON.parse(data) as RunRecord);
      } else if ((await this.redis.hget(K.room(id), "owner")) === this.nodeId) {
        const data = await this.redis.hget(K.room(id), "data");
        if (data) rooms.push(data);
      }
    }
    return { runs, rooms };
  }

  /**
   * Gives up this node's lease at once (it stays listed, so that another node takes its games
   * over). With Redis away there is nothing to wait for: the lease runs out by itself.
   */
  async leave(): Promise<void> {
    if (this.redis.status !== "ready") return;
    await this.redis.del(K.node(this.nodeId));
  }

  // --- public runs ---------------------------------------------------------------------------

  async saveRun(run: RunRecord): Promise<boolean> {
    const ok = await this.fencedCall<number>(
      "jSaveRun", K.run(run.id), K.ranking, K.owned(this.nodeId),
      run.id, this.nodeId, JSON.stringify(run), rankScore(run.floor, run.kos),
    );
    return ok === 1;
  }

  async enqueue(id: string, since: number): Promise<void> {
    await this.fencedCall<number>("jEnqueue", K.queue, K.run(id), id, this.nodeId, since);
  }

  /** Takes a run of this node out of the queue: 1 done, 0 already out (paired here), -1 another node's. */
  async dequeue(id: string): Promise<number> {
    return this.fencedCall<number>("jDequeue", K.queue, K.run(id), K.once(), id, this.nodeId);
  }

  async dropRun(id: string): Promise<boolean> {
    return (await this.fencedCall<number>("jDropRun", K.run(id), K.queue, K.ranking, K.owned(this.nodeId), id, this.nodeId)) === 1;
  }

  /** Pairs the queue (at most `maxPairs`); the runs of the pairs are this node's from now on. */
  async pair(maxPairs: number): Promise<[RunRecord, RunRecord][]> {
    const flat = await this.fencedCall<string[]>(
      "jPair", K.queue, K.ranking, K.once(), this.nodeId, maxPairs, K.run(""), K.owned(""), K.inbox(""), INBOX_MAX_LEN,
    );
    const pairs: [RunRecord, RunRecord][] = [];
    for (let i = 0; i + 3 < flat.length; i += 4) {
      pairs.push([JSON.parse(flat[i + 1] as string) as RunRecord, JSON.parse(flat[i + 3] as string) as RunRecord]);
    }
    return pairs;
  }

  async queueLength(): Promise<number> {
    return this.redis.zcard(K.queue);
  }

  async ranking(floor: number, kos: number): Promise<{ ranking: number; total: number }> {
    const [ahead, total] = await Promise.all([
      this.redis.zcount(K.ranking, `(${rankScore(floor, kos)}`, "+inf"),
      this.redis.zcard(K.ranking),
    ]);
    return { ranking: ahead + 1, total };
  }

  async runCount(): Promise<number> {
    return this.redis.zcard(K.ranking);
  }

  /** Whether a socket id already has a run or a seat somewhere in the cluster. */
  async known(id: string): Promise<boolean> {
    return (await this.redis.exists(K.run(id), K.member(id))) > 0;
  }

  // --- private rooms -------------------------------------------------------------------------

  async claimRoom(code: string): Promise<boolean> {
    return (await this.fencedCall<number>("jClaimRoom", K.room(code), K.owned(this.nodeId), K.once(), this.nodeId, code)) === 1;
  }

  async roomOwner(code: string): Promise<string | null> {
    return this.redis.hget(K.room(code), "owner");
  }

  /** Saves a room's checkpoint; false when another node owns the room now. */
  async saveRoom(code: string, data: string): Promise<boolean> {
    return (await this.fencedCall<number>("jSaveRoom", K.room(code), code, this.nodeId, data, K.member(""))) === 1;
  }

  async dropRoom(code: string): Promise<void> {
    await this.fencedCall<number>("jDropRoom", K.room(code), K.owned(this.nodeId), code, this.nodeId, K.member(""));
  }

  async roomCount(): Promise<number> {
    let count = 0;
    let cursor = "0";
    do {
      const [next, keys] = await this.redis.scan(cursor, "MATCH", K.room("*"), "COUNT", 1000);
      cursor = next;
      count += keys.length;
    } while (cursor !== "0");
    return count;
  }

  // --- connections per client address -------------------------------------------------------

  /**
   * Counts a connection of `address` in the cluster, unless the live nodes already hold `limit`
   * of them. A dead node's connections stop counting when it is taken over.
   */
  async admit(address: string, limit: number): Promise<boolean> {
    return (await this.call<number>("jAdmit", K.nodes, K.once(), K.connections(""), this.nodeId, address, limit)) === 1;
  }

  async release(address: string): Promise<void> {
    await this.call<number>("jRelease", K.connections(this.nodeId), address);
  }

  // --- sessions ------------------------------------------------------------------------------

  /** Forgets a recoverable session, after a deliberate leave. */
  async forgetSession(pid: string): Promise<void> {
    await this.redis.del(K.session(pid));
  }
}
