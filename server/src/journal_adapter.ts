// How a cluster node delivers what it sends to a player. Every event to a socket is written to
// that socket's journal in Redis (a short list, batched: one script per turn of the event loop)
// with an offset of its own, and delivered at once when the socket is connected to this node; only
// an event for a socket on another node goes through the Redis Streams adapter's stream, which
// every node reads. So a node's work grows with its own players, not with the whole cluster's.
//
// A dropped player may come back through any node: its session (socket id, rooms) and its
// journal are in Redis, and the events after the offset the client names are replayed from it.

import { createAdapter } from "@socket.io/redis-streams-adapter";
import type { Redis } from "ioredis";
import { Adapter, MessageType, type BroadcastOptions, type Session } from "socket.io-adapter";
import type { Namespace } from "socket.io";
import type { Logger } from "./log";
import { DeliveryOrder, type Numbered } from "./delivery_order";
import { fenced, isFenced } from "./shared";

export interface JournalSettings {
  /** Offsets this node hands out start with it, so that they never meet another node's. */
  nodeId: string;
  /** The cross-node stream of the Redis Streams adapter, and how many entries it keeps. */
  streamName: string;
  streamMaxLen: number;
  /** Key prefixes of the recoverable sessions and of the journals. */
  sessionKeyPrefix: string;
  journalKeyPrefix: string;
  /** Events kept per socket: what a dropped player may have missed. */
  journalLength: number;
  /** Replicas that must have a write (Redis WAIT) before its events go out; 0: none asked. */
  waitReplicas?: number;
  /** A socket with this id on this node is a connection the player has left: it is closed quietly. */
  displaced(sid: string): void;
  /** How long a journal outlives its last event (the grace period and a margin). */
  journalTtlMs: number;
  /** How long a saved session may wait for its player. */
  sessionTtlMs: number;
  /** Lease of a node: a node silent for this long counts as gone. */
  heartbeatTimeoutMs: number;
  /** The last arguments of a write fenced by this node's lease epoch. */
  fence(): string[];
  /** Whether Redis answers now; while it does not, events go out without waiting for it. */
  reachable(): boolean;
  /** A journal write was refused: this node lost its lease. */
  fenced(): void;
  /** Within a group of writes that go out together: adds the script call to it (else undefined). */
  grouped?(name: string, args: (string | number)[], numberOfKeys: number): Promise<unknown> | undefined;
  /** Makes the journal's script one that a group of writes may run. */
  groupable?(name: string, lua: string): void;
  /**
   * A player came back with an offset its journal no longer holds: its old session (this socket
   * id) cannot be resumed any more, so its run or seat is let go now rather than at the end of
   * the grace period.
   */
  sessionLost(sid: string): void;
}

// Appends entries to journals, each kept to the last ARGV[2] entries and alive ARGV[1] ms; only
// while the writing node holds its lease (the last two arguments). The first half of the keys are
// the journals, the second half their counters: every entry is numbered in its socket's journal
// (it is stored as a JSON array with the number first), and the numbers are the answer.
const APPEND = fenced(`
local ttl, length, n = tonumber(ARGV[1]), tonumber(ARGV[2]), #KEYS / 2
local numbers = {}
for i = 1, n do
  local seq = redis.call('INCR', KEYS[n + i])
  redis.call('PEXPIRE', KEYS[n + i], ttl)
  redis.call('RPUSH', KEYS[i], '[' .. seq .. ',' .. string.sub(ARGV[i + 2], 2))
  redis.call('LTRIM', KEYS[i], -length, -1)
  redis.call('PEXPIRE', KEYS[i], ttl)
  numbers[i] = seq
end
return numbers
`);

// Keeps the journals of connected sockets (and their counters) alive while nothing new is written to them.
const TOUCH = `
for i = 1, #KEYS do redis.call('PEXPIRE', KEYS[i], ARGV[1]) end
return #KEYS
`;

/** A stored journal entry: its number, then the event with its offset last. */
function parseEntry(raw: string): Numbered {
  const [seq, ...data] = JSON.parse(raw) as [number, ...unknown[]];
  return { seq, data };
}

/** How long an event that came before its turn waits for the earlier ones before the journal is read. */
const GAP_WAIT_MS = 150;

/** How long a write waits for its replicas; past it, its events go out anyway (and the node says so). */
const REPLICA_WAIT_MS = 1000;

/** Entries written by one script call at most; the rest go in the next. */
const BATCH = 512;

/** The parts of the cluster adapter this file uses beyond the public Adapter. */
interface ClusterParts extends Adapter {
  readonly uid: string;
  publish(message: { type: MessageType; data: unknown }): void;
  addOffsetIfNecessary(packet: Packet, opts: BroadcastOptions, offset: string): void;
  onMessage(message: ClusterMessage, offset?: string): void;
}

/** A message of the cluster adapter, as another node published it. */
interface ClusterMessage {
  uid: string;
  type: MessageType;
  data?: unknown;
}

interface BroadcastData {
  packet: Packet;
  requestId?: string;
  opts?: { rooms?: string[]; except?: string[]; flags?: unknown };
}

interface Packet {
  type: number;
  data: unknown[];
  id?: number;
  nsp?: string;
}

interface StoredSession {
  sid: string;
  pid: string;
  rooms: string[];
  data: unknown;
}

/**
 * The journals of the sockets this node sends to. The events of a turn of the event loop are
 * written in one script call, and delivered once Redis has answered it: Redis runs one
 * connection's commands in order, so by then that call and every change of the game state asked
 * for before it are in Redis. A player never holds an offset, nor sees a change, that a node
 * killed a moment later had not written. While Redis is away the writes wait in the connection's
 * queue, and so do their events. A write refused because this node lost its lease is not
 * delivered at all: its events belong to games another node now runs.
 */
export class Journal {
  private keys: string[] = [];
  private entries: string[] = [];
  private deliveries: (((seq: number | undefined) => void) | undefined)[] = [];
  private flushing: NodeJS.Immediate | undefined;
  private counter = 0;
  /** Batches written and not answered yet, oldest first. */
  private waiting: { deliver: () => void; settled: boolean }[] = [];
  /** The replicas' answer for the writes of this turn of the event loop, once asked. */
  private replicated: Promise<void> | undefined;

  constructor(private readonly redis: Redis, private readonly settings: JournalSettings, private readonly log: Logger) {
    redis.defineCommand("jJournal", { lua: APPEND }); // the number of keys comes first in each call
    settings.groupable?.("jJournal", APPEND);
    redis.defineCommand("jJournalTouch", { lua: TOUCH });
  }

  /** Forgets what is recorded and not yet written: this node's games went to another node. */
  discardPending(): void {
    if (this.flushing) clearImmediate(this.flushing);
    this.flushing = undefined;
    this.keys = [];
    this.entries = [];
    this.deliveries = [];
    this.waiting = [];
  }

  /** Keeps these sockets' journals for another grace period, new events or not. */
  touch(sids: string[]): void {
    for (let i = 0; i < sids.length; i += BATCH) {
      const keys = sids.slice(i, i + BATCH).flatMap((sid) => [this.key(sid), this.counterKey(sid)]);
      const run = (this.redis as unknown as Record<string, (...args: (string | number)[]) => Promise<unknown>>).jJournalTouch!;
      run.call(this.redis, keys.length, ...keys, this.settings.journalTtlMs).catch(
        (error: unknown) => this.log.warn("journal.write_failed", { error }),
      );
    }
  }

  close(): void {
    this.flush(true);
  }

  key(sid: string): string {
    return this.settings.journalKeyPrefix + sid;
  }

  /** The counter that numbers a socket's journal entries. */
  private counterKey(sid: string): string {
    return `${this.settings.journalKeyPrefix}${sid}:n`;
  }

  /**
   * Records an event for a socket, with its offset at the end; `deliver` runs once Redis has
   * written it, with its number in the journal (undefined when it goes out without an answer).
   */
  record(sid: string, data: unknown[], deliver?: (seq: number | undefined) => void): void {
    this.counter += 1;
    data.push(`${this.settings.nodeId}.${this.counter.toString(36)}`);
    this.keys.push(this.key(sid));
    this.entries.push(JSON.stringify(data));
    this.deliveries.push(deliver);
    this.flushing ??= setImmediate(() => this.flush());
  }

  /**
   * Sends what is recorded so far to Redis and delivers it once written (`now`: at once, for a
   * connection about to be closed).
   */
  flush(now = false): void {
    if (this.flushing) clearImmediate(this.flushing);
    this.flushing = undefined;
    while (this.keys.length > 0) {
      const keys = this.keys.splice(0, BATCH);
      const entries = this.entries.splice(0, BATCH);
      const deliveries = this.deliveries.splice(0, BATCH);
      const run = (this.redis as unknown as Record<string, (...args: (string | number)[]) => Promise<unknown>>).jJournal!;
      let numbers: unknown = undefined;
      const deliver = (): void => {
        deliveries.forEach((delivery, i) => {
          const seq: unknown = Array.isArray(numbers) ? (numbers as unknown[])[i] : undefined;
          delivery?.(typeof seq === "number" ? seq : undefined);
        });
      };
      // numberOfKeys is given per call: the script's keys are the batch's journals and counters.
      const args = [
        keys.length * 2, ...keys, ...keys.map((k) => `${k}:n`),
        this.settings.journalTtlMs, this.settings.journalLength, ...entries, ...this.settings.fence(),
      ];
      const written = this.settings.grouped?.("jJournal", args.slice(1), keys.length * 2) ?? run.call(this.redis, ...args);
      if (now || !this.settings.reachable()) {
        // With Redis away the write waits in the connection's queue; the game goes on meanwhile,
        // and its events with it (a node lost before Redis is back loses those sessions anyway).
        deliver();
        written.catch((error: unknown) => this.log.warn("journal.write_failed", { error }));
        continue;
      }
      const batch = { deliver, settled: false };
      this.waiting.push(batch);
      // Replies come in the order of the calls, so batches are delivered in the order recorded.
      // With replicas asked for, a batch also waits until they hold it.
      const replicated = this.replicas();
      Promise.all([written, replicated]).then(([answer]) => answer).then(
        (answer) => {
          numbers = answer;
          this.settle(batch, true);
        },
        (error: unknown) => {
          if (isFenced(error)) {
            this.settings.fenced();
            this.settle(batch, false);
            return;
          }
          // Redis refused the write (not a lost connection: those are retried): the player still
          // gets its events, and a drop from now on is an honest SESSIONLOST.
          this.log.warn("journal.write_failed", { error });
          this.settle(batch, true);
        },
      );
    }
  }

  /**
   * One WAIT per turn of the event loop, sent after its writes (also those sent along with other
   * writes at the end of the turn's code), so that it covers them all.
   */
  private replicas(): Promise<void> {
    const wanted = this.settings.waitReplicas ?? 0;
    if (wanted === 0) return Promise.resolve();
    this.replicated ??= new Promise<void>((resolve) => {
      process.nextTick(() => {
        this.replicated = undefined;
        this.redis.wait(wanted, REPLICA_WAIT_MS).then(
          (count) => {
            if (count < wanted) this.log.warn("journal.replicas_behind", { wanted, count, waitedMs: REPLICA_WAIT_MS });
            resolve();
          },
          () => resolve(),
        );
      });
    });
    return this.replicated;
  }

  /** A write was answered: its events go out, after those of every earlier batch. */
  private settle(batch: { deliver: () => void; settled: boolean }, send: boolean): void {
    if (!this.waiting.includes(batch)) return; // already delivered while Redis was away
    batch.settled = true;
    if (!send) batch.deliver = () => undefined;
    while (this.waiting[0]?.settled) this.waiting.shift()?.deliver();
  }

  /** Redis stopped answering: what waits for it goes out now, in order. */
  deliverWaiting(): void {
    for (const batch of this.waiting.splice(0)) batch.deliver();
  }

  /** A socket that left on purpose: nothing of it is to be replayed. */
  forget(sid: string): void {
    this.flush();
    this.redis.del(this.key(sid), this.counterKey(sid)).catch((error: unknown) => this.log.warn("journal.write_failed", { error }));
  }

  /** A socket's journal, oldest first. */
  async numbered(sid: string): Promise<Numbered[]> {
    // After this node's writes on the same connection: it reads what the node sent before.
    return (await this.redis.lrange(this.key(sid), 0, -1)).map(parseEntry);
  }

  /**
   * The events recorded for a socket after `offset`, and the number of the journal's last one;
   * undefined when that offset is not there any more.
   */
  async after(sid: string, offset: string): Promise<{ events: unknown[][]; last: number } | undefined> {
    this.flush();
    const entries = await this.numbered(sid);
    const at = entries.findIndex((entry) => entry.data[entry.data.length - 1] === offset);
    if (at < 0) return undefined;
    return { events: entries.slice(at + 1).map((entry) => entry.data), last: (entries[entries.length - 1] as Numbered).seq };
  }
}

/** Events that are journaled: plain events without an acknowledgement, to one socket. */
function journaled(adapter: Adapter, packet: Packet, opts: BroadcastOptions): string | undefined {
  if (packet.type !== 2 || packet.id !== undefined || opts.flags?.volatile || opts.flags?.local) return undefined;
  if (opts.rooms.size !== 1 || (opts.except?.size ?? 0) > 0) return undefined;
  const [room] = opts.rooms;
  // A socket's own room has its id as name; on this node it is a connected socket, elsewhere it
  // is whatever the game addressed, which is always a socket.
  if (room === undefined || (adapter.rooms.has(room) && !(adapter.nsp as { sockets: Map<string, unknown> }).sockets.has(room))) return undefined;
  return room;
}

/**
 * The Redis Streams adapter, with the local delivery and the journals described above. Broadcasts
 * to several rooms or to everyone (the game sends none) keep the adapter's own way, and are not
 * replayed on recovery.
 */
export function createJournalAdapter(
  redis: Redis, settings: JournalSettings, log: Logger,
): { journal: Journal; adapter: (nsp: Namespace) => Adapter } {
  const journal = new Journal(redis, settings, log);
  const streams = createAdapter(redis, {
    streamName: settings.streamName,
    maxLen: settings.streamMaxLen,
    sessionKeyPrefix: settings.sessionKeyPrefix,
    heartbeatInterval: 1000,
    heartbeatTimeout: settings.heartbeatTimeoutMs,
    // The game's messages are plain JSON; fewer, bigger reads of the stream.
    onlyPlaintext: true,
    readCount: 500,
  }) as unknown as (nsp: Namespace) => ClusterParts;

  // Socket.IO calls this with `new`: a function (not an arrow) that returns the adapter.
  const make = function (nsp: Namespace): Adapter {
    const adapter = streams(nsp);
    const clusterBroadcast = adapter.broadcast.bind(adapter);
    const addOffset = adapter.addOffsetIfNecessary.bind(adapter);
    const onMessage = adapter.onMessage.bind(adapter);
    const addAll = adapter.addAll.bind(adapter);
    const delAll = adapter.delAll.bind(adapter);
    const sockets = (nsp as { sockets: Map<string, unknown> }).sockets;
    const order = new DeliveryOrder(
      (sid) => journal.numbered(sid),
      (sid, data) => Adapter.prototype.broadcast.call(adapter, { type: 2, data, nsp: nsp.name }, { rooms: new Set<string>([sid]), except: new Set<string>(), flags: {} }),
      (sid) => sockets.has(sid),
      GAP_WAIT_MS,
      log,
    );
    // A socket's events are in order from the moment it joins (its own room) until it leaves.
    adapter.addAll = (id, rooms): void => {
      void addAll(id, rooms);
      if (rooms.has(id)) order.opened(id);
    };
    adapter.delAll = (id): void => {
      void delAll(id);
      order.closed(id);
    };
    // An event another node journaled for a socket here takes its turn in the socket's order.
    adapter.onMessage = (message: ClusterMessage, offset?: string): void => {
      const data = message.type === MessageType.BROADCAST ? message.data as BroadcastData : undefined;
      const flags = data?.opts?.flags as { journaled?: boolean; seq?: number } | undefined;
      const [sid] = data?.opts?.rooms ?? [];
      if (message.uid !== adapter.uid && data && data.requestId === undefined && flags?.journaled && sid !== undefined) {
        order.accept(sid, flags.seq, data.packet.data);
        return;
      }
      onMessage(message, offset);
    };

    adapter.broadcast = (packet: Packet, opts: BroadcastOptions): void => {
      const sid = journaled(adapter, packet, opts);
      if (sid === undefined) {
        void clusterBroadcast(packet, opts);
        return;
      }
      if (nsp.sockets.has(sid)) {
        journal.record(sid, packet.data, (seq) => order.accept(sid, seq, packet.data));
        return;
      }
      // Passed on once the journal entry is written: the entry is in Redis before the event
      // reaches the other node, and an event this node had no right to send never leaves it.
      journal.record(sid, packet.data, (seq) => adapter.publish({
        type: MessageType.BROADCAST,
        data: { packet, opts: { rooms: [sid], except: [], flags: { ...opts.flags, journaled: true, ...(seq !== undefined ? { seq } : {}) } } },
      }));
    };
    // An event another node journaled carries its offset already.
    adapter.addOffsetIfNecessary = (packet: Packet, opts: BroadcastOptions, offset: string): void => {
      if (!(opts.flags as { journaled?: boolean } | undefined)?.journaled) addOffset(packet, opts, offset);
    };

    adapter.persistSession = (session: Session): void => {
      const stored: StoredSession = { sid: session.sid, pid: session.pid, rooms: [...session.rooms], data: session.data };
      redis.set(settings.sessionKeyPrefix + session.pid, JSON.stringify(stored), "PX", settings.sessionTtlMs).catch(
        (error: unknown) => log.warn("session.persist_failed", { error }),
      );
    };

    adapter.restoreSession = async (pid: string, offset: string): Promise<Session> => {
      if (typeof pid !== "string" || typeof offset !== "string" || pid.length > 64 || offset.length > 64) {
        throw new Error("invalid session");
      }
      const raw = await redis.getdel(settings.sessionKeyPrefix + pid);
      if (!raw) {
        log.info("session.not_restored", { reason: "no session" });
        throw new Error("session not found");
      }
      const stored = JSON.parse(raw) as StoredSession;
      const missed = await journal.after(stored.sid, offset);
      if (!missed) {
        log.info("session.not_restored", { socket: stored.sid, reason: "offset not in the journal" });
        settings.sessionLost(stored.sid);
        throw new Error("offset not found");
      }
      if (nsp.sockets.has(stored.sid)) settings.displaced(stored.sid);
      order.resumed(stored.sid, missed.last, [offset, ...missed.events.map((event) => event[event.length - 1] as string)]);
      return { sid: stored.sid, pid: stored.pid, rooms: stored.rooms, data: stored.data, missedPackets: missed.events };
    };

    return adapter;
  };
  return { journal, adapter: make };
}
