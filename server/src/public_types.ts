// The shapes of public play: a player's run with its live connection, the two seats of a game and
// the game itself, and what the arena tells the cluster and the game service.

import type { Peer } from "./peer";
import type { RunRecord, SharedState } from "./shared";

/** A player's run (what is stored between two changes) and its live connection and game. */
export interface PublicPlayer extends RunRecord {
  peer: Peer;
  state: "waiting" | "playing";
  cpuTimer: NodeJS.Timeout | undefined;
  game: PublicGame | undefined;
  /** The connection dropped and may come back: not paired, and its game's hand clock stands still. */
  away: boolean;
  /** The last players-online count this player was sent. */
  heardCount: number;
  /** In a cluster: waiting in the cluster's queue, where any node may pair it. */
  queued: boolean;
  /** In a cluster: on its way out of the cluster's queue; until Redis answers, it is not this node's alone. */
  reclaim: Promise<Reclaimed> | undefined;
}

/**
 * What taking a run back out of the cluster's queue found: it was still there and is out now
 * ("taken"); a pass of this node paired it meanwhile ("paired"); another node's pass did, and the
 * run is that node's ("elsewhere"); or nothing can be told (a lost lease, an error: "unknown").
 */
export type Reclaimed = "taken" | "paired" | "elsewhere" | "unknown";

/** One side of a game: a player, or the computer (no player). */
export interface Seat {
  id: string;
  name: string;
  character: string;
  player: PublicPlayer | undefined;
  /** Lives and streak of a computer opponent, which lives for one game. */
  cpuLives: number;
  hands: number[];
  superAttack: boolean;
  sentAnything: boolean;
}

export interface PublicGame {
  room: string;
  turns: number;
  seats: [Seat, Seat];
  handTimer: NodeJS.Timeout | undefined;
  /** When the hand clock runs out, while it runs. */
  deadline: number;
  /** Time left on the hand clock while a player of the game is away. */
  pausedLeft: number | undefined;
  superTimer: NodeJS.Timeout | undefined;
  over: boolean;
}

/** In a cluster: the shared state, and how to reach players connected to any node. */
export interface PublicCluster {
  state: SharedState;
  peer(id: string): Peer;
  /** Whether the player's connection is on this node. */
  local(id: string): boolean;
  /** The player left while another node took its run over: that node ends it. */
  left(id: string): void;
  /**
   * Another node's pass took this run from the queue while its player dropped, left or asked to
   * end it here: that node hears of it.
   */
  elsewhere(id: string, what: "away" | "leave" | "end"): void;
  /** Runs another node owns now: their players' connections here are to resume there. */
  lost(ids: string[]): void;
}

/** What the game service hears of the runs of signed-in players. */
export interface RunReports {
  /** A knock-out won; `kos` is the run's count after it. */
  knockout(account: string, kos: number): void;
  /** The run is over (knocked out, idle, left or dropped for good). */
  ended(account: string, totals: EndTotals): void;
}

export interface EndTotals {
  victories: number;
  defeats: number;
  ties: number;
  floor: number;
  kos: number;
}
