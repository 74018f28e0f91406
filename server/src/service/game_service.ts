// The game service's rules over its store: accounts and their bearer tokens (kept only as
// hashes), transfer codes, achievements, climbs checked against the rules, and the boards. The
// HTTP routes (routes.ts) and the public arena (the end of an online run) both come through here.

import { createHash, randomBytes, randomUUID } from "node:crypto";
import { newRoomCode, isRoomCodeShape } from "../random";
import { refuseClimb, type ClimbResult } from "./climb_bounds";
import { Boards, KnockoutAchievements, type Board } from "./catalog";
import { periodsAt, type Account, type Entry, type GameStore, type Score } from "./store";

const TOKEN_SHAPE = /^[A-Za-z0-9_-]{43}$/;

export function hashSecret(secret: string): string {
  return createHash("sha256").update(secret).digest("hex");
}

export function isTokenShape(token: string): boolean {
  return TOKEN_SHAPE.test(token);
}

/** A refusal the API answers with its status and code. */
export class ServiceError extends Error {
  constructor(readonly status: number, readonly code: string, message?: string) {
    super(message ?? code);
  }
}

export class GameService {
  constructor(
    readonly store: GameStore,
    private readonly transferCodeTtlMs: number,
    private readonly now: () => number = Date.now,
  ) {}

  async createPlayer(name: string): Promise<{ playerId: string; token: string; name: string }> {
    const playerId = randomUUID();
    const token = randomBytes(32).toString("base64url");
    await this.store.createPlayer(playerId, name, hashSecret(token), this.now());
    return { playerId, token, name };
  }

  /** The account of a bearer token, or undefined for anything else. */
  async account(token: string | undefined): Promise<Account | undefined> {
    if (token === undefined || !isTokenShape(token)) return undefined;
    return this.store.playerByToken(hashSecret(token));
  }

  async transferCode(account: Account): Promise<{ code: string; expiresAt: number }> {
    const code = newRoomCode();
    const expiresAt = this.now() + this.transferCodeTtlMs;
    await this.store.putTransferCode(hashSecret(code), account.playerId, expiresAt);
    return { code, expiresAt };
  }

  /**
   * A new token for the player of the code. The device's own account, when it has one, hands its
   * achievements over, so that nothing won on either device is lost.
   */
  async claim(rawCode: string, current: Account | undefined): Promise<{ playerId: string; token: string; name: string; achievements: string[] }> {
    const code = rawCode.replace(/[\s-]/g, "").toUpperCase();
    if (!isRoomCodeShape(code)) throw new ServiceError(404, "CODE_UNKNOWN", "no such transfer code, or it has expired");
    const playerId = await this.store.takeTransferCode(hashSecret(code), this.now());
    if (!playerId) throw new ServiceError(404, "CODE_UNKNOWN", "no such transfer code, or it has expired");
    const token = randomBytes(32).toString("base64url");
    await this.store.addToken(playerId, hashSecret(token));
    const carried = current && current.playerId !== playerId ? await this.store.achievements(current.playerId) : [];
    const achievements = await this.store.addAchievements(playerId, carried, this.now());
    const account = await this.store.playerByToken(hashSecret(token));
    return { playerId, token, name: account?.name ?? "", achievements };
  }

  async openClimb(account: Account): Promise<string> {
    const climbId = randomUUID();
    await this.store.openClimb(climbId, account.playerId, this.now());
    return climbId;
  }

  async finishClimb(account: Account, climbId: string, result: ClimbResult): Promise<void> {
    const climb = await this.store.climb(climbId);
    if (!climb) throw new ServiceError(404, "CLIMB_UNKNOWN", "no such climb");
    if (climb.playerId !== account.playerId) throw new ServiceError(422, "CLIMB_NOT_YOURS", "this climb was opened by another account");
    if (climb.finished) throw new ServiceError(422, "CLIMB_FINISHED", "this climb is already finished");
    const now = this.now();
    const refusal = refuseClimb(result, now - climb.openedAt);
    if (refusal) throw new ServiceError(422, refusal, "the rules cannot produce this result");
    const scores: Score[] = [
      { board: Boards.floorMaster, value: result.floor },
      { board: Boards.intraterrestrial, value: result.floor },
      { board: Boards.scoreBreaker, value: result.score },
      { board: Boards.comboMaster, value: result.combo },
    ];
    const outcome = await this.store.finishClimb(climbId, account.playerId, scores, periodsAt(now), now);
    if (outcome === "already_finished") throw new ServiceError(422, "CLIMB_FINISHED", "this climb is already finished");
    if (outcome === "not_yours") throw new ServiceError(422, "CLIMB_NOT_YOURS", "this climb was opened by another account");
    if (outcome === "unknown") throw new ServiceError(404, "CLIMB_UNKNOWN", "no such climb");
  }

  async board(board: Board, period: "all" | "week", limit: number, around: Account | undefined): Promise<Entry[]> {
    const key = period === "all" ? "all" : periodsAt(this.now())[1]!;
    return around ? this.store.around(board, key, around.playerId, limit) : this.store.top(board, key, limit);
  }

  /** The end of a public run of a signed-in player: its floor and knock-outs go on the online boards. */
  async onlineRunEnded(playerId: string, floor: number, kos: number): Promise<void> {
    const now = this.now();
    await this.store.submitScores(playerId, [
      { board: Boards.worldClass, value: floor },
      { board: Boards.knockouts, value: kos },
    ], periodsAt(now), now);
  }

  /** A knock-out won in a public run: the achievement of that count, from the server's own count. */
  async knockout(playerId: string, kos: number): Promise<void> {
    const id = KnockoutAchievements[kos - 1];
    if (id) await this.store.addAchievements(playerId, [id], this.now());
  }
}
