// The game service's store for a cluster: every node reads and writes the same Redis. Accounts,
// tokens and achievements are hashes and strings; each board and period is a sorted set whose
// members all score 0 and sort by their text, which starts with the rank key (score, then the
// time it was reached) so that Redis itself orders ties by who got there first, exactly, at any
// score. Every change that must hold together (a climb closed with its scores, a best replaced)
// is one Lua script.

import { Redis } from "ioredis";
import type { Board } from "./catalog";
import type { Account, Entry, FinishOutcome, GameStore, Period, Score } from "./store";

const P = "janken:gs:";
const K = {
  player: (id: string) => `${P}player:${id}`,
  names: `${P}names`,
  token: (hash: string) => `${P}token:${hash}`,
  code: (hash: string) => `${P}code:${hash}`,
  achievements: (id: string) => `${P}ach:${id}`,
  climb: (id: string) => `${P}climb:${id}`,
  board: (board: string, period: Period) => `${P}lb:${board}:${period}`,
  members: (board: string, period: Period) => `${P}lbm:${board}:${period}`,
};

/** A finished climb's record stays this long (a replay of its finish is refused meanwhile). */
const CLIMB_TTL_MS = 30 * 86_400_000;
/** A weekly board outlives its week by a week, for the players who look back. */
const WEEK_TTL_MS = 14 * 86_400_000;

// KEYS from `k`: pairs of (board set, members hash); ARGV from `a`: player, then one (member, ttl) per pair.
const BOOK = `
local function book(k, a)
  local player = ARGV[a]
  for j = 0, (#KEYS - k + 1) / 2 - 1 do
    local set, members = KEYS[k + 2 * j], KEYS[k + 2 * j + 1]
    local member = ARGV[a + 1 + 2 * j]
    local ttl = tonumber(ARGV[a + 2 + 2 * j])
    local old = redis.call('HGET', members, player)
    if (not old) or string.sub(member, 1, 8) < string.sub(old, 1, 8) then
      if old then redis.call('ZREM', set, old) end
      redis.call('ZADD', set, 0, member)
      redis.call('HSET', members, player, member)
    end
    if ttl > 0 then
      redis.call('PEXPIRE', set, ttl)
      redis.call('PEXPIRE', members, ttl)
    end
  end
end
`;

// KEYS[1] the climb, then the board pairs; ARGV[1] now, ARGV[2] climb ttl, then BOOK's arguments.
const FINISH = `${BOOK}
local owner = redis.call('HGET', KEYS[1], 'player')
if not owner then return 'unknown' end
if owner ~= ARGV[3] then return 'not_yours' end
if redis.call('HSETNX', KEYS[1], 'finished', ARGV[1]) == 0 then return 'already_finished' end
redis.call('PEXPIRE', KEYS[1], ARGV[2])
book(2, 3)
return 'finished'
`;

const SUBMIT = `${BOOK}
book(1, 1)
return 1
`;

// One page of a board in one round trip: KEYS board set, members hash, names hash; ARGV limit,
// and a player for a page around that player. Returns the first rank, then member, name pairs.
const PAGE = `
local limit = tonumber(ARGV[1])
local start = 0
if ARGV[2] then
  local own = redis.call('HGET', KEYS[2], ARGV[2])
  if not own then return {0} end
  local rank = redis.call('ZRANK', KEYS[1], own)
  if not rank then return {0} end
  start = math.max(0, rank - math.floor((limit - 1) / 2))
end
local members = redis.call('ZRANGE', KEYS[1], start, start + limit - 1)
local out = {start + 1}
for _, m in ipairs(members) do
  out[#out + 1] = m
  out[#out + 1] = redis.call('HGET', KEYS[3], string.sub(m, 21)) or ''
end
return out
`;

type Scripted = Redis & {
  gsFinish(numKeys: number, ...args: (string | number)[]): Promise<string>;
  gsSubmit(numKeys: number, ...args: (string | number)[]): Promise<number>;
  gsPage(set: string, members: string, names: string, limit: number, ...player: string[]): Promise<(string | number)[]>;
};

function hex(value: number, digits: number): string {
  return value.toString(16).padStart(digits, "0");
}

/** The member of a board: rank key (8 hex), time (12 hex), player. */
function member(board: Board, score: number, at: number, playerId: string): string {
  const key = board.order === "high" ? 0x7fffffff - score : score + 0x80000000;
  return hex(key, 8) + hex(at, 12) + playerId;
}

function scoreOf(board: Board, member: string): number {
  const key = parseInt(member.slice(0, 8), 16);
  return board.order === "high" ? 0x7fffffff - key : key - 0x80000000;
}

export function openRedisStore(url: string): GameStore {
  const redis = new Redis(url, { maxRetriesPerRequest: null, enableOfflineQueue: true, enableAutoPipelining: true }) as Scripted;
  redis.on("error", () => undefined); // reconnects by itself; the caller sees slow answers, not a crash
  redis.defineCommand("gsFinish", { lua: FINISH });
  redis.defineCommand("gsSubmit", { lua: SUBMIT });
  redis.defineCommand("gsPage", { numberOfKeys: 3, lua: PAGE });

  const bookArgs = (playerId: string, scores: readonly Score[], periods: readonly Period[], now: number) => {
    const keys: string[] = [];
    const args: (string | number)[] = [playerId];
    for (const { board, value } of scores) {
      for (const period of periods) {
        keys.push(K.board(board.id, period), K.members(board.id, period));
        args.push(member(board, value, now, playerId), period === "all" ? 0 : WEEK_TTL_MS);
      }
    }
    return { keys, args };
  };

  const page = async (board: Board, period: Period, limit: number, playerId?: string): Promise<Entry[]> => {
    const extra = playerId === undefined ? [] : [playerId];
    const reply = await redis.gsPage(K.board(board.id, period), K.members(board.id, period), K.names, limit, ...extra);
    const first = Number(reply[0]);
    const entries: Entry[] = [];
    for (let i = 1; i + 1 < reply.length; i += 2) {
      const m = String(reply[i]);
      entries.push({ rank: first + entries.length, playerId: m.slice(20), name: String(reply[i + 1]), score: scoreOf(board, m) });
    }
    return entries;
  };

  return {
    kind: "redis",
    async createPlayer(playerId, name, tokenHash, now) {
      await redis.multi().hset(K.player(playerId), "name", name, "created", now).hset(K.names, playerId, name)
        .set(K.token(tokenHash), playerId).exec();
    },
    async playerByToken(tokenHash) {
      const playerId = await redis.get(K.token(tokenHash));
      if (!playerId) return undefined;
      const name = await redis.hget(K.player(playerId), "name");
      return name === null ? undefined : ({ playerId, name } satisfies Account);
    },
    async addToken(playerId, tokenHash) {
      await redis.set(K.token(tokenHash), playerId);
    },
    async rename(playerId, name) {
      await redis.multi().hset(K.player(playerId), "name", name).hset(K.names, playerId, name).exec();
    },
    async putTransferCode(codeHash, playerId, expiresAt) {
      // Redis drops it after its lifetime; the expiry it carries is what counts.
      await redis.set(K.code(codeHash), `${expiresAt} ${playerId}`, "PXAT", expiresAt);
    },
    async takeTransferCode(codeHash, now) {
      const held = await redis.getdel(K.code(codeHash));
      if (!held) return undefined;
      const [expiresAt, playerId] = held.split(" ");
      return Number(expiresAt) > now ? playerId : undefined;
    },
    async addAchievements(playerId, ids, now) {
      const key = K.achievements(playerId);
      if (ids.length > 0) {
        const multi = redis.multi();
        for (const id of ids) multi.hsetnx(key, id, now);
        await multi.exec();
      }
      return this.achievements(playerId);
    },
    async achievements(playerId) {
      const held = await redis.hgetall(K.achievements(playerId));
      return Object.entries(held)
        .sort(([a, at], [b, bt]) => Number(at) - Number(bt) || (a < b ? -1 : 1))
        .map(([id]) => id);
    },
    async openClimb(climbId, playerId, now) {
      await redis.multi().hset(K.climb(climbId), "player", playerId, "opened", now).pexpire(K.climb(climbId), CLIMB_TTL_MS).exec();
    },
    async climb(climbId) {
      const climb = await redis.hgetall(K.climb(climbId));
      if (!climb.player) return undefined;
      return { playerId: climb.player, openedAt: Number(climb.opened), finished: climb.finished !== undefined };
    },
    async finishClimb(climbId, playerId, scores, periods, now) {
      const { keys, args } = bookArgs(playerId, scores, periods, now);
      return (await redis.gsFinish(keys.length + 1, K.climb(climbId), ...keys, now, CLIMB_TTL_MS, ...args)) as FinishOutcome;
    },
    async submitScores(playerId, scores, periods, now) {
      const { keys, args } = bookArgs(playerId, scores, periods, now);
      if (keys.length > 0) await redis.gsSubmit(keys.length, ...keys, ...args);
    },
    async top(board, period, limit) {
      return page(board, period, limit);
    },
    async around(board, period, playerId, limit) {
      return page(board, period, limit, playerId);
    },
    async close() {
      await redis.quit().catch(() => redis.disconnect());
    },
  };
}
