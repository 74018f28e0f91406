// The game's own vocabulary as it travels on the wire, and the rules the server decides with.

export const Events = {
  SETUP: "SETUP",
  JKERROR: "JKERROR",
  MATCHING: "MATCHING",
  OPEN: "OPEN",
  RESULTS: "RESULTS",
  ENDSESSION: "ENDSESSION",
  UPDATEPLAYERS: "UPDATEPLAYERS",
  UPDATERANKING: "UPDATERANKING",
  JOINED: "JOINED",
  UPDATE: "UPDATE",
  UPDATEDEATHMATCH: "UPDATEDEATHMATCH",
  MATCH: "MATCH",
  FINISH: "FINISH",
  HORN: "HORN",
  SESSIONLOST: "SESSIONLOST",
  /** To the others of a game or room: a player's connection dropped and the server holds it. */
  PLAYERAWAY: "PLAYERAWAY",
  /** To the same: that player is back. */
  PLAYERBACK: "PLAYERBACK",
} as const;

/** Values of "type" in the messages a client sends to its private room. */
export const RoomMessages = {
  START: "START",
  SETUP: "SETUP",
  ATTACK: "ATTACK",
  HORN: "HORN",
  READYTOMATCH: "READYTOMATCH",
} as const;

export const ConnectionType = { PUBLIC: "PUBLIC", PRIVATE: "PRIVATE" } as const;

export const ErrorCodes = {
  UNKNOW: "UNKNOW",
  ROOM_FULL: "ROOM_FULL",
  ROOM_NO_EXISTS: "ROOM_NO_EXISTS",
  SESSION_LOST: "SESSION_LOST",
  /** The server cannot take more players or rooms right now. */
  SERVER_FULL: "SERVER_FULL",
  SERVER_UNAVAILABLE: "SERVER_UNAVAILABLE",
} as const;

export const Rock = 0;
export const Paper = 1;
export const Scissors = 2;
export const MagicWand = 3;
export const Zandoka = 4;
/** A turn without a hand (the player let the time run out, or left). */
export const NoHand = -1;

export const streakGoal = 3;
export const maxLives = 3;
export const superZandokaCode = Zandoka;

/** Kinds of private room, as on the wire. */
export const RoomType = { TOURNAMENT: 0, ALL_VS_ALL: 1 } as const;
export const maxTournamentPlayersValid: readonly number[] = [2, 4, 8];
export const maxDeathmatchPlayersValid: readonly number[] = [2, 3, 4, 5, 6, 7, 8];
export const turnsValids: readonly number[] = [1, 3];

export const Characters: readonly string[] = [
  "boylee", "boymask", "girlsan", "girltwo", "youngman", "youngwoman",
  "adultman", "adultwoman", "oldman", "oldwoman", "referee",
];
export const defaultCharacter = "boylee";

export const TournamentRounds = { QUARTERFINALS: "QUARTERFINALS", SEMIFINALS: "SEMIFINALS", FINAL: "FINAL" } as const;

// [first][second]: +1 the first hand wins, -1 the second, 0 a tie.
const results: readonly (readonly number[])[] = [
  [0, -1, 1, -1],
  [1, 0, -1, -1],
  [-1, 1, 0, -1],
  [1, 1, 1, 0],
];

/** One turn from the first hand's side; a missing hand loses to any hand and ties with another. */
export function judgeTurn(first: number, second: number): number {
  if (first === NoHand || second === NoHand) {
    if (first === second) return 0;
    return first === NoHand ? -1 : 1;
  }
  const row = results[first];
  const value = row?.[second];
  if (value === undefined) throw new RangeError(`hand out of the matrix: ${first} vs ${second}`);
  return value;
}

/** A game of one or three turns: the side that won more turns wins, tied turns count nothing. */
export function judgeGame(first: readonly number[], second: readonly number[]): number {
  let sum = 0;
  const turns = Math.max(first.length, second.length);
  for (let i = 0; i < turns; i++) sum += judgeTurn(first[i] ?? NoHand, second[i] ?? NoHand);
  return Math.sign(sum);
}

/** The floor never takes the value 4. */
export function floorUp(floor: number): number {
  return floor === 3 ? 5 : floor + 1;
}

export function floorDown(floor: number): number {
  return floor === 5 ? 3 : floor - 1;
}

/** The next tournament size at or above a room size (3 becomes 4; 5, 6, 7 become 8). */
export function tournamentSizeFor(size: number): number {
  for (const valid of maxTournamentPlayersValid) if (valid >= size) return valid;
  return maxTournamentPlayersValid[maxTournamentPlayersValid.length - 1] as number;
}

export function roundName(roundsLeft: number): string | undefined {
  if (roundsLeft === 1) return TournamentRounds.FINAL;
  if (roundsLeft === 2) return TournamentRounds.SEMIFINALS;
  if (roundsLeft === 3) return TournamentRounds.QUARTERFINALS;
  return undefined;
}
