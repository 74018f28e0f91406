// Private rooms: a code to share, a lobby configured by its owner, then a run of matches
// (a knockout tournament or an all-vs-all with lives) until a champion is named and the room
// goes back to its lobby.

import type { Config } from "./config";
import type { Logger } from "./log";
import type { Clock, Guard, Peer } from "./peer";
import { leastMetPairs, pairKey, pairUp } from "./private_matchups";
import { bracketPayload, playerRecord, roomRecord, updatePayload } from "./private_messages";
import type { BracketMatch, Match, ReadyWait, Room, RoomPlayer, RoomRecord, RoomsCluster, Run } from "./private_types";
import { Rng, newRoomCode } from "./random";
import {
  ErrorCodes, Events, NoHand, RoomType, judgeGame, maxDeathmatchPlayersValid, maxLives,
  maxTournamentPlayersValid, roundName, tournamentSizeFor, turnsValids,
} from "./rules";
import { isFenced } from "./shared";
import { parseRoomMessage, type RoomMessage, type Setup } from "./validate";

export class PrivateRooms {
  private readonly rooms = new Map<string, Room>();
  private readonly members = new Map<string, Room>();
  private runsFinished = 0;
  /** Rooms whose checkpoint is due at the end of the current turn of the event loop. */
  private readonly dirty = new Set<Room>();
  /** Connections whose new room is waiting for its code to be claimed. */
  private readonly creating = new Set<string>();

  constructor(
    private readonly config: Config,
    private readonly rng: Rng,
    private readonly log: Logger,
    private readonly clock: Clock,
    private readonly guard: Guard,
    private readonly cluster?: RoomsCluster,
  ) {}

  get roomCount(): number {
    return this.rooms.size;
  }

  get totalRuns(): number {
    return this.runsFinished;
  }

  has(peerId: string): boolean {
    return this.members.has(peerId) || this.creating.has(peerId);
  }

  hasRoom(code: string): boolean {
    return this.rooms.has(code);
  }

  /** A private SETUP: host a new room, or join one by its code. */
  setup(peer: Peer, setup: Setup): void {
    if (this.members.has(peer.id)) return;
    if (setup.room.kind === "invalid") {
      peer.emit(Events.JKERROR, { code: ErrorCodes.ROOM_NO_EXISTS });
      return;
    }
    if (setup.room.kind === "create") {
      this.create(peer, setup);
      return;
    }
    const room = this.rooms.get(setup.room.code);
    if (!room) {
      this.log.debug("room.no_such_room", { player: peer.id });
      peer.emit(Events.JKERROR, { code: ErrorCodes.ROOM_NO_EXISTS });
      return;
    }
    // A room in the middle of its matches takes nobody new until it is back in its lobby.
    if (room.run || room.players.length >= room.maxPlayers) {
      peer.emit(Events.JKERROR, { code: ErrorCodes.ROOM_FULL });
      return;
    }
    this.enter(room, peer, setup);
    this.log.info("room.joined", { room: room.code, player: peer.id, players: room.players.length });
  }

  /** A message on a room's event; false when the event is not this peer's room. */
  message(peerId: string, event: string, payload: unknown): boolean {
    const room = this.members.get(peerId);
    if (!room || room.code !== event) return false;
    const player = room.players.find((p) => p.id === peerId);
    if (!player || !player.enable) return true;
    const message = parseRoomMessage(payload);
    if (!message) {
      this.log.debug("room.bad_message", { room: room.code, player: peerId });
      return true;
    }
    this.handle(room, player, message);
    return true;
  }

  leave(peerId: string): void {
    const room = this.members.get(peerId);
    if (!room) return;
    this.members.delete(peerId);
    const player = room.players.find((p) => p.id === peerId);
    if (!player) return;
    this.log.info("room.left", { room: room.code, player: peerId, running: room.run !== undefined });
    const run = room.run;
    if (!run) {
      room.players = room.players.filter((p) => p !== player);
      this.handOver(room);
      if (room.players.length === 0) this.emptied(room);
      else this.sendUpdate(room);
      return;
    }
    player.enable = false;
    player.lives = 0;
    this.handOver(room);
    if (!room.players.some((p) => p.enable)) {
      this.endRun(room);
      room.players = [];
      this.emptied(room);
      return;
    }
    this.sendUpdate(room);
    const match = run.match;
    if (match && !match.over && match.fighters.includes(player)) {
      // A fighter who leaves loses the match in progress.
      const index = match.fighters[0] === player ? 0 : 1;
      for (const hands of match.hands) while (hands.length < run.turns) hands.push(NoHand);
      this.decide(room, match, index === 0 ? 1 : 0, true);
      return;
    }
    if (run.kind === RoomType.ALL_VS_ALL) {
      this.broadcast(room, Events.UPDATEDEATHMATCH, { players: room.players.map((p) => playerRecord(room, p, true)) });
    }
    const wait = run.readyWait;
    if (wait && wait.pending.delete(player.id) && wait.pending.size === 0) this.releaseReady(run);
  }

  /** The player's connection dropped: the seat waits for it, and so does its match's hand clock. */
  away(peerId: string): void {
    const room = this.members.get(peerId);
    const player = room?.players.find((p) => p.id === peerId);
    if (!room || !player || player.away) return;
    player.away = true;
    const match = room.run?.match;
    if (match && !match.over && match.fighters.includes(player)) this.pauseClock(match);
    this.broadcast(room, Events.PLAYERAWAY, { id: player.id, name: player.name, seconds: Math.ceil(this.config.graceMs / 1000) }, player);
    this.log.info("room.away", { room: room.code, player: peerId });
  }

  /** The player's connection was resumed: the seat is taken again where it stood. */
  back(peerId: string): void {
    const room = this.members.get(peerId);
    const player = room?.players.find((p) => p.id === peerId);
    if (!room || !player || !player.away) return;
    player.away = false;
    const run = room.run;
    const match = run?.match;
    if (run && match && !match.over) this.resumeClock(room, run, match);
    this.broadcast(room, Events.PLAYERBACK, { id: player.id }, player);
    this.log.info("room.back", { room: room.code, player: peerId });
  }

  /** The ids of every player seated here. */
  memberIds(): string[] {
    return [...this.members.keys()];
  }

  /** A room another node owns now: forgotten here without a word, its players sent to resume. */
  private lose(cluster: RoomsCluster, room: Room): void {
    if (this.rooms.get(room.code) !== room) return;
    this.endRun(room);
    if (room.emptyTimer) clearTimeout(room.emptyTimer);
    this.rooms.delete(room.code);
    this.dirty.delete(room);
    const ids = room.players.map((p) => p.id).filter((id) => this.members.get(id) === room);
    for (const id of ids) this.members.delete(id);
    this.log.warn("room.lost", { room: room.code, players: ids.length });
    cluster.lost(ids);
  }

  /** Stops every timer and forgets every room, without a word to anyone. */
  dispose(): void {
    for (const room of this.rooms.values()) {
      this.endRun(room);
      if (room.emptyTimer) clearTimeout(room.emptyTimer);
    }
    this.rooms.clear();
    this.members.clear();
    this.dirty.clear();
    this.creating.clear();
  }

  // --- lobby -------------------------------------------------------------------------------

  private create(peer: Peer, setup: Setup): void {
    // At the limit, rooms left empty (kept only so a dropped host can come back) give way first.
    if (this.rooms.size >= this.config.maxRooms) this.freeEmptiedRoom();
    if (this.rooms.size >= this.config.maxRooms) {
      this.log.warn("room.limit", { player: peer.id, rooms: this.rooms.size });
      peer.emit(Events.JKERROR, { code: ErrorCodes.SERVER_FULL });
      return;
    }
    if (this.cluster) {
      this.createShared(this.cluster, peer, setup);
      return;
    }
    let code = newRoomCode();
    while (this.rooms.has(code)) code = newRoomCode();
    this.openRoom(code, peer, setup);
  }

  /** In a cluster a code is the room's once Redis says no other node has it. */
  private createShared(cluster: RoomsCluster, peer: Peer, setup: Setup): void {
    this.creating.add(peer.id);
    let epoch = cluster.state.epoch;
    const attempt = (tries: number): void => {
      const code = newRoomCode();
      cluster.state.claimRoom(code).then(
        (claimed) => this.guard("room.create", () => {
          // A code claimed under a lease this node has lost since went to its successor: another one.
          if (cluster.state.epoch !== epoch) {
            epoch = cluster.state.epoch;
            claimed = false;
          }
          if (claimed) {
            this.creating.delete(peer.id);
            this.openRoom(code, peer, setup);
          } else if (tries < 20) {
            attempt(tries + 1);
          } else {
            this.creating.delete(peer.id);
            peer.emit(Events.JKERROR, { code: ErrorCodes.UNKNOW });
          }
        }),
        (error: unknown) => {
          this.creating.delete(peer.id);
          this.log.warn("room.create_failed", { error });
          peer.emit(Events.JKERROR, { code: ErrorCodes.UNKNOW });
        },
      );
    };
    attempt(1);
  }

  private openRoom(code: string, peer: Peer, setup: Setup): void {
    const room: Room = {
      code, players: [], ownerId: undefined, maxPlayers: 2, gameType: RoomType.TOURNAMENT, turns: 1,
      run: undefined, emptyTimer: undefined,
    };
    this.rooms.set(code, room);
    this.log.info("room.created", { room: code, owner: peer.id });
    this.enter(room, peer, setup);
  }

  /** Closes the oldest room that has nobody in it; false when every room is in use. */
  private freeEmptiedRoom(): boolean {
    for (const room of this.rooms.values()) {
      if (room.players.length > 0) continue;
      if (room.emptyTimer) clearTimeout(room.emptyTimer);
      this.rooms.delete(room.code);
      this.log.info("room.closed", { room: room.code, reason: "room needed" });
      return true;
    }
    return false;
  }

  private enter(room: Room, peer: Peer, setup: Setup): void {
    if (room.emptyTimer) clearTimeout(room.emptyTimer);
    room.emptyTimer = undefined;
    room.players.push({
      peer, id: peer.id, name: setup.name, character: setup.character, enable: true, lives: 0, lastHorn: -Infinity,
      matchesPlayed: 0, away: false,
    });
    if (room.ownerId === undefined) room.ownerId = peer.id;
    this.members.set(peer.id, room);
    peer.emit(Events.JOINED, { roomId: room.code });
    this.sendUpdate(room);
  }

  /** The room goes to the next player when its owner is gone. */
  private handOver(room: Room): void {
    const owner = room.players.find((p) => p.id === room.ownerId);
    if (owner && owner.enable) return;
    room.ownerId = room.players.find((p) => p.enable)?.id;
  }

  /** An empty room keeps its code for a while, so that a host whose connection dropped can come back. */
  private emptied(room: Room): void {
    room.ownerId = undefined;
    this.touched(room);
    const drop = (): void => {
      if (this.rooms.get(room.code) === room && room.players.length === 0) {
        this.rooms.delete(room.code);
        this.dirty.delete(room);
        if (this.cluster) void this.cluster.state.dropRoom(room.code).catch((error: unknown) => this.log.warn("room.drop_failed", { error }));
        this.log.info("room.closed", { room: room.code });
      }
    };
    if (this.config.emptyRoomTtlMs === 0) {
      drop();
      return;
    }
    if (room.emptyTimer) clearTimeout(room.emptyTimer);
    room.emptyTimer = this.clock.setTimeout(() => this.guard("room.expire", drop), this.config.emptyRoomTtlMs);
  }



  /** Every change of a room is followed by a message to its players: the checkpoint follows both. */
  private touched(room: Room): void {
    if (!this.cluster || this.dirty.has(room)) return;
    this.dirty.add(room);
    const cluster = this.cluster;
    queueMicrotask(() => {
      if (!this.dirty.delete(room) || this.rooms.get(room.code) !== room) return;
      cluster.state.saveRoom(room.code, JSON.stringify(roomRecord(room))).then(
        (saved) => {
          if (!saved) this.guard("room.lost", () => this.lose(cluster, room));
        },
        (error: unknown) => {
          if (!isFenced(error)) this.log.warn("room.save_failed", { room: room.code, error });
        },
      );
    });
  }


  /**
   * A room whose node died goes on here from its checkpoint: the lobby as it was, or the run with
   * its match in progress played again from its start.
   */
  takeOver(data: string, absent: Set<string>): void {
    const cluster = this.cluster;
    if (!cluster) return;
    const record = JSON.parse(data) as RoomRecord;
    if (this.rooms.has(record.code)) return;
    const room: Room = {
      code: record.code,
      players: record.players.map((p) => ({ ...p, lastHorn: -Infinity, away: absent.has(p.id), peer: cluster.peer(p.id) })),
      ownerId: record.ownerId, maxPlayers: record.maxPlayers, gameType: record.gameType, turns: record.turns,
      run: undefined, emptyTimer: undefined,
    };
    this.rooms.set(room.code, room);
    for (const p of room.players) if (p.enable) this.members.set(p.id, room);
    this.log.info("room.taken_over", { room: room.code, players: room.players.length, running: record.run !== undefined });
    if (room.players.every((p) => !p.enable)) {
      this.emptied(room);
      return;
    }
    this.sendUpdate(room);
    const saved = record.run;
    if (!saved) return;
    const run: Run = {
      kind: saved.kind, turns: saved.turns, rounds: saved.rounds, roundIndex: saved.roundIndex,
      pairCounts: new Map(saved.pairCounts), match: undefined, readyWait: undefined,
    };
    room.run = run;
    const fighters = saved.fighters?.map((id) => this.find(room, id));
    const [a, b] = fighters ?? [];
    if (a && b && a.enable && b.enable) {
      const bracket = run.rounds[run.roundIndex]?.find((m) => m.players.includes(a.id) && m.players.includes(b.id));
      a.matchesPlayed -= 1;
      b.matchesPlayed -= 1;
      this.startMatch(room, run, [a, b], bracket);
    } else if (run.kind === RoomType.TOURNAMENT) {
      this.nextTournamentMatch(room, run);
    } else {
      this.nextDeathmatchMatch(room, run);
    }
  }

  private sendUpdate(room: Room, only?: RoomPlayer): void {
    const payload = updatePayload(room);
    this.touched(room);
    if (only) only.peer.emit(Events.UPDATE, payload);
    else this.broadcast(room, Events.UPDATE, payload);
  }

  private broadcast(room: Room, event: string, payload: unknown, except?: RoomPlayer): void {
    this.touched(room);
    for (const player of room.players) if (player.enable && player !== except) player.peer.emit(event, payload);
  }

  private handle(room: Room, player: RoomPlayer, message: RoomMessage): void {
    switch (message.type) {
      case "SETUP":
        this.configure(room, player, message.key, message.value);
        return;
      case "START":
        this.start(room, player);
        return;
      case "ATTACK":
        this.attack(room, player, message.attack);
        return;
      case "HORN":
        this.horn(room, player, message.player);
        return;
      case "READYTOMATCH": {
        const run = room.run;
        const wait = run?.readyWait;
        if (run && wait && wait.pending.delete(player.id) && wait.pending.size === 0) this.releaseReady(run);
        return;
      }
    }
  }

  private configure(room: Room, player: RoomPlayer, key: "maxPlayers" | "turns" | "match_type", value: number): void {
    if (player.id !== room.ownerId) return;
    if (room.run) return;
    let accepted = false;
    if (key === "maxPlayers") {
      const valid = room.gameType === RoomType.TOURNAMENT ? maxTournamentPlayersValid : maxDeathmatchPlayersValid;
      if (valid.includes(value) && value >= room.players.length) {
        room.maxPlayers = value;
        accepted = true;
      }
    } else if (key === "turns") {
      if (turnsValids.includes(value)) {
        room.turns = value;
        accepted = true;
      }
    } else if (value === RoomType.TOURNAMENT || value === RoomType.ALL_VS_ALL) {
      room.gameType = value;
      if (value === RoomType.TOURNAMENT) room.maxPlayers = tournamentSizeFor(room.maxPlayers);
      accepted = true;
    }
    // A refused request still gets an answer, so that the owner's screen shows the room as it is.
    if (accepted) this.sendUpdate(room);
    else this.sendUpdate(room, player);
  }

  // --- a run of matches --------------------------------------------------------------------

  private start(room: Room, player: RoomPlayer): void {
    if (player.id !== room.ownerId || room.run) return;
    if (room.players.length !== room.maxPlayers || room.players.length < 2) return;
    const run: Run = {
      kind: room.gameType, turns: room.turns, rounds: [], roundIndex: 0, pairCounts: new Map(),
      match: undefined, readyWait: undefined,
    };
    room.run = run;
    for (const p of room.players) p.matchesPlayed = 0;
    this.log.info("room.start", {
      room: room.code, kind: run.kind === RoomType.TOURNAMENT ? "tournament" : "all-vs-all",
      players: room.players.length, turns: run.turns,
    });
    if (run.kind === RoomType.TOURNAMENT) {
      const ids = this.rng.shuffle(room.players.map((p) => p.id));
      const roundCount = Math.round(Math.log2(ids.length));
      run.rounds = Array.from({ length: roundCount }, () => null);
      run.rounds[0] = pairUp(ids);
      this.nextTournamentMatch(room, run);
    } else {
      for (const p of room.players) p.lives = maxLives;
      this.broadcast(room, Events.UPDATEDEATHMATCH, { players: room.players.map((p) => playerRecord(room, p, true)) });
      this.nextDeathmatchMatch(room, run);
    }
  }


  private find(room: Room, id: string): RoomPlayer | undefined {
    return room.players.find((p) => p.id === id);
  }

  /** Plays the bracket on; a match with a player who has left is a walkover, not played. */
  private nextTournamentMatch(room: Room, run: Run): void {
    for (;;) {
      const round = run.rounds[run.roundIndex];
      if (!round) return;
      const pending = round.find((m) => m.winner === undefined);
      if (pending) {
        const a = this.find(room, pending.players[0]);
        const b = this.find(room, pending.players[1]);
        const aHere = a?.enable === true;
        const bHere = b?.enable === true;
        if (a && b && aHere && bHere) {
          this.startMatch(room, run, [a, b], pending);
          return;
        }
        pending.winner = bHere ? pending.players[1] : pending.players[0];
        continue;
      }
      if (run.roundIndex === run.rounds.length - 1) {
        this.finish(room, round[0]?.winner);
        return;
      }
      run.roundIndex += 1;
      run.rounds[run.roundIndex] = pairUp(round.map((m) => m.winner as string));
    }
  }

  private nextDeathmatchMatch(room: Room, run: Run): void {
    const living = room.players.filter((p) => p.enable && p.lives > 0);
    if (living.length < 2) {
      this.finish(room, living[0]?.id);
      return;
    }
    // The pair that has met least, then the players who have fought least; chance decides the rest.
    const pair = this.rng.pick(leastMetPairs(living, run.pairCounts));
    const fighters: [RoomPlayer, RoomPlayer] = this.rng.int(0, 2) === 0 ? [pair[0], pair[1]] : [pair[1], pair[0]];
    run.pairCounts.set(pairKey(fighters[0].id, fighters[1].id), (run.pairCounts.get(pairKey(fighters[0].id, fighters[1].id)) ?? 0) + 1);
    this.startMatch(room, run, fighters, undefined);
  }

  private startMatch(room: Room, run: Run, fighters: [RoomPlayer, RoomPlayer], bracket: BracketMatch | undefined): void {
    const match: Match = {
      fighters, hands: [[], []], sent: [false, false], timer: undefined, deadline: 0, pausedLeft: undefined,
      idleRounds: 0, over: false, bracket,
    };
    run.match = match;
    for (const f of fighters) f.matchesPlayed += 1;
    const payload: Record<string, unknown> = {};
    if (run.kind === RoomType.TOURNAMENT) {
      payload.matches = bracketPayload(run.rounds);
      payload.round = roundName(run.rounds.length - run.roundIndex) ?? null;
      payload.match = { players: fighters.map((f) => ({ id: f.id })), turns: run.turns };
    } else {
      payload.match = { players: fighters.map((f) => ({ id: f.id, lives: f.lives })), turns: run.turns };
    }
    this.broadcast(room, Events.MATCH, payload);
    this.log.debug("room.match", { room: room.code, fighters: fighters.map((f) => f.id) });
    this.startRound(room, run, match);
  }

  private startRound(room: Room, run: Run, match: Match): void {
    match.hands = [[], []];
    match.sent = [false, false];
    if (match.timer) clearTimeout(match.timer);
    match.timer = undefined;
    match.pausedLeft = this.config.handTimeoutMs;
    this.resumeClock(room, run, match);
  }

  private pauseClock(match: Match): void {
    if (!match.timer) return;
    clearTimeout(match.timer);
    match.timer = undefined;
    match.pausedLeft = Math.max(0, match.deadline - this.clock.now());
  }

  /** Restarts a stopped hand clock with the time it had left, once both fighters are here. */
  private resumeClock(room: Room, run: Run, match: Match): void {
    const left = match.pausedLeft;
    if (left === undefined || match.fighters.some((f) => f.away)) return;
    match.pausedLeft = undefined;
    match.deadline = this.clock.now() + left;
    match.timer = this.clock.setTimeout(() => this.guard("room.hand_timeout", () => this.handTimeout(room, run, match)), left);
  }

  private attack(room: Room, player: RoomPlayer, hand: number): void {
    const run = room.run;
    const match = run?.match;
    if (!run || !match || match.over) return;
    const index = match.fighters.indexOf(player);
    if (index < 0) return;
    const hands = match.hands[index] as number[];
    if (hands.length >= run.turns) return;
    hands.push(hand);
    match.sent[index] = true;
    match.idleRounds = 0;
    if (match.hands.every((h) => h.length >= run.turns)) this.judge(room, match);
  }

  private handTimeout(room: Room, run: Run, match: Match): void {
    match.timer = undefined;
    if (match.over || room.run !== run) return;
    for (const hands of match.hands) while (hands.length < run.turns) hands.push(NoHand);
    match.idleRounds = match.sent.some((s) => s) ? 0 : match.idleRounds + 1;
    this.judge(room, match);
  }

  private judge(room: Room, match: Match): void {
    const result = judgeGame(match.hands[0], match.hands[1]);
    if (result === 0 && match.idleRounds >= this.config.idleGamesLimit) {
      // Neither fighter has played for several rounds: a coin toss, so the room is not stuck for ever.
      this.log.info("room.idle_match", { room: room.code });
      this.decide(room, match, this.rng.int(0, 2) as 0 | 1, false);
      return;
    }
    this.decide(room, match, result > 0 ? 0 : result < 0 ? 1 : null, false);
  }

  /** Sends the result of a round; a tie replays the match, a decided match moves the run on. */
  private decide(room: Room, match: Match, winner: 0 | 1 | null, leaverLost: boolean): void {
    const run = room.run;
    if (!run || run.match !== match) return;
    if (match.timer) clearTimeout(match.timer);
    match.timer = undefined;
    const payload: Record<string, unknown> = {
      players: match.fighters.map((f, i) => ({ id: f.id, attack: (match.hands[i] as number[]).slice() })),
      winner: winner === null ? null : match.fighters[winner].id,
    };
    if (winner === null) {
      this.broadcast(room, Events.RESULTS, payload);
      this.startRound(room, run, match);
      return;
    }
    match.over = true;
    run.match = undefined;
    const winnerPlayer = match.fighters[winner];
    const loser = match.fighters[winner === 0 ? 1 : 0];
    if (run.kind === RoomType.TOURNAMENT) {
      if (match.bracket) match.bracket.winner = winnerPlayer.id;
      if (run.roundIndex === run.rounds.length - 1) payload.strong = true;
      this.broadcast(room, Events.RESULTS, payload);
      this.nextTournamentMatch(room, run);
      return;
    }
    loser.lives = leaverLost ? 0 : Math.max(0, loser.lives - 1);
    if (loser.lives === 0) payload.strong = true;
    this.broadcast(room, Events.RESULTS, payload);
    this.broadcast(room, Events.UPDATEDEATHMATCH, { players: room.players.map((p) => playerRecord(room, p, true)) });
    // Spectators say when they have watched the match through; the next one waits for them.
    const spectators = room.players.filter((p) => p.enable && !match.fighters.includes(p)).map((p) => p.id);
    this.waitReady(run, spectators, () => {
      if (room.run === run) this.nextDeathmatchMatch(room, run);
    });
  }

  private waitReady(run: Run, spectators: string[], then: () => void): void {
    if (spectators.length === 0) {
      then();
      return;
    }
    const wait: ReadyWait = { pending: new Set(spectators), timer: undefined, then };
    run.readyWait = wait;
    wait.timer = this.clock.setTimeout(
      () => this.guard("room.ready_timeout", () => this.releaseReady(run)),
      this.config.readyTimeoutMs,
    );
  }

  private releaseReady(run: Run): void {
    const wait = run.readyWait;
    if (!wait) return;
    run.readyWait = undefined;
    if (wait.timer) clearTimeout(wait.timer);
    wait.then();
  }

  private horn(room: Room, player: RoomPlayer, target: string): void {
    const match = room.run?.match;
    if (!match || match.fighters.includes(player)) return;
    if (!match.fighters.some((f) => f.id === target)) return;
    const now = this.clock.now();
    if (now - player.lastHorn < this.config.hornCooldownMs) return;
    player.lastHorn = now;
    this.broadcast(room, Events.HORN, { player: target }, player);
  }

  private finish(room: Room, winner: string | undefined): void {
    this.log.info("room.finish", { room: room.code, winner: winner ?? null });
    this.broadcast(room, Events.FINISH, { winner: winner ?? null });
    this.endRun(room);
    this.runsFinished += 1;
    // Back to the lobby: those who left during the run are dropped now.
    room.players = room.players.filter((p) => p.enable);
    for (const p of room.players) p.lives = 0;
    this.handOver(room);
    if (room.players.length === 0) this.emptied(room);
    else this.sendUpdate(room);
  }

  private endRun(room: Room): void {
    const run = room.run;
    if (!run) return;
    if (run.match?.timer) clearTimeout(run.match.timer);
    if (run.readyWait?.timer) clearTimeout(run.readyWait.timer);
    run.match = undefined;
    run.readyWait = undefined;
    room.run = undefined;
  }
}
