// What the game service keeps, behind one interface with two implementations: SQLite in a file
// for one process (sqlite_store.ts), Redis for a cluster (redis_store.ts). Every method that
// changes something has done so durably, as far as the store goes, when its promise resolves.

import type { Board } from "./catalog";

export interface Account {
  playerId: string;
  name: string;
}

export interface Entry {
  rank: number;
  playerId: string;
  name: string;
  score: number;
}

export interface Climb {
  playerId: string;
  openedAt: number;
  finished: boolean;
}

export interface Score {
  board: Board;
  value: number;
}

/** "all", or "week:YYYY-MM-DD" with the Monday (UTC) that opens the week. */
export type Period = string;

export type FinishOutcome = "finished" | "already_finished" | "not_yours" | "unknown";

export interface GameStore {
  readonly kind: "sqlite" | "redis";
  createPlayer(playerId: string, name: string, tokenHash: string, now: number): Promise<void>;
  playerByToken(tokenHash: string): Promise<Account | undefined>;
  /** Another device's token for the same player (a transfer); earlier tokens stay valid. */
  addToken(playerId: string, tokenHash: string): Promise<void>;
  rename(playerId: string, name: string): Promise<void>;

  putTransferCode(codeHash: string, playerId: string, expiresAt: number): Promise<void>;
  /** The player of a code still valid at `now`; the code is used up either way. */
  takeTransferCode(codeHash: string, now: number): Promise<string | undefined>;

  /** Adds what the player did not hold yet; returns everything it holds. */
  addAchievements(playerId: string, ids: readonly string[], now: number): Promise<string[]>;
  achievements(playerId: string): Promise<string[]>;

  openClimb(climbId: string, playerId: string, now: number): Promise<void>;
  climb(climbId: string): Promise<Climb | undefined>;
  /** Closes the climb and books its scores in one step, if it is the player's and still open. */
  finishClimb(climbId: string, playerId: string, scores: readonly Score[], periods: readonly Period[], now: number): Promise<FinishOutcome>;

  /** Keeps the player's best on each board and period. */
  submitScores(playerId: string, scores: readonly Score[], periods: readonly Period[], now: number): Promise<void>;
  top(board: Board, period: Period, limit: number): Promise<Entry[]>;
  /** `limit` entries around the player, the player's row among them; empty if it has no score. */
  around(board: Board, period: Period, playerId: string, limit: number): Promise<Entry[]>;

  close(): Promise<void>;
}

const DAY_MS = 86_400_000;

/** The week that holds `now`: weeks start on Monday, 00:00 UTC. */
export function weekPeriod(now: number): Period {
  const day = Math.floor(now / DAY_MS);
  // 1970-01-01 was a Thursday: day 0 is three days after a Monday.
  const monday = day - ((day + 3) % 7);
  return `week:${new Date(monday * DAY_MS).toISOString().slice(0, 10)}`;
}

export function periodsAt(now: number): Period[] {
  return ["all", weekPeriod(now)];
}

/** Whether `a` is a better score than `b` on this board (ties: neither is). */
export function better(board: Board, a: number, b: number): boolean {
  return board.order === "high" ? a > b : a < b;
}
