// The shapes of private rooms: a room, its players, its run of matches and the match in play, and
// the checkpoint a room leaves in the cluster's state.

import type { Peer } from "./peer";
import type { SharedState } from "./shared";

/** In a cluster: the shared state, and how to reach players connected to any node. */
export interface RoomsCluster {
  state: SharedState;
  peer(id: string): Peer;
  /** Rooms another node owns now: their players' connections here are to resume there. */
  lost(ids: string[]): void;
}

/** What a room's checkpoint holds: everything but timers and connections. */
export interface RoomRecord {
  code: string;
  players: Omit<RoomPlayer, "peer">[];
  ownerId: string | undefined;
  maxPlayers: number;
  gameType: number;
  turns: number;
  run?: {
    kind: number;
    turns: number;
    rounds: (BracketMatch[] | null)[];
    roundIndex: number;
    pairCounts: [string, number][];
    fighters?: [string, string];
  };
}

export interface RoomPlayer {
  peer: Peer;
  id: string;
  name: string;
  character: string;
  /** False once the player has left during a run: kept listed so the bracket's ids resolve. */
  enable: boolean;
  lives: number;
  lastHorn: number;
  matchesPlayed: number;
  /** The connection dropped and may come back: the seat is kept and its matches' clock stands still. */
  away: boolean;
}

export interface BracketMatch {
  players: [string, string];
  winner?: string;
}

export interface Match {
  fighters: [RoomPlayer, RoomPlayer];
  hands: [number[], number[]];
  sent: [boolean, boolean];
  timer: NodeJS.Timeout | undefined;
  /** When the hand clock runs out, while it runs. */
  deadline: number;
  /** Time left on the hand clock while a fighter is away. */
  pausedLeft: number | undefined;
  /** Rounds in a row that ran out without a hand from either fighter. */
  idleRounds: number;
  over: boolean;
  bracket: BracketMatch | undefined;
}

export interface ReadyWait {
  pending: Set<string>;
  timer: NodeJS.Timeout | undefined;
  then: () => void;
}

export interface Run {
  kind: number;
  turns: number;
  /** Tournament: one entry per round, null until drawn. */
  rounds: (BracketMatch[] | null)[];
  roundIndex: number;
  /** All-vs-all: how often each pair has met, so pairings spread out. */
  pairCounts: Map<string, number>;
  match: Match | undefined;
  readyWait: ReadyWait | undefined;
}

export interface Room {
  code: string;
  players: RoomPlayer[];
  ownerId: string | undefined;
  maxPlayers: number;
  gameType: number;
  turns: number;
  run: Run | undefined;
  emptyTimer: NodeJS.Timeout | undefined;
}
