// What a private room tells its players and keeps in the cluster: the lobby's player list, the
// bracket as the clients draw it, and the room's checkpoint.

import type { BracketMatch, Room, RoomPlayer, RoomRecord } from "./private_types";

/** A player as the room's lists show it; the lives only during an all-vs-all. */
export function playerRecord(room: Room, player: RoomPlayer, withLives: boolean): Record<string, unknown> {
  const record: Record<string, unknown> = {
    id: player.id, name: player.name, identifier: player.character,
    owner: player.id === room.ownerId, enable: player.enable,
  };
  if (withLives) record.lives = player.lives;
  return record;
}

/** The lobby as UPDATE sends it. */
export function updatePayload(room: Room): Record<string, unknown> {
  return {
    players: room.players.map((p) => playerRecord(room, p, false)),
    maxPlayers: room.maxPlayers,
    gameType: room.gameType,
    turns: room.turns,
  };
}

/** A tournament's rounds as MATCH sends them: a round not drawn yet is null. */
export function bracketPayload(rounds: (BracketMatch[] | null)[]): (Record<string, unknown>[] | null)[] {
  return rounds.map((round) =>
    round === null
      ? null
      : round.map((m) => {
          const entry: Record<string, unknown> = { players: [{ id: m.players[0] }, { id: m.players[1] }] };
          if (m.winner !== undefined) entry.winner = m.winner;
          return entry;
        }),
  );
}

/** What the cluster's state keeps of a room: everything but timers and connections. */
export function roomRecord(room: Room): RoomRecord {
  const record: RoomRecord = {
    code: room.code,
    players: room.players.map(({ peer: _peer, ...rest }) => rest),
    ownerId: room.ownerId,
    maxPlayers: room.maxPlayers,
    gameType: room.gameType,
    turns: room.turns,
  };
  const run = room.run;
  if (run) {
    record.run = {
      kind: run.kind, turns: run.turns, rounds: run.rounds, roundIndex: run.roundIndex,
      pairCounts: [...run.pairCounts.entries()],
    };
    if (run.match && !run.match.over) record.run.fighters = [run.match.fighters[0].id, run.match.fighters[1].id];
  }
  return record;
}
