// How one process (no Redis) keeps what a dropped player may have missed. Socket.IO's own
// in-memory adapter logs every event of the whole server and sweeps that log once a minute, so a
// busy process holds minutes of traffic and a reconnection scans all of it. Here each socket has a
// journal of its own, a ring of its last `journalLength` events: memory per player stays flat, a
// recovery is one lookup, and the journal goes with the session when the grace period ends. The
// events are kept as the bytes of their encodings, outside the JavaScript heap (byte_journal.ts).

import { Adapter, type BroadcastOptions, type Room, type Session } from "socket.io-adapter";
import { ByteJournal } from "./byte_journal";

/** What Socket.IO hands over when a socket drops: the session without its missed events. */
type DroppedSession = Omit<Session, "missedPackets">;

export interface RecoverySettings {
  /** Events kept per socket: what a dropped player may have missed. */
  journalLength: number;
  /** How long a dropped socket's session and journal wait for its player. */
  graceMs: number;
}

interface Packet {
  type: number;
  data: unknown[];
  id?: number;
}

/** The last events sent to one socket (offsets count them) and, while it is away, its expiry. */
class SocketJournal extends ByteJournal {
  /** While the socket is away: the timer that forgets its session and this journal. */
  expiry: NodeJS.Timeout | undefined;

  /** Gives the next event its offset, as its last argument. */
  stamp(data: unknown[]): void {
    data.push((this.count + 1).toString(36));
  }

  /** The events after `offset`, oldest first; undefined when some of them are not kept any more. */
  after(offset: string): unknown[][] | undefined {
    if (!/^[0-9a-z]{1,10}$/.test(offset)) return undefined;
    const seen = parseInt(offset, 36);
    if (seen.toString(36) !== offset || seen < 1 || seen > this.count || seen < this.count - this.length) return undefined;
    const missed: unknown[][] = [];
    for (let n = seen + 1; n <= this.count; n++) {
      const event = this.get(n);
      if (event === undefined) return undefined;
      missed.push(typeof event === "string" ? (JSON.parse(event.slice(1)) as unknown[]) : event);
    }
    return missed;
  }
}

/** The sessions of dropped sockets, each with its socket's journal. */
export function createRecoveryAdapter(settings: RecoverySettings): typeof Adapter {
  const length = settings.journalLength;

  class RecoveryAdapter extends Adapter {
    private readonly journals = new Map<string, SocketJournal>();
    private readonly sessions = new Map<string, DroppedSession>();

    override persistSession(session: DroppedSession): void {
      const journal = this.journals.get(session.sid) ?? new SocketJournal(length);
      this.journals.set(session.sid, journal);
      const previous = this.sessions.get(session.pid);
      if (previous?.sid !== undefined && previous.sid !== session.sid) this.drop(previous.sid, session.pid);
      this.sessions.set(session.pid, session);
      if (journal.expiry) clearTimeout(journal.expiry);
      journal.expiry = setTimeout(() => this.drop(session.sid, session.pid), settings.graceMs);
      journal.expiry.unref();
    }

    override restoreSession(pid: string, offset: string): Promise<Session> {
      const session = typeof pid === "string" ? this.sessions.get(pid) : undefined;
      if (!session) return Promise.reject(new Error("session not found"));
      this.sessions.delete(pid);
      const missedPackets = this.journals.get(session.sid)?.after(String(offset));
      if (!missedPackets) {
        this.drop(session.sid, pid);
        return Promise.reject(new Error("offset not kept"));
      }
      // The journal stays on its expiry until the socket is back in its rooms (addAll).
      return Promise.resolve({ ...session, missedPackets } as Session);
    }

    override addAll(id: string, rooms: Set<Room>): void {
      void super.addAll(id, rooms);
      const journal = this.journals.get(id);
      if (journal?.expiry) {
        clearTimeout(journal.expiry);
        journal.expiry = undefined;
      }
    }

    override delAll(id: string): void {
      super.delAll(id);
      // A socket that dropped has its session persisted (and its journal held) just before this;
      // any other close is a leave, and nothing of it is to be replayed.
      if (!this.journals.get(id)?.expiry) this.journals.delete(id);
    }

    /** The journal of the packet being broadcast, for _encode to keep its encoding in. */
    private recording: SocketJournal | undefined;

    override broadcast(packet: Packet, opts: BroadcastOptions): void {
      const journal = this.journalFor(packet, opts);
      if (!journal) {
        super.broadcast(packet, opts);
        return;
      }
      journal.stamp(packet.data);
      this.recording = journal;
      try {
        super.broadcast(packet, opts);
      } finally {
        // Not encoded (no such path today): kept as it is.
        if (this.recording) journal.push(packet.data);
        this.recording = undefined;
      }
    }

    constructor(nsp: ConstructorParameters<typeof Adapter>[0]) {
      super(nsp);
      // The encoding every broadcast makes for its sockets is what the journal keeps.
      const self = this as unknown as { _encode(packet: Packet, packetOpts: unknown): unknown[] };
      const encode = self._encode.bind(this);
      self._encode = (packet, packetOpts) => {
        const encoded = encode(packet, packetOpts);
        const journal = this.recording;
        if (journal) {
          this.recording = undefined;
          // A plain event of the default namespace without an acknowledgement: "2" then its JSON.
          const [text] = encoded;
          const plain = encoded.length === 1 && typeof text === "string" && text.startsWith("2[");
          journal.push(plain ? text : packet.data);
        }
        return encoded;
      };
    }

    /** Plain events without an acknowledgement, to one socket, are journaled. */
    private journalFor(packet: Packet, opts: BroadcastOptions): SocketJournal | undefined {
      if (packet.type !== 2 || packet.id !== undefined || opts.flags?.volatile) return undefined;
      if (opts.rooms.size !== 1 || (opts.except?.size ?? 0) > 0) return undefined;
      const [sid] = opts.rooms;
      if (sid === undefined) return undefined;
      let journal = this.journals.get(sid);
      if (!journal && this.connected(sid)) {
        journal = new SocketJournal(length);
        this.journals.set(sid, journal);
      }
      return journal;
    }

    private connected(sid: string): boolean {
      return (this.nsp as { sockets: Map<string, unknown> }).sockets.has(sid);
    }

    private drop(sid: string, pid: string): void {
      const journal = this.journals.get(sid);
      if (journal?.expiry) clearTimeout(journal.expiry);
      // A socket recovered and connected again keeps its journal.
      if (journal && !this.connected(sid) && !this.sids.has(sid)) this.journals.delete(sid);
      if (this.sessions.get(pid)?.sid === sid) this.sessions.delete(pid);
    }
  }
  return RecoveryAdapter;
}
