// The sides of a public game and the run's copy in the cluster: a player's seat, the computer
// rivals' names, and the record of a run that other nodes read.

import type { RunRecord } from "./shared";
import type { PublicPlayer, Seat } from "./public_types";

/**
 * What the computer rivals are called: names a player could have chosen, from the countries the
 * game speaks to, none of them a fighter's own name (the fighter is shown beside it).
 */
export const CpuNames: readonly string[] = [
  "Kenta", "Valentina", "Mateo", "Yuki", "Camila", "Hiroshi", "Sofía", "Thiago", "Aiko", "Diego",
  "Lucía", "Rafael", "Haruka", "Joaquín", "Beatriz", "Sora", "Martina", "Gabriel", "Emi", "Tomás",
  "Isabela", "Daichi", "Renata", "Leo", "Mio", "Vicente", "Larissa", "Takumi", "Antonia", "Pedro",
];


/** A player's seat in a new game. */
export function humanSeat(player: PublicPlayer): Seat {
  return {
    id: player.id, name: player.name, character: player.character, player,
    cpuLives: 0, hands: [], superAttack: false, sentAnything: false,
  };
}

/** What the cluster's state keeps of a run. */
export function runRecord(player: PublicPlayer): RunRecord {
  return {
    id: player.id, name: player.name, character: player.character, lives: player.lives, streak: player.streak,
    floor: player.floor, magicWand: player.magicWand, zandoka: player.zandoka, victories: player.victories,
    defeats: player.defeats, ties: player.ties, kos: player.kos, idleGames: player.idleGames, waitingSince: player.waitingSince,
    version: player.version ?? 0,
    ...(player.account ? { account: player.account } : {}),
  };
}
