// One node of a cluster: its lease in Redis, the take-over of a node whose lease ran out, and the
// messages between nodes. A client's event reaches the node its socket is on; when the run or
// room it belongs to is owned by another node, it is passed on to every node and the owner acts.

import { randomBytes } from "node:crypto";
import type { Server as IoServer } from "socket.io";
import { Inbox } from "./inbox";
import type { Logger } from "./log";
import type { Clock, Guard } from "./peer";
import type { RunRecord, SharedState } from "./shared";
import { Events } from "./rules";
import type { Setup } from "./validate";

/** What the game does with an event once it is at the node that owns the player's game. */
export interface LocalGame {
  has(id: string): boolean;
  /** False when nothing here took the event (no game of this player here is its game). */
  dispatch(id: string, event: string, payload: unknown): boolean;
  join(id: string, setup: Setup): void;
  away(id: string): void;
  back(id: string): void;
  leave(id: string): void;
  /** A dead node's runs and rooms; `absent` are the players not connected anywhere now. */
  takeOver(runs: RunRecord[], rooms: string[], absent: Set<string>): void;
  /** Word that other nodes' passes paired these runs away from this node. */
  releaseRuns(ids: string[]): void;
  /** Someone is back: any hold this node keeps on it ends. */
  unhold(id: string): void;
  /** Someone is back on another node: a connection of it still open here is stale. */
  displace(id: string): void;
  /**
   * This node was taken over while it could not renew its lease: every run and room it holds now
   * belongs to another node. They are forgotten without a word, and the connections of their
   * players here are closed, so that they resume and reach the new owner.
   */
  lostLease(): void;
}

type Forwarded =
  | { kind: "event"; id: string; event: string; payload: unknown }
  | { kind: "join"; id: string; setup: Setup }
  | { kind: "away" | "back" | "leave"; id: string }
  | { kind: "adopted"; ids: string[] };

const CHANNEL = "janken:node";

export function newNodeId(): string {
  return randomBytes(6).toString("hex");
}

/** How often a node looks at its own clock to notice that it was stopped (a stall, a frozen VM). */
const WATCH_MS = 100;

export class ClusterNode {
  private leaseTimer: NodeJS.Timeout | undefined;
  private scanTimer: NodeJS.Timeout | undefined;
  private watchTimer: NodeJS.Timeout | undefined;
  private stopped = false;
  /** A lease check in flight: until it answers, client events and messages of other nodes wait. */
  private checking: Promise<void> | undefined;
  private renewing: Promise<void> | undefined;
  private readonly waiting: (() => void)[] = [];
  /** Messages for the owner of a player's game: acknowledged by Redis, read once, in order. */
  private readonly inbox: Inbox<Forwarded>;
  /** Players who came back lately (on any node), by when: a take-over must not hold them as away. */
  private readonly cameBack = new Map<string, number>();

  constructor(
    private readonly io: IoServer,
    readonly shared: SharedState,
    private readonly game: LocalGame,
    private readonly leaseMs: number,
    private readonly log: Logger,
    private readonly clock: Clock,
    private readonly guard: Guard,
  ) {
    io.on(CHANNEL, (message: Forwarded) => this.whenLeaseKnown(() => this.guard(`node.${message.kind}`, () => this.receive(message))));
    shared.onFenced(() => void this.checkLease("write refused"));
    this.inbox = new Inbox<Forwarded>(shared.redis, shared.redis.duplicate(), shared.nodeId, shared.inboxKeys(), log, (message) =>
      this.whenLeaseKnown(() => this.guard(`node.${message.kind}`, () => this.receive(message, true))),
    );
  }

  start(): void {
    const renew = (): void => {
      if (this.stopped) return;
      void this.renew();
      this.leaseTimer = this.clock.setTimeout(renew, Math.max(100, Math.floor(this.leaseMs / 3)));
    };
    // A node that was not running for a good part of its lease may have been taken over: before
    // it acts on anything that waited meanwhile, it asks Redis whether its lease is still its own.
    let last = this.clock.now();
    this.watchTimer = setInterval(() => {
      const now = this.clock.now();
      if (now - last > this.leaseMs / 2) void this.checkLease("stalled", now - last);
      last = now;
    }, WATCH_MS);
    this.watchTimer.unref();
    const scan = (): void => {
      if (this.stopped) return;
      void this.scanForDeadNodes().finally(() => {
        if (!this.stopped) this.scanTimer = this.clock.setTimeout(scan, Math.max(100, Math.floor(this.leaseMs / 2)));
      });
    };
    renew();
    scan();
    this.inbox.start();
    this.log.info("node.started", { node: this.shared.nodeId, leaseMs: this.leaseMs });
  }

  async stop(): Promise<void> {
    this.stopped = true;
    if (this.leaseTimer) clearTimeout(this.leaseTimer);
    if (this.scanTimer) clearTimeout(this.scanTimer);
    if (this.watchTimer) clearInterval(this.watchTimer);
    this.inbox.stop();
    this.release();
  }

  // --- the lease -----------------------------------------------------------------------------

  /**
   * Renews the lease; a new epoch means this node was taken over meanwhile. One renewal at a
   * time: two asking with the same lost epoch would each be given a new one.
   */
  private renew(): Promise<void> {
    this.renewing ??= this.renewOnce().finally(() => {
      this.renewing = undefined;
    });
    return this.renewing;
  }

  private renewOnce(): Promise<void> {
    return this.shared.renewLease(this.leaseMs).then(
      ({ before, now }) => {
        if (before !== "" && before !== now) {
          this.log.warn("node.lease_lost", { node: this.shared.nodeId, epoch: now });
          this.guard("node.lease_lost", () => this.game.lostLease());
          // Whatever no other node took is still this node's: it goes on as after a take-over.
          return this.shared.ownItems().then((items) => this.resume(this.shared.nodeId, items));
        }
        return undefined;
      },
      (error: unknown) => this.log.warn("node.lease_failed", { error }),
    );
  }

  /** Holds client events and node messages until the lease is renewed (and, if lost, let go). */
  private checkLease(reason: string, stalledMs?: number): Promise<void> {
    if (this.checking) return this.checking;
    this.log.info("node.lease_check", { reason, ...(stalledMs !== undefined ? { stalledMs } : {}) });
    this.checking = this.renew().finally(() => {
      this.checking = undefined;
      this.release();
    });
    return this.checking;
  }

  private whenLeaseKnown(body: () => void): void {
    if (this.checking) this.waiting.push(body);
    else body();
  }

  private release(): void {
    for (const body of this.waiting.splice(0)) body();
  }

  // --- passing events on ---------------------------------------------------------------------

  /** A message for every node. */
  private send(message: Forwarded): void {
    this.io.serverSideEmit(CHANNEL, message);
  }

  /** A message for the node that owns the player's run or seat (or the room, for a join). */
  private forward(message: Forwarded, target: { id: string } | { code: string }): Promise<string | null> {
    const sent = this.inbox.send(message, target);
    sent.catch((error: unknown) => this.log.warn("node.forward_failed", { kind: message.kind, error }));
    return sent;
  }

  /**
   * A client's event: handled here when this node owns its game, else by the node that does (a
   * copy of a run kept here while another node's pass paired it takes no game's event).
   */
  event(id: string, event: string, payload: unknown): void {
    this.whenLeaseKnown(() => this.guard(`event ${event.slice(0, 32)}`, () => {
      if (!this.game.has(id) || !this.game.dispatch(id, event, payload)) void this.forward({ kind: "event", id, event, payload }, { id });
    }));
  }

  /** A join of a room that lives on another node (or nowhere). */
  join(id: string, setup: Setup, code: string, refuse: () => void): void {
    this.forward({ kind: "join", id, setup }, { code }).then(
      (owner) => owner === null && this.guard("node.join", refuse),
      () => this.guard("node.join", refuse),
    );
  }

  away(id: string): void {
    this.whenLeaseKnown(() => this.guard("away", () => {
      if (this.game.has(id)) this.game.away(id);
      else void this.forward({ kind: "away", id }, { id });
    }));
  }

  back(id: string): void {
    this.cameBack.set(id, this.clock.now());
    // Every node hears it (an old connection of the player may still be open somewhere); the
    // owner hears it for sure.
    this.send({ kind: "back", id });
    this.game.unhold(id);
    this.whenLeaseKnown(() => this.guard("resume", () => {
      if (this.game.has(id)) this.game.back(id);
      else void this.forward({ kind: "back", id }, { id });
    }));
  }

  leave(id: string): void {
    this.whenLeaseKnown(() => this.guard("disconnect", () => {
      if (this.game.has(id)) this.game.leave(id);
      else void this.forward({ kind: "leave", id }, { id });
    }));
  }

  /** A leave of a run that another node took over while the player was leaving here. */
  leaveElsewhere(id: string): void {
    void this.forward({ kind: "leave", id }, { id });
  }

  /** A drop, leave or end of a run that another node's pass paired while its player did it here. */
  passOn(id: string, what: "away" | "leave" | "end"): void {
    if (what === "end") void this.forward({ kind: "event", id, event: Events.ENDSESSION, payload: undefined }, { id });
    else void this.forward({ kind: what, id }, { id });
  }

  /** A message of another node: from its inbox (`direct`: meant for this node) or for every node. */
  private receive(message: Forwarded, direct = false): void {
    switch (message.kind) {
      case "event":
        if (this.game.has(message.id)) this.game.dispatch(message.id, message.event, message.payload);
        return;
      case "join":
        // The inbox found this node the room's owner; a room gone since answers for itself.
        if (direct) this.game.join(message.id, message.setup);
        return;
      case "away":
        if (this.game.has(message.id)) this.game.away(message.id);
        return;
      case "back":
        this.cameBack.set(message.id, this.clock.now());
        if (!direct) this.game.displace(message.id);
        this.game.unhold(message.id);
        if (this.game.has(message.id)) this.game.back(message.id);
        return;
      case "leave":
        if (this.game.has(message.id)) this.game.leave(message.id);
        return;
      case "adopted":
        this.game.releaseRuns(message.ids);
        return;
    }
  }

  // --- taking over ---------------------------------------------------------------------------

  private async scanForDeadNodes(): Promise<void> {
    try {
      const dead = await this.shared.nodesWithoutLease();
      // Right after an outage or a pause of Redis every lease may have run out meanwhile: the
      // other nodes get a lease's time to renew theirs before any of them counts as dead.
      if (this.clock.now() - this.shared.usableSince < this.leaseMs) return;
      for (const node of dead) await this.resume(node, await this.shared.takeOver(node));
    } catch (error) {
      this.log.warn("node.scan_failed", { error });
    }
  }

  /** Runs and rooms that came to this node (from a dead node, or kept through a lost lease) go on here. */
  private async resume(from: string, { runs, rooms }: { runs: RunRecord[]; rooms: string[] }): Promise<void> {
    if (runs.length === 0 && rooms.length === 0) return;
    const ids = new Set<string>(runs.map((r) => r.id));
    for (const data of rooms) for (const p of (JSON.parse(data) as { players: { id: string }[] }).players) ids.add(p.id);
    // Players not connected anywhere are held for their grace period; when that cannot be
    // told, they count as here and the usual time-outs apply.
    let present = new Set<string>(ids);
    try {
      present = new Set((await this.io.in([...ids]).fetchSockets()).map((s) => s.id));
    } catch (error) {
      this.log.warn("node.presence_failed", { error });
    }
    // A player who came back while the presence was asked for (before this node held its
    // game, so its return changed nothing here) is not away either.
    const since = this.clock.now() - 2 * this.leaseMs;
    for (const [id, at] of this.cameBack) if (at < since) this.cameBack.delete(id);
    const absent = new Set([...ids].filter((id) => !present.has(id) && !this.cameBack.has(id) && !this.io.of("/").sockets.has(id)));
    this.log.warn("node.take_over", { dead: from, runs: runs.length, rooms: rooms.length, absent: absent.size });
    this.guard("node.take_over", () => this.game.takeOver(runs, rooms, absent));
  }
}
