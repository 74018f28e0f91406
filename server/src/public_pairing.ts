// Matchmaking's choice of rivals: players of one floor meet in the order they came, and those left
// over (one per floor at most) meet the nearest floor, the longer wait breaking ties.

import type { PublicPlayer } from "./public_types";

/** Pairs the players of each floor by their wait; the odd one of a floor is left over. */
export function pairSameFloor(byFloor: Map<number, PublicPlayer[]>): {
  pairs: [PublicPlayer, PublicPlayer][];
  leftOver: PublicPlayer[];
} {
  const pairs: [PublicPlayer, PublicPlayer][] = [];
  const leftOver: PublicPlayer[] = [];
  for (const list of byFloor.values()) {
    list.sort((a, b) => a.waitingSince - b.waitingSince);
    for (let i = 0; i + 1 < list.length; i += 2) pairs.push([list[i] as PublicPlayer, list[i + 1] as PublicPlayer]);
    if (list.length % 2 === 1) leftOver.push(list[list.length - 1] as PublicPlayer);
  }
  return { pairs, leftOver };
}

/**
 * Pairs players of distinct floors, the two closest floors first; one may stay unpaired, and stays
 * in `leftOver` (the pairs are taken out of it). At most one player per floor is left: few enough
 * to pair by the smallest gap each time.
 */
export function pairNearestFloors(leftOver: PublicPlayer[]): [PublicPlayer, PublicPlayer][] {
  const pairs: [PublicPlayer, PublicPlayer][] = [];
  leftOver.sort((a, b) => a.floor - b.floor);
  while (leftOver.length >= 2) {
    let best = 0;
    let bestGap = Infinity;
    let bestWait = Infinity;
    for (let i = 0; i + 1 < leftOver.length; i++) {
      const a = leftOver[i] as PublicPlayer;
      const b = leftOver[i + 1] as PublicPlayer;
      const gap = b.floor - a.floor;
      const since = Math.min(a.waitingSince, b.waitingSince);
      if (gap < bestGap || (gap === bestGap && since < bestWait)) {
        best = i;
        bestGap = gap;
        bestWait = since;
      }
    }
    pairs.push(leftOver.splice(best, 2) as [PublicPlayer, PublicPlayer]);
  }
  return pairs;
}
