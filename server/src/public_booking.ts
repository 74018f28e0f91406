// Booking and ranking of public play: what a won or lost game does to a run, the totals a run
// ends with, and the players' standings by floor and knockouts.

import type { Rng } from "./random";
import { floorDown, floorUp, maxLives, streakGoal } from "./rules";
import type { EndTotals, PublicPlayer, Seat } from "./public_types";

/** Books a win: a floor up, and a life or a super power at the end of a streak. */
export function bookWin(seat: Seat, rng: Rng): void {
  const player = seat.player;
  if (!player) return;
  player.victories += 1;
  player.floor = floorUp(player.floor);
  player.streak += 1;
  if (player.streak >= streakGoal) {
    player.streak = 0;
    if (player.lives < maxLives) {
      player.lives += 1;
    } else if (rng.int(0, 2) === 0) {
      player.magicWand += 1;
    } else {
      player.zandoka += 1;
    }
  }
}

/** Takes a life from the loser; true when that was its last one. */
export function bookLoss(seat: Seat): boolean {
  const player = seat.player;
  if (!player) {
    seat.cpuLives = Math.max(0, seat.cpuLives - 1);
    return seat.cpuLives === 0;
  }
  player.defeats += 1;
  player.floor = floorDown(player.floor);
  player.streak = 0;
  player.lives = Math.max(0, player.lives - 1);
  return player.lives === 0;
}

/** What ENDSESSION and the game service hear of a run. */
export function totals(player: PublicPlayer): EndTotals {
  return { victories: player.victories, defeats: player.defeats, ties: player.ties, floor: player.floor, kos: player.kos };
}

/** Players by floor, then by knockouts: the ranking without a pass over every player. */
export class Standings {
  private readonly counts = new Map<number, Map<number, number>>();

  /** Counts the player in (1) or out (-1) at its floor and knockouts. */
  stand(player: PublicPlayer, delta: 1 | -1): void {
    let byKos = this.counts.get(player.floor);
    if (!byKos) {
      byKos = new Map();
      this.counts.set(player.floor, byKos);
    }
    const count = (byKos.get(player.kos) ?? 0) + delta;
    if (count > 0) byKos.set(player.kos, count);
    else byKos.delete(player.kos);
    if (byKos.size === 0) this.counts.delete(player.floor);
  }

  /** Position by floor, then knockouts; players level on both share a position. */
  ranking(player: PublicPlayer, total: number): { ranking: number; total: number } {
    let ahead = 0;
    for (const [floor, byKos] of this.counts) {
      if (floor < player.floor) continue;
      for (const [kos, count] of byKos) if (floor > player.floor || kos > player.kos) ahead += count;
    }
    return { ranking: ahead + 1, total };
  }

  clear(): void {
    this.counts.clear();
  }
}
