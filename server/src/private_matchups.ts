// Who meets whom in a private room's run: the bracket's pairs of a tournament round, and the
// all-vs-all pairs that have met least.

import type { BracketMatch, RoomPlayer } from "./private_types";

/** The key of a pair in a run's meeting counts, the same in either order. */
export function pairKey(a: string, b: string): string {
  return a < b ? `${a}|${b}` : `${b}|${a}`;
}

/** A tournament round: the players two by two, in the order given. */
export function pairUp(ids: string[]): BracketMatch[] {
  const matches: BracketMatch[] = [];
  for (let i = 0; i + 1 < ids.length; i += 2) matches.push({ players: [ids[i] as string, ids[i + 1] as string] });
  return matches;
}

/** The pairs of living players that have met least, then fought least: chance picks among them. */
export function leastMetPairs(living: RoomPlayer[], pairCounts: Map<string, number>): [RoomPlayer, RoomPlayer][] {
  let best: [RoomPlayer, RoomPlayer][] = [];
  let bestKey: [number, number] = [Infinity, Infinity];
  for (let i = 0; i < living.length; i++) {
    for (let j = i + 1; j < living.length; j++) {
      const a = living[i] as RoomPlayer;
      const b = living[j] as RoomPlayer;
      const key: [number, number] = [pairCounts.get(pairKey(a.id, b.id)) ?? 0, a.matchesPlayed + b.matchesPlayed];
      if (key[0] < bestKey[0] || (key[0] === bestKey[0] && key[1] < bestKey[1])) {
        best = [[a, b]];
        bestKey = key;
      } else if (key[0] === bestKey[0] && key[1] === bestKey[1]) {
        best.push([a, b]);
      }
    }
  }
  return best;
}
