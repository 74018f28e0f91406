// Public play: one run per connection, from SETUP to ENDSESSION. Waiting players are paired by
// floor, every game gets a room (an event name of its own), and the server books lives, streaks,
// floors, super powers, knockouts and the ranking.

import type { Config } from "./config";
import type { Logger } from "./log";
import type { Clock, Guard, Peer } from "./peer";
import { bookLoss, bookWin, Standings, totals } from "./public_booking";
import { pairNearestFloors, pairSameFloor } from "./public_pairing";
import { CpuNames, humanSeat, runRecord } from "./public_seats";
import type { PublicCluster, PublicGame, PublicPlayer, Reclaimed, RunReports, Seat } from "./public_types";
import { Rng, newGameRoomName } from "./random";
import { Characters, Events, MagicWand, NoHand, Zandoka, judgeGame, maxLives } from "./rules";
import { isFenced, type RunRecord } from "./shared";
import { parsePublicAttack, type Setup } from "./validate";

/** Games opened in one go by a pairing pass; the rest follow after pending I/O has run. */
const PAIR_CHUNK = 64;

/** Most pairs one pass takes from the cluster's queue. */
const CLUSTER_PAIRS = 256;

export class PublicArena {
  private readonly players = new Map<string, PublicPlayer>();
  private readonly games = new Map<string, PublicGame>();
  private readonly standings = new Standings();
  private pairTimer: NodeJS.Timeout | undefined;
  private countTimer: NodeJS.Timeout | undefined;
  /** The cluster's number of runs, as last read. */
  private clusterCount = 0;
  /** Pairs found by the last pairing pass, opened a chunk at a time. */
  private pairsToOpen: [PublicPlayer, PublicPlayer][] = [];
  private openTimer: NodeJS.Immediate | undefined;
  /** A cluster pairing pass is waiting for Redis. */
  private pairing = false;
  /** Someone entered the queue during that pass: another pass follows it. */
  private pairAgain = false;
  private cpuCounter = 0;
  private gamesPlayed = 0;

  constructor(
    private readonly config: Config,
    private readonly rng: Rng,
    private readonly log: Logger,
    private readonly clock: Clock,
    private readonly guard: Guard,
    private readonly cluster?: PublicCluster,
    private readonly reports?: RunReports,
  ) {}

  get playerCount(): number {
    return this.players.size;
  }

  get gameCount(): number {
    return this.games.size;
  }

  get totalGames(): number {
    return this.gamesPlayed;
  }

  has(peerId: string): boolean {
    return this.players.has(peerId);
  }

  /** A new public run. A peer that already has one keeps it (a repeated SETUP changes nothing). */
  join(peer: Peer, setup: Setup): void {
    if (this.players.has(peer.id)) return;
    const player: PublicPlayer = {
      peer, id: peer.id, name: setup.name, character: setup.character,
      lives: maxLives, streak: 0, floor: 0, magicWand: 1, zandoka: 1,
      victories: 0, defeats: 0, ties: 0, kos: 0,
      state: "waiting", waitingSince: this.clock.now(), cpuTimer: undefined, game: undefined, idleGames: 0,
      away: false, heardCount: -1, queued: false, reclaim: undefined,
      ...(setup.account ? { account: setup.account } : {}),
    };
    this.players.set(peer.id, player);
    this.standings.stand(player, 1);
    this.save(player);
    this.log.info("public.join", { player: peer.id, name: player.name, character: player.character });
    this.countChanged();
    this.sendRanking(player);
    this.enqueue(player);
  }

  /** A hand on a game's own event. Anything not from one of the game's players is ignored. */
  attack(peerId: string, room: string, payload: unknown): boolean {
    const player = this.players.get(peerId);
    const game = player?.game;
    if (!player || !game || game.room !== room || game.over) return false;
    const hand = parsePublicAttack(payload);
    if (hand === null) {
      this.log.debug("public.bad_attack", { player: peerId });
      return true;
    }
    const seat = game.seats[0].player === player ? game.seats[0] : game.seats[1];
    if (hand === Zandoka) {
      if (seat.superAttack || player.zandoka < 1) return true;
      player.zandoka -= 1;
      seat.superAttack = true;
      seat.sentAnything = true;
      player.idleGames = 0;
      this.superLaunched(game);
      return true;
    }
    if (seat.hands.length >= game.turns) return true;
    if (hand === MagicWand) {
      if (player.magicWand < 1) return true;
      player.magicWand -= 1;
    }
    seat.hands.push(hand);
    seat.sentAnything = true;
    player.idleGames = 0;
    if (game.superTimer === undefined && game.seats.every((s) => s.hands.length >= game.turns)) {
      this.judge(game);
    }
    return true;
  }

  /** The player asked to leave: the run ends at once, with its totals. */
  endSession(peerId: string): void {
    const player = this.players.get(peerId);
    if (!player) return;
    this.whenHeld(player, "end", () => {
      this.removePlayer(player, "left");
      player.peer.emit(Events.ENDSESSION, totals(player));
    });
  }

  disconnect(peerId: string): void {
    const player = this.players.get(peerId);
    if (player) this.whenHeld(player, "leave", () => this.removePlayer(player, "disconnected"));
  }

  /**
   * Runs `body` once the run is this node's alone: at once, unless it waits in the cluster's
   * queue, where another node may pair it at any moment. Then it is taken out first; should
   * another node have paired it, what the player did goes to that node instead.
   */
  private whenHeld(player: PublicPlayer, what: "end" | "leave", body: () => void): void {
    if (!player.queued && !player.reclaim) {
      body();
      return;
    }
    void this.reclaim(player).then((where) => this.guard(`public.${what}`, () => {
      if (where === "elsewhere") this.cluster?.elsewhere(player.id, what);
      else if (this.players.get(player.id) === player) body();
    }));
  }

  /**
   * Takes a run back out of the cluster's queue. Redis answers a connection's commands in order,
   * so by the time the answer is read, any pass of this node that paired the run has been read
   * too. A run another node paired is that node's now: the copy here goes, without a word.
   */
  private reclaim(player: PublicPlayer): Promise<Reclaimed> {
    const cluster = this.cluster;
    if (player.reclaim) return player.reclaim;
    if (!cluster || !player.queued) return Promise.resolve("taken");
    player.queued = false;
    const asked: Promise<Reclaimed> = cluster.state.dequeue(player.id).then(
      (answer): Reclaimed => (answer > 0 ? "taken" : answer === 0 ? "paired" : "elsewhere"),
      (error: unknown): Reclaimed => {
        if (!isFenced(error)) this.log.warn("public.dequeue_failed", { error });
        return "unknown";
      },
    ).then((where) => {
      if (player.reclaim === asked) player.reclaim = undefined;
      this.log.debug("public.reclaimed", { player: player.id, where });
      if (where === "elsewhere") this.guard("public.release", () => this.release(player.id));
      return where;
    });
    player.reclaim = asked;
    return asked;
  }

  /** The player's connection dropped: its run waits for it, and so does its game's hand clock. */
  away(peerId: string): void {
    const player = this.players.get(peerId);
    if (!player || player.away) return;
    player.away = true;
    if (player.cpuTimer) clearTimeout(player.cpuTimer);
    player.cpuTimer = undefined;
    if (player.queued || player.reclaim) {
      // Out of the queue while away; should another node have paired the run, it hears of the drop.
      void this.reclaim(player).then((where) => {
        if (where === "elsewhere" && player.away) this.cluster?.elsewhere(player.id, "away");
      });
    }
    const game = player.game;
    if (game && !game.over) {
      this.pauseClock(game);
      this.tellRival(game, player, Events.PLAYERAWAY, { id: player.id, name: player.name, seconds: Math.ceil(this.config.graceMs / 1000) });
    }
    this.log.info("public.away", { player: peerId, state: player.state });
  }

  /** The player's connection was resumed: the run goes on where it stood. */
  back(peerId: string): void {
    const player = this.players.get(peerId);
    if (!player || !player.away) return;
    player.away = false;
    const game = player.game;
    if (player.state === "waiting") {
      this.waitForRival(player);
    } else if (game && !game.over) {
      this.resumeClock(game);
      this.tellRival(game, player, Events.PLAYERBACK, { id: player.id });
    }
    this.log.info("public.back", { player: peerId, state: player.state });
  }

  /** An away or back event for the other player of the game. */
  private tellRival(game: PublicGame, player: PublicPlayer, event: string, payload: unknown): void {
    for (const seat of game.seats) if (seat.player && seat.player !== player) seat.player.peer.emit(event, payload);
  }

  /** The ids of every run held here. */
  ids(): string[] {
    return [...this.players.keys()];
  }

  /** Stops every timer and forgets every run and game, without a word to anyone. */
  dispose(): void {
    for (const game of this.games.values()) this.stopTimers(game);
    for (const player of this.players.values()) if (player.cpuTimer) clearTimeout(player.cpuTimer);
    if (this.pairTimer) clearTimeout(this.pairTimer);
    if (this.countTimer) clearTimeout(this.countTimer);
    if (this.openTimer) clearImmediate(this.openTimer);
    this.pairTimer = undefined;
    this.countTimer = undefined;
    this.openTimer = undefined;
    this.pairing = false;
    this.pairAgain = false;
    this.pairsToOpen = [];
    this.games.clear();
    this.players.clear();
    this.standings.clear();
  }

  // --- matchmaking -------------------------------------------------------------------------

  private enqueue(player: PublicPlayer): void {
    player.state = "waiting";
    player.game = undefined;
    player.waitingSince = this.clock.now();
    player.peer.emit(Events.MATCHING);
    this.tellCount(player);
    this.waitForRival(player);
  }

  /** Starts the wait for a computer opponent and schedules a pairing pass. */
  private waitForRival(player: PublicPlayer): void {
    if (player.cpuTimer) clearTimeout(player.cpuTimer);
    player.cpuTimer = undefined;
    if (player.away) return;
    player.cpuTimer = this.clock.setTimeout(
      () => this.guard("public.cpu_wait", () => this.pairWithCpu(player)),
      this.config.cpuWaitMs,
    );
    this.schedulePairing();
  }

  /**
   * Pairs the waiting players, the two closest floors first (the longer wait breaks ties): players
   * of one floor meet in the order they came, and those left over meet the nearest floor. The games
   * are opened a chunk at a time, so that a big pass does not hold up every other message.
   *
   * In a cluster a node pairs the players of one floor connected to it, with no word to Redis, so
   * that a game's messages stay on the node of its players; those left over (one per floor at
   * most) and the players of runs it holds for other nodes' connections go to the cluster's queue,
   * where the nearest floors of every node meet.
   */
  private pairWaiting(): void {
    this.pairTimer = undefined;
    const cluster = this.cluster;
    const byFloor = new Map<number, PublicPlayer[]>();
    const elsewhere: PublicPlayer[] = [];
    const opening = new Set<PublicPlayer>(this.pairsToOpen.flat());
    for (const p of this.players.values()) {
      if (p.state !== "waiting" || p.away || p.queued || p.reclaim || opening.has(p)) continue;
      if (cluster && !cluster.local(p.id)) {
        elsewhere.push(p);
        continue;
      }
      const list = byFloor.get(p.floor);
      if (list) list.push(p);
      else byFloor.set(p.floor, [p]);
    }
    const { pairs, leftOver } = pairSameFloor(byFloor);
    if (cluster) {
      this.pairsToOpen.push(...pairs);
      this.openPairs();
      for (const p of [...leftOver, ...elsewhere]) this.queue(p);
      if (leftOver.length + elsewhere.length > 0) this.pairCluster(cluster);
      return;
    }
    pairs.push(...pairNearestFloors(leftOver));
    this.pairsToOpen.push(...pairs);
    this.openPairs();
  }

  /** Puts a waiting player in the cluster's queue. */
  private queue(player: PublicPlayer): void {
    if (!this.cluster || player.queued) return;
    player.queued = true;
    this.shared("enqueue", this.cluster.state.enqueue(player.id, player.waitingSince));
  }

  private openPairs(): void {
    this.openTimer = undefined;
    const chunk = this.pairsToOpen.splice(0, PAIR_CHUNK);
    for (const [a, b] of chunk) {
      // A player may have left or dropped since the pass; the other one waits for the next.
      const ready = (p: PublicPlayer): boolean => this.players.get(p.id) === p && p.state === "waiting" && !p.away;
      if (ready(a) && ready(b)) {
        this.open(humanSeat(a), humanSeat(b));
        continue;
      }
      this.schedulePairing();
    }
    if (this.pairsToOpen.length > 0) {
      this.openTimer = setImmediate(() => this.guard("public.pairing", () => this.openPairs()));
    }
  }

  private schedulePairing(): void {
    if (this.pairing) {
      this.pairAgain = true;
      return;
    }
    if (this.pairTimer === undefined) {
      this.pairTimer = this.clock.setTimeout(() => this.guard("public.pairing", () => this.pairWaiting()), this.config.pairDelayMs);
    }
  }

  /** Pairs the cluster's queue; runs of other nodes in the pairs come over to this node. */
  private pairCluster(cluster: PublicCluster): void {
    this.pairing = true;
    const epoch = cluster.state.epoch;
    cluster.state.pair(CLUSTER_PAIRS).then(
      (pairs) => this.guard("public.pairing", () => {
        // Pairs taken under a lease this node has lost since went to its successor with the rest.
        if (cluster.state.epoch !== epoch) return;
        this.pairing = false;
        if (this.pairAgain || pairs.length >= CLUSTER_PAIRS) {
          this.pairAgain = false;
          this.schedulePairing();
        }
        const take = (record: RunRecord): PublicPlayer => {
          const local = this.players.get(record.id);
          if (local) {
            // Of the run as Redis has it and the copy held here, the newer counts: the copy may be
            // older (the run went through another node since, and word of it is on its way), or
            // newer (its last save waits for Redis, which was restarted meanwhile).
            if (local.state === "waiting" && (record.version ?? 0) > (local.version ?? 0)) Object.assign(local, { ...record, waitingSince: local.waitingSince });
            local.queued = false;
            return local;
          }
          return this.adopt(record, cluster.peer(record.id));
        };
        for (const [a, b] of pairs) this.pairsToOpen.push([take(a), take(b)]);
        for (const [a, b] of pairs) this.log.debug("public.paired", { players: [a.id, b.id] });
        this.openPairs();
      }),
      (error: unknown) => {
        this.pairing = false;
        this.pairAgain = false;
        this.log.warn("public.pairing_failed", { error });
        this.schedulePairing();
      },
    );
  }

  /** A run that another node held (or that a dead node owned) goes on here. */
  adopt(record: RunRecord, peer: Peer): PublicPlayer {
    const player: PublicPlayer = {
      peer, id: record.id, name: record.name, character: record.character,
      lives: record.lives, streak: record.streak, floor: record.floor, magicWand: record.magicWand, zandoka: record.zandoka,
      victories: record.victories, defeats: record.defeats, ties: record.ties, kos: record.kos,
      state: "waiting", waitingSince: record.waitingSince, cpuTimer: undefined, game: undefined, idleGames: record.idleGames,
      away: false, heardCount: -1, queued: false, reclaim: undefined, version: record.version ?? 0,
      ...(record.account ? { account: record.account } : {}),
    };
    this.players.set(player.id, player);
    this.standings.stand(player, 1);
    return player;
  }

  /**
   * Runs of a node that died: each goes on here from its last decided game. A game that was in
   * progress is played again: the players are sent back to the queue.
   */
  takeOver(records: RunRecord[], absent: Set<string>): void {
    if (!this.cluster) return;
    for (const record of records) {
      const held = this.players.get(record.id);
      // A copy kept here from before the run went to the dead node (waiting in the queue when
      // that node paired it) is older than the record: the record counts.
      if (held && held.state !== "waiting") continue;
      if (held && (held.version ?? 0) >= (record.version ?? 0)) {
        // ... unless it is the newer one (the dead node's save of it never reached Redis).
        held.queued = false;
        this.save(held);
        this.enqueue(held);
        continue;
      }
      if (held) this.release(held.id);
      const player = this.adopt(record, this.cluster.peer(record.id));
      this.save(player);
      player.away = absent.has(player.id);
      this.enqueue(player);
    }
  }

  /**
   * Word that other nodes paired these runs: a copy of one still waiting in the queue here is
   * taken out of it, which tells whether the word still holds (it may be older than a pass that
   * brought the run back here).
   */
  adoptedElsewhere(ids: string[]): void {
    for (const id of ids) {
      const player = this.players.get(id);
      if (!player || (!player.queued && !player.reclaim)) continue;
      void this.reclaim(player).then((where) => this.guard("public.adopted", () => {
        if (where === "taken" && this.players.get(id) === player) this.waitForRival(player);
      }));
    }
  }

  /** Another node took this run over: forget it here, without a word to the player. */
  release(id: string): void {
    const player = this.players.get(id);
    if (!player || player.state !== "waiting") return;
    if (player.cpuTimer) clearTimeout(player.cpuTimer);
    player.cpuTimer = undefined;
    this.players.delete(id);
    this.standings.stand(player, -1);
  }

  private pairWithCpu(player: PublicPlayer): void {
    player.cpuTimer = undefined;
    const waiting = (): boolean => this.players.get(player.id) === player && player.state === "waiting" && !player.away;
    if (!waiting()) return;
    const cluster = this.cluster;
    if (!cluster || (!player.queued && !player.reclaim)) {
      this.openWithCpu(player);
      return;
    }
    if (!cluster.state.isUp) {
      // Redis is away, maybe for good: no other node can pair this run meanwhile (pairing runs
      // in Redis), so the player gets its computer rival now. Its leaving the queue waits in the
      // connection's queue; should another node pair the run first once Redis is back, this
      // node's save of it is refused and the player resumes over there.
      void this.reclaim(player);
      this.openWithCpu(player);
      return;
    }
    // Only if no other node paired this run in the meantime. Should Redis go away before it
    // answers, the wait starts again, and ends as above.
    player.cpuTimer = this.clock.setTimeout(() => this.guard("public.cpu_wait", () => this.pairWithCpu(player)), this.config.cpuWaitMs);
    void this.reclaim(player).then((where) => this.guard("public.cpu_wait", () => {
      if (where === "taken" && waiting()) this.openWithCpu(player);
    }));
  }

  private openWithCpu(player: PublicPlayer): void {
    this.cpuCounter += 1;
    const character = this.rng.pick(Characters);
    const cpu: Seat = {
      id: `cpu-${this.cpuCounter}`,
      name: this.rng.pick(CpuNames.filter((name) => name !== player.name)),
      character,
      player: undefined,
      cpuLives: maxLives,
      hands: [],
      superAttack: false,
      sentAnything: true,
    };
    this.log.info("public.cpu_opponent", { player: player.id, cpu: cpu.id, name: cpu.name });
    this.open(humanSeat(player), cpu);
  }


  // --- one game ----------------------------------------------------------------------------

  private open(a: Seat, b: Seat): void {
    const turns = this.rng.next() < this.config.tripleChance ? 3 : 1;
    const game: PublicGame = {
      room: newGameRoomName(), turns, seats: [a, b], handTimer: undefined, deadline: 0, pausedLeft: undefined,
      superTimer: undefined, over: false,
    };
    this.games.set(game.room, game);
    for (const seat of game.seats) {
      const player = seat.player;
      if (!player) continue;
      if (player.cpuTimer) clearTimeout(player.cpuTimer);
      player.cpuTimer = undefined;
      player.state = "playing";
      player.game = game;
    }
    const players = game.seats.map((seat) => ({
      id: seat.id,
      name: seat.name,
      lives: seat.player ? seat.player.lives : seat.cpuLives,
      streak: seat.player ? seat.player.streak : 0,
      identifier: seat.character,
    }));
    for (const seat of game.seats) {
      const player = seat.player;
      if (!player) continue;
      player.peer.emit(Events.OPEN, {
        room: game.room,
        turns,
        players,
        superPowers: { magicWand: player.magicWand, zandoka: player.zandoka },
      });
    }
    this.log.debug("public.open", { room: game.room, turns, players: game.seats.map((s) => s.id) });
    this.startRound(game);
  }

  /** A round is the first play of a game or its replay after a tie. */
  private startRound(game: PublicGame): void {
    for (const seat of game.seats) {
      seat.hands = [];
      seat.superAttack = false;
      if (!seat.player) {
        // The computer's hands are drawn at once; it never uses super powers.
        for (let i = 0; i < game.turns; i++) seat.hands.push(this.rng.int(0, 3));
      } else {
        seat.sentAnything = false;
      }
    }
    if (game.handTimer) clearTimeout(game.handTimer);
    game.handTimer = undefined;
    game.pausedLeft = this.config.handTimeoutMs;
    if (!game.seats.some((s) => s.player?.away)) this.resumeClock(game);
  }

  private pauseClock(game: PublicGame): void {
    if (!game.handTimer) return;
    clearTimeout(game.handTimer);
    game.handTimer = undefined;
    game.pausedLeft = Math.max(0, game.deadline - this.clock.now());
  }

  private resumeClock(game: PublicGame): void {
    const left = game.pausedLeft;
    if (left === undefined || game.seats.some((s) => s.player?.away)) return;
    game.pausedLeft = undefined;
    game.deadline = this.clock.now() + left;
    game.handTimer = this.clock.setTimeout(() => this.guard("public.hand_timeout", () => this.handTimeout(game)), left);
  }

  private handTimeout(game: PublicGame): void {
    game.handTimer = undefined;
    if (game.over) return;
    if (game.superTimer !== undefined) return; // the super attack's own timer decides
    for (const seat of game.seats) {
      while (seat.hands.length < game.turns) seat.hands.push(NoHand);
      if (seat.player) seat.player.idleGames = seat.sentAnything ? 0 : seat.player.idleGames + 1;
    }
    this.judge(game);
  }

  private superLaunched(game: PublicGame): void {
    const [a, b] = game.seats;
    if (a.superAttack && b.superAttack) {
      this.settleSuper(game);
      return;
    }
    // A short window lets the opponent answer with a super attack of its own (a tie).
    if (game.superTimer === undefined) {
      game.superTimer = this.clock.setTimeout(
        () => this.guard("public.super", () => this.settleSuper(game)),
        this.config.superGraceMs,
      );
    }
  }

  private settleSuper(game: PublicGame): void {
    if (game.over) return;
    if (game.superTimer) clearTimeout(game.superTimer);
    game.superTimer = undefined;
    const [a, b] = game.seats;
    // The super attack is reported as the launcher's first (and only) hand: the client finds
    // the launcher in the first turn.
    const report = (seat: Seat): number[] => (seat.superAttack ? [Zandoka] : seat.hands.slice());
    const winner = a.superAttack && b.superAttack ? undefined : a.superAttack ? a : b;
    this.conclude(game, winner, [report(a), report(b)]);
  }

  private judge(game: PublicGame): void {
    const [a, b] = game.seats;
    const result = judgeGame(a.hands, b.hands);
    this.conclude(game, result > 0 ? a : result < 0 ? b : undefined, [a.hands.slice(), b.hands.slice()]);
  }

  /** Books a result, tells both players and moves the game on: a replay, the queue or the end. */
  private conclude(game: PublicGame, winner: Seat | undefined, hands: [number[], number[]], leaver?: PublicPlayer): void {
    this.stopTimers(game);
    const [a, b] = game.seats;
    let ko = 0;
    for (const seat of game.seats) if (seat.player) this.standings.stand(seat.player, -1);
    if (winner === undefined) {
      for (const seat of game.seats) if (seat.player) seat.player.ties += 1;
    } else {
      const loser = winner === a ? b : a;
      bookWin(winner, this.rng);
      ko = bookLoss(loser) ? 1 : 0;
      if (ko === 1 && winner.player) {
        winner.player.kos += 1;
        if (winner.player.account) this.reports?.knockout(winner.player.account, winner.player.kos);
      }
    }
    for (const seat of game.seats) if (seat.player) this.standings.stand(seat.player, 1);
    const results: Record<string, unknown> = { winner: winner ? winner.id : null, ko };
    results[a.id] = hands[0];
    results[b.id] = hands[1];
    // The runs as booked and the RESULTS their players get are written together, or not at all.
    this.atomically(() => {
      for (const seat of game.seats) if (seat.player && seat.player.lives > 0 && seat.player !== leaver) this.save(seat.player);
      for (const seat of game.seats) {
        if (seat.player && seat.player !== leaver) seat.player.peer.emit(Events.RESULTS, results);
      }
    });
    this.log.debug("public.results", { room: game.room, winner: results.winner, ko, hands });

    if (winner === undefined) {
      const idle = game.seats.filter((s) => s.player && s.player.idleGames >= this.config.idleGamesLimit);
      if (idle.length === 0) {
        this.startRound(game);
        return;
      }
      // Nobody is playing this game any more: end the idle runs, send the others back to the queue.
      this.endGame(game);
      for (const seat of game.seats) {
        const player = seat.player;
        if (!player || player === leaver) continue;
        if (idle.includes(seat)) {
          this.log.info("public.idle", { player: player.id });
          this.finishRun(player, "idle");
        } else {
          this.enqueue(player);
        }
      }
      return;
    }

    this.gamesPlayed += 1;
    for (const seat of game.seats) if (seat.player && seat.player !== leaver) this.sendRanking(seat.player);
    this.endGame(game);
    for (const seat of game.seats) {
      const player = seat.player;
      if (!player || player === leaver) continue;
      if (player.lives <= 0) {
        this.log.info("public.knockout", { player: player.id, by: winner.id });
        this.finishRun(player, "knockout");
      } else if (player.idleGames >= this.config.idleGamesLimit) {
        this.log.info("public.idle", { player: player.id });
        this.finishRun(player, "idle");
      } else {
        this.enqueue(player);
      }
    }
  }



  private endGame(game: PublicGame): void {
    game.over = true;
    this.stopTimers(game);
    this.games.delete(game.room);
    for (const seat of game.seats) if (seat.player && seat.player.game === game) seat.player.game = undefined;
  }

  private stopTimers(game: PublicGame): void {
    if (game.handTimer) clearTimeout(game.handTimer);
    if (game.superTimer) clearTimeout(game.superTimer);
    game.handTimer = undefined;
    game.pausedLeft = undefined;
    game.superTimer = undefined;
  }

  // --- the end of a run --------------------------------------------------------------------


  /** Ends a run the server decided to end (knockout, idleness): ENDSESSION with the totals. */
  private finishRun(player: PublicPlayer, reason: string): void {
    this.removePlayer(player, reason);
    player.peer.emit(Events.ENDSESSION, totals(player));
  }

  /** Takes a player out of public play; a game in progress is lost by the leaver. */
  private removePlayer(player: PublicPlayer, reason: string): void {
    if (this.players.get(player.id) !== player) return;
    if (player.cpuTimer) clearTimeout(player.cpuTimer);
    player.cpuTimer = undefined;
    const game = player.game;
    if (game && !game.over) {
      const [a, b] = game.seats;
      const other = a.player === player ? b : a;
      const pad = (seat: Seat): number[] => {
        if (seat.superAttack) return [Zandoka];
        const hands = seat.hands.slice();
        while (hands.length < game.turns) hands.push(NoHand);
        return hands;
      };
      this.conclude(game, other, [pad(a), pad(b)], player);
    }
    player.game = undefined;
    this.players.delete(player.id);
    this.standings.stand(player, -1);
    const cluster = this.cluster;
    if (cluster) {
      cluster.state.dropRun(player.id).then(
        // Another node paired the run as the player left here: it is that node's to end.
        (dropped) => !dropped && (reason === "left" || reason === "disconnected") && cluster.left(player.id),
        (error: unknown) => this.log.warn("public.drop_run_failed", { error }),
      );
    }
    this.log.info("public.end", { player: player.id, reason, ...totals(player) });
    if (player.account) this.reports?.ended(player.account, totals(player));
    this.countChanged();
  }

  // --- counts and ranking ------------------------------------------------------------------

  /**
   * The players-online count shows on the waiting screen: when it changes, it goes to the waiting
   * players (away ones too, to read when they are back), at most once per window. A player who
   * starts waiting hears it at once if it changed since it last did.
   */
  private countChanged(): void {
    if (this.countTimer !== undefined) return;
    const flush = (): void => {
      this.countTimer = undefined;
      if (this.cluster) {
        this.cluster.state.runCount().then(
          (count) => this.guard("public.count", () => {
            this.clusterCount = count;
            for (const player of this.players.values()) if (player.state === "waiting") this.tellCount(player);
          }),
          (error: unknown) => this.log.warn("public.count_failed", { error }),
        );
        return;
      }
      for (const player of this.players.values()) if (player.state === "waiting") this.tellCount(player);
    };
    if (this.config.playersBroadcastMs === 0) {
      flush();
      return;
    }
    this.countTimer = this.clock.setTimeout(() => this.guard("public.count", flush), this.config.playersBroadcastMs);
  }

  private tellCount(player: PublicPlayer): void {
    const count = this.cluster ? this.clusterCount : this.players.size;
    if (count < 1) return;
    if (player.heardCount === count) return;
    player.heardCount = count;
    player.peer.emit(Events.UPDATEPLAYERS, { players: count });
  }



  private sendRanking(player: PublicPlayer): void {
    if (this.players.get(player.id) !== player) return;
    if (this.cluster) {
      this.cluster.state.ranking(player.floor, player.kos).then(
        (ranking) => player.peer.emit(Events.UPDATERANKING, ranking),
        (error: unknown) => this.log.warn("public.ranking_failed", { error }),
      );
      return;
    }
    player.peer.emit(Events.UPDATERANKING, this.standings.ranking(player, this.players.size));
  }

  // --- the cluster's copy --------------------------------------------------------------------


  /**
   * Writes the run to the cluster's state (in order with every other write of this node). A save
   * refused because another node owns the run now ends this node's part in it at once.
   */
  private save(player: PublicPlayer): void {
    const cluster = this.cluster;
    if (!cluster) return;
    player.version = (player.version ?? 0) + 1;
    this.shared("save_run", cluster.state.saveRun(runRecord(player)).then((saved) => {
      if (!saved) this.guard("public.lost", () => this.lose(cluster, player));
    }));
  }

  /** Forgets a run that is not this node's any more, and the game it is in, without a word. */
  private lose(cluster: PublicCluster, player: PublicPlayer): void {
    if (this.players.get(player.id) !== player) return;
    const lost = [player];
    const game = player.game;
    if (game) {
      this.endGame(game);
      for (const seat of game.seats) if (seat.player && seat.player !== player && this.players.get(seat.id) === seat.player) lost.push(seat.player);
    }
    for (const p of lost) {
      if (p.cpuTimer) clearTimeout(p.cpuTimer);
      p.cpuTimer = undefined;
      this.players.delete(p.id);
      this.standings.stand(p, -1);
    }
    this.log.warn("public.run_lost", { players: lost.map((p) => p.id) });
    cluster.lost(lost.map((p) => p.id));
  }

  private atomically(body: () => void): void {
    if (this.cluster) this.cluster.state.atomically(body);
    else body();
  }

  private shared(what: string, done: Promise<unknown>): void {
    done.catch((error: unknown) => {
      // A write refused for a lost lease: the node lets go of everything it held.
      if (!isFenced(error)) this.log.warn(`public.${what}_failed`, { error });
    });
  }
}
