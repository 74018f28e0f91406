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
  /** A socket with this id on this node is a connection the player has left: it is closed quietly. */
  displaced(sid: string): void;
  /** How long a journal outlives its last event (the grace period and a margin). */
  journalTtlMs: number;
  /** How long a saved session may wait for its player. */
  sessionTtlMs: number;
  /** Lease of a node: a node silent for this long counts as gone. */
  heartbeatTimeoutMs: number;
}

// Appends entries to journals, each kept to the last ARGV[2] entries and alive ARGV[1] ms.
const APPEND = `
local ttl, length = tonumber(ARGV[1]), tonumber(ARGV[2])
for i = 1, #KEYS do
  redis.call('RPUSH', KEYS[i], ARGV[i + 2])
  redis.call('LTRIM', KEYS[i], -length, -1)
  redis.call('PEXPIRE', KEYS[i], ttl)
end
return #KEYS
`;

/** Entries written by one script call at most; the rest go in the next. */
const BATCH = 512;

/** The parts of the cluster adapter this file uses beyond the public Adapter. */
interface ClusterParts extends Adapter {
  publish(message: { type: MessageType; data: unknown }): void;
  addOffsetIfNecessary(packet: Packet, opts: BroadcastOptions, offset: string): void;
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
 * written in one script call, and delivered in the next turn, once the connection's pending
 * commands (that call, and every change of the game state asked for before it) have been
 * written: a player never holds an offset, nor sees a change, that a node killed a moment later
 * had not sent to Redis, and no delivery waits for Redis's answer. (While Redis is away the
 * writes wait in the connection's queue and the events still go out.)
 */
export class Journal {
  private keys: string[] = [];
  private entries: string[] = [];
  private deliveries: ((() => void) | undefined)[] = [];
  private flushing: NodeJS.Immediate | undefined;
  private counter = 0;

  constructor(private readonly redis: Redis, private readonly settings: JournalSettings, private readonly log: Logger) {
    redis.defineCommand("jJournal", { lua: APPEND }); // the number of keys comes first in each call
  }

  close(): void {
    this.flush(true);
  }

  key(sid: string): string {
    return this.settings.journalKeyPrefix + sid;
  }

  /** Records an event for a socket, with its offset at the end; `deliver` runs once it is sent to Redis. */
  record(sid: string, data: unknown[], deliver?: () => void): void {
    this.counter += 1;
    data.push(`${this.settings.nodeId}.${this.counter.toString(36)}`);
    this.keys.push(this.key(sid));
    this.entries.push(JSON.stringify(data));
    this.deliveries.push(deliver);
    this.flushing ??= setImmediate(() => this.flush());
  }

  /**
   * Sends what is recorded so far to Redis and delivers it after the write (`now`: at once, for
   * a connection about to be closed).
   */
  flush(now = false): void {
    if (this.flushing) clearImmediate(this.flushing);
    this.flushing = undefined;
    while (this.keys.length > 0) {
      const keys = this.keys.splice(0, BATCH);
      const entries = this.entries.splice(0, BATCH);
      const deliveries = this.deliveries.splice(0, BATCH);
      const run = (this.redis as unknown as Record<string, (...args: (string | number)[]) => Promise<unknown>>).jJournal!;
      // numberOfKeys is given per call: the script's keys are as many as the batch.
      run.call(this.redis, keys.length, ...keys, this.settings.journalTtlMs, this.settings.journalLength, ...entries).catch(
        (error: unknown) => this.log.warn("journal.write_failed", { error }),
      );
      const deliver = (): void => {
        for (const delivery of deliveries) delivery?.();
      };
      // Auto-pipelining writes what is pending in an immediate queued no later than this call's:
      // one queued now runs after it.
      if (now) deliver();
      else setImmediate(deliver);
    }
  }

  /** A socket that left on purpose: nothing of it is to be replayed. */
  forget(sid: string): void {
    this.flush();
    this.redis.del(this.key(sid)).catch((error: unknown) => this.log.warn("journal.write_failed", { error }));
  }

  /** The events recorded for a socket after `offset`; undefined when that offset is not there any more. */
  async after(sid: string, offset: string): Promise<unknown[][] | undefined> {
    this.flush();
    // After this node's writes on the same connection: it reads what the node sent before.
    const raw = await this.redis.lrange(this.key(sid), 0, -1);
    const events = raw.map((entry) => JSON.parse(entry) as unknown[]);
    const at = events.findIndex((event) => event[event.length - 1] === offset);
    return at < 0 ? undefined : events.slice(at + 1);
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

    adapter.broadcast = (packet: Packet, opts: BroadcastOptions): void => {
      const sid = journaled(adapter, packet, opts);
      if (sid === undefined) {
        void clusterBroadcast(packet, opts);
        return;
      }
      if (nsp.sockets.has(sid)) {
        journal.record(sid, packet.data, () => Adapter.prototype.broadcast.call(adapter, packet, opts));
        return;
      }
      // Sent after the journal entry: the entry is in Redis before the event reaches the other node.
      journal.record(sid, packet.data);
      journal.flush();
      adapter.publish({
        type: MessageType.BROADCAST,
        data: { packet, opts: { rooms: [sid], except: [], flags: { ...opts.flags, journaled: true } } },
      });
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
        throw new Error("offset not found");
      }
      if (nsp.sockets.has(stored.sid)) settings.displaced(stored.sid);
      return { sid: stored.sid, pid: stored.pid, rooms: stored.rooms, data: stored.data, missedPackets: missed };
    };

    return adapter;
  };
  return { journal, adapter: make };
}
