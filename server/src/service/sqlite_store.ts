// The game service's store for one process: one SQLite file (better-sqlite3, WAL journal) in the
// data folder, created and migrated at start. Every write is one transaction, in the WAL before
// its promise resolves, so a killed process loses nothing it answered for. Each score row keeps
// its rank key (the score, negated on boards where higher is better), so that one ascending
// index serves the top of a board and the count of the players ahead.

import Database from "better-sqlite3";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import type { Board } from "./catalog";
import type { Account, Climb, Entry, FinishOutcome, GameStore, Period, Score } from "./store";

/** Each step takes the file from the version before it to its own (PRAGMA user_version). */
const MIGRATIONS: readonly string[] = [
  `CREATE TABLE players (id TEXT PRIMARY KEY, name TEXT NOT NULL, created_at INTEGER NOT NULL);
   CREATE TABLE tokens (hash TEXT PRIMARY KEY, player_id TEXT NOT NULL REFERENCES players(id));
   CREATE TABLE transfer_codes (hash TEXT PRIMARY KEY, player_id TEXT NOT NULL REFERENCES players(id), expires_at INTEGER NOT NULL);
   CREATE TABLE achievements (player_id TEXT NOT NULL REFERENCES players(id), id TEXT NOT NULL, at INTEGER NOT NULL,
     PRIMARY KEY (player_id, id));
   CREATE TABLE climbs (id TEXT PRIMARY KEY, player_id TEXT NOT NULL REFERENCES players(id), opened_at INTEGER NOT NULL,
     finished_at INTEGER);
   CREATE TABLE scores (board TEXT NOT NULL, period TEXT NOT NULL, player_id TEXT NOT NULL REFERENCES players(id),
     score INTEGER NOT NULL, at INTEGER NOT NULL, rank_key INTEGER NOT NULL, PRIMARY KEY (board, period, player_id));
   CREATE INDEX scores_rank ON scores (board, period, rank_key, at, player_id);`,
];

export const SQLITE_FILE = "janken.sqlite";

export function openSqliteStore(dataDir: string): GameStore {
  mkdirSync(dataDir, { recursive: true, mode: 0o700 });
  const db = new Database(join(dataDir, SQLITE_FILE));
  db.pragma("journal_mode = WAL");
  // NORMAL: a commit is in the WAL file when it returns, which survives the process being killed;
  // only a power cut or an OS crash may lose the last commits (FULL syncs each one, at a heavy cost).
  db.pragma("synchronous = NORMAL");
  db.pragma("foreign_keys = ON");
  db.pragma("busy_timeout = 5000");
  migrate(db);

  const q = {
    createPlayer: db.prepare("INSERT INTO players (id, name, created_at) VALUES (?, ?, ?)"),
    addToken: db.prepare("INSERT INTO tokens (hash, player_id) VALUES (?, ?)"),
    byToken: db.prepare("SELECT p.id AS playerId, p.name AS name FROM tokens t JOIN players p ON p.id = t.player_id WHERE t.hash = ?"),
    rename: db.prepare("UPDATE players SET name = ? WHERE id = ?"),
    putCode: db.prepare("INSERT OR REPLACE INTO transfer_codes (hash, player_id, expires_at) VALUES (?, ?, ?)"),
    takeCode: db.prepare("DELETE FROM transfer_codes WHERE hash = ? RETURNING player_id AS playerId, expires_at AS expiresAt"),
    dropExpiredCodes: db.prepare("DELETE FROM transfer_codes WHERE expires_at <= ?"),
    addAchievement: db.prepare("INSERT OR IGNORE INTO achievements (player_id, id, at) VALUES (?, ?, ?)"),
    achievements: db.prepare("SELECT id FROM achievements WHERE player_id = ? ORDER BY at, id"),
    openClimb: db.prepare("INSERT INTO climbs (id, player_id, opened_at) VALUES (?, ?, ?)"),
    climb: db.prepare("SELECT player_id AS playerId, opened_at AS openedAt, finished_at AS finishedAt FROM climbs WHERE id = ?"),
    finishClimb: db.prepare("UPDATE climbs SET finished_at = ? WHERE id = ? AND player_id = ? AND finished_at IS NULL"),
    score: db.prepare("SELECT score FROM scores WHERE board = ? AND period = ? AND player_id = ?"),
    putScore: db.prepare(
      "INSERT INTO scores (board, period, player_id, score, at, rank_key) VALUES (?, ?, ?, ?, ?, ?) " +
        "ON CONFLICT (board, period, player_id) DO UPDATE SET score = excluded.score, at = excluded.at, rank_key = excluded.rank_key",
    ),
    entry: db.prepare("SELECT rank_key AS rankKey, at FROM scores WHERE board = ? AND period = ? AND player_id = ?"),
    page: db.prepare(
      "SELECT s.player_id AS playerId, p.name AS name, s.score AS score FROM scores s JOIN players p ON p.id = s.player_id " +
        "WHERE s.board = ? AND s.period = ? ORDER BY s.rank_key, s.at, s.player_id LIMIT ? OFFSET ?",
    ),
    ahead: db.prepare(
      "SELECT COUNT(*) AS n FROM scores WHERE board = ? AND period = ? AND (rank_key, at, player_id) < (?, ?, ?)",
    ),
  };
  const better = (board: Board, a: number, b: number): boolean => (board.order === "high" ? a > b : a < b);
  const rankKey = (board: Board, score: number): number => (board.order === "high" ? -score : score);
  const bookScores = (playerId: string, scores: readonly Score[], periods: readonly Period[], now: number): void => {
    for (const { board, value } of scores) {
      for (const period of periods) {
        const held = q.score.get(board.id, period, playerId) as { score: number } | undefined;
        if (!held || better(board, value, held.score)) q.putScore.run(board.id, period, playerId, value, now, rankKey(board, value));
      }
    }
  };
  const submit = db.transaction(bookScores);
  const finish = db.transaction(
    (climbId: string, playerId: string, scores: readonly Score[], periods: readonly Period[], now: number): FinishOutcome => {
      const climb = q.climb.get(climbId) as { playerId: string; finishedAt: number | null } | undefined;
      if (!climb) return "unknown";
      if (climb.playerId !== playerId) return "not_yours";
      if (climb.finishedAt !== null || q.finishClimb.run(now, climbId, playerId).changes !== 1) return "already_finished";
      bookScores(playerId, scores, periods, now);
      return "finished";
    },
  );
  const addAchievements = db.transaction((playerId: string, ids: readonly string[], now: number) => {
    for (const id of ids) q.addAchievement.run(playerId, id, now);
  });
  const page = (board: Board, period: Period, limit: number, offset: number): Entry[] =>
    (q.page.all(board.id, period, limit, offset) as Omit<Entry, "rank">[]).map((row, i) => ({
      rank: offset + i + 1,
      ...row,
    }));

  return {
    kind: "sqlite",
    async createPlayer(playerId, name, tokenHash, now) {
      db.transaction(() => {
        q.createPlayer.run(playerId, name, now);
        q.addToken.run(tokenHash, playerId);
      })();
    },
    async playerByToken(tokenHash) {
      return q.byToken.get(tokenHash) as Account | undefined;
    },
    async addToken(playerId, tokenHash) {
      q.addToken.run(tokenHash, playerId);
    },
    async rename(playerId, name) {
      q.rename.run(name, playerId);
    },
    async putTransferCode(codeHash, playerId, expiresAt) {
      q.dropExpiredCodes.run(Date.now());
      q.putCode.run(codeHash, playerId, expiresAt);
    },
    async takeTransferCode(codeHash, now) {
      const row = q.takeCode.get(codeHash) as { playerId: string; expiresAt: number } | undefined;
      return row && row.expiresAt > now ? row.playerId : undefined;
    },
    async addAchievements(playerId, ids, now) {
      addAchievements(playerId, ids, now);
      return (q.achievements.all(playerId) as { id: string }[]).map((row) => row.id);
    },
    async achievements(playerId) {
      return (q.achievements.all(playerId) as { id: string }[]).map((row) => row.id);
    },
    async openClimb(climbId, playerId, now) {
      q.openClimb.run(climbId, playerId, now);
    },
    async climb(climbId) {
      const row = q.climb.get(climbId) as { playerId: string; openedAt: number; finishedAt: number | null } | undefined;
      return row && ({ playerId: row.playerId, openedAt: row.openedAt, finished: row.finishedAt !== null } satisfies Climb);
    },
    async finishClimb(climbId, playerId, scores, periods, now) {
      return finish(climbId, playerId, scores, periods, now);
    },
    async submitScores(playerId, scores, periods, now) {
      submit(playerId, scores, periods, now);
    },
    async top(board, period, limit) {
      return page(board, period, limit, 0);
    },
    async around(board, period, playerId, limit) {
      const own = q.entry.get(board.id, period, playerId) as { rankKey: number; at: number } | undefined;
      if (!own) return [];
      const { n } = q.ahead.get(board.id, period, own.rankKey, own.at, playerId) as { n: number };
      return page(board, period, limit, Math.max(0, n - Math.floor((limit - 1) / 2)));
    },
    async close() {
      db.close();
    },
  };
}

function migrate(db: Database.Database): void {
  const version = db.pragma("user_version", { simple: true }) as number;
  if (version > MIGRATIONS.length) throw new Error(`the data file is of a newer version (${version}) than this server knows`);
  for (let v = version; v < MIGRATIONS.length; v++) {
    db.transaction(() => {
      db.exec(MIGRATIONS[v]!);
      db.pragma(`user_version = ${v + 1}`);
    })();
  }
}
