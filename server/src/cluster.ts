// One node of a cluster: its lease in Redis, the take-over of a node whose lease ran out, and the
// messages between nodes. A client's event reaches the node its socket is on; when the run or
// room it belongs to is owned by another node, it is passed on to every node and the owner acts.

import { randomBytes } from "node:crypto";
import type { Server as IoServer } from "socket.io";
import type { Logger } from "./log";
import type { Clock, Guard } from "./peer";
import type { RunRecord, SharedState } from "./shared";
import type { Setup } from "./validate";

/** What the game does with an event once it is at the node that owns the player's game. */
export interface LocalGame {
  has(id: string): boolean;
  dispatch(id: string, event: string, payload: unknown): void;
  join(id: string, setup: Setup): void;
  away(id: string): void;
  back(id: string): void;
  leave(id: string): void;
  /** A dead node's runs and rooms; `absent` are the players not connected anywhere now. */
  takeOver(runs: RunRecord[], rooms: string[], absent: Set<string>): void;
  releaseRuns(ids: string[]): void;
  /** Someone is back: any hold this node keeps on it ends. */
  unhold(id: string): void;
  /** Someone is back on another node: a connection of it still open here is stale. */
  displace(id: string): void;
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

export class ClusterNode {
  private leaseTimer: NodeJS.Timeout | undefined;
  private scanTimer: NodeJS.Timeout | undefined;
  private stopped = false;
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
    io.on(CHANNEL, (message: Forwarded) => this.guard(`node.${message.kind}`, () => this.receive(message)));
  }

  start(): void {
    const renew = (): void => {
      if (this.stopped) return;
      this.shared.renewLease(this.leaseMs).catch((error: unknown) => this.log.warn("node.lease_failed", { error }));
      this.leaseTimer = this.clock.setTimeout(renew, Math.max(100, Math.floor(this.leaseMs / 3)));
    };
    const scan = (): void => {
      if (this.stopped) return;
      void this.scanForDeadNodes().finally(() => {
        if (!this.stopped) this.scanTimer = this.clock.setTimeout(scan, Math.max(100, Math.floor(this.leaseMs / 2)));
      });
    };
    renew();
    scan();
    this.log.info("node.started", { node: this.shared.nodeId, leaseMs: this.leaseMs });
  }

  async stop(): Promise<void> {
    this.stopped = true;
    if (this.leaseTimer) clearTimeout(this.leaseTimer);
    if (this.scanTimer) clearTimeout(this.scanTimer);
  }

  // --- passing events on ---------------------------------------------------------------------

  private send(message: Forwarded): void {
    this.io.serverSideEmit(CHANNEL, message);
  }

  /** A client's event: handled here when this node owns its game, else by the node that does. */
  event(id: string, event: string, payload: unknown): void {
    if (this.game.has(id)) this.game.dispatch(id, event, payload);
    else this.send({ kind: "event", id, event, payload });
  }

  /** A join of a room that lives on another node (or nowhere). */
  join(id: string, setup: Setup, code: string, refuse: () => void): void {
    this.shared.roomOwner(code).then(
      (owner) => this.guard("node.join", () => {
        if (owner === null) refuse();
        else if (owner === this.shared.nodeId) this.game.join(id, setup);
        else this.send({ kind: "join", id, setup });
      }),
      (error: unknown) => {
        this.log.warn("node.join_failed", { error });
        refuse();
      },
    );
  }

  away(id: string): void {
    if (this.game.has(id)) this.game.away(id);
    else this.send({ kind: "away", id });
  }

  back(id: string): void {
    this.cameBack.set(id, this.clock.now());
    this.send({ kind: "back", id });
    this.game.unhold(id);
    if (this.game.has(id)) this.game.back(id);
  }

  leave(id: string): void {
    if (this.game.has(id)) this.game.leave(id);
    else this.send({ kind: "leave", id });
  }

  /** A leave of a run that another node took over while the player was leaving here. */
  leaveElsewhere(id: string): void {
    this.send({ kind: "leave", id });
  }

  adopted(ids: string[]): void {
    this.send({ kind: "adopted", ids });
  }

  private receive(message: Forwarded): void {
    switch (message.kind) {
      case "event":
        if (this.game.has(message.id)) this.game.dispatch(message.id, message.event, message.payload);
        return;
      case "join":
        this.shared.roomOwner(message.setup.room.kind === "join" ? message.setup.room.code : "").then(
          (owner) => this.guard("node.join", () => {
            if (owner === this.shared.nodeId) this.game.join(message.id, message.setup);
          }),
          (error: unknown) => this.log.warn("node.join_failed", { error }),
        );
        return;
      case "away":
        if (this.game.has(message.id)) this.game.away(message.id);
        return;
      case "back":
        this.cameBack.set(message.id, this.clock.now());
        this.game.displace(message.id);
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
      for (const node of dead) {
        const { runs, rooms } = await this.shared.takeOver(node);
        if (runs.length === 0 && rooms.length === 0) continue;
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
        this.log.warn("node.take_over", { dead: node, runs: runs.length, rooms: rooms.length, absent: absent.size });
        this.guard("node.take_over", () => this.game.takeOver(runs, rooms, absent));
      }
    } catch (error) {
      this.log.warn("node.scan_failed", { error });
    }
  }
}
