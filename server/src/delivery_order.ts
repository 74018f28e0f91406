// The order in which a player's events reach it. Events to one socket come from several nodes
// (its run or room moves between them), and each node delivers its own as soon as Redis has
// written them: a new node's OPEN, sent from the node the socket is on, could overtake the
// RESULTS the previous node sent a moment earlier through the cluster's stream. The journal
// numbers every event of a socket as it writes it, so the node the socket is on delivers them in
// that order: an event that comes early waits for the ones before it, and when they are late
// (or lost with a node that died between its write and its passing on) they are read from the
// journal. An event delivered once is never delivered again.

import type { Logger } from "./log";

/** A journal entry: its number in the socket's journal, and the event with its offset last. */
export interface Numbered {
  seq: number;
  data: unknown[];
}

interface Order {
  /** The number the next event must carry; undefined until the first one shows it. */
  next: number | undefined;
  /** Events that came before their turn, by number. */
  held: Map<number, unknown[]>;
  /** Offsets of the events delivered lately: a late copy of one of them is dropped. */
  recent: string[];
  timer: NodeJS.Timeout | undefined;
  /** Journal reads in a row that found the socket not connected yet. */
  waits: number;
}

/** Offsets remembered per socket: far more than arrive twice in a gap's time. */
const RECENT = 64;
/** A socket still not connected after this many reads of its journal is given up on. */
const MAX_WAITS = 50;

export class DeliveryOrder {
  private readonly orders = new Map<string, Order>();
  /** Sockets being resumed, with the number of the last event the client gets back. */
  private readonly resuming = new Map<string, { seq: number | undefined; offsets: string[]; at: number }>();

  constructor(
    /** The socket's journal, oldest first. */
    private readonly read: (sid: string) => Promise<Numbered[]>,
    /** Hands an event to the socket on this node. */
    private readonly send: (sid: string, data: unknown[]) => void,
    /** Whether the socket is connected to this node. */
    private readonly present: (sid: string) => boolean,
    /** How long an event waits for the ones before it before they are read from the journal. */
    private readonly gapMs: number,
    private readonly log: Logger,
  ) {}

  /**
   * A resumed session: the client gets the journal back up to event `seq` (undefined: unknown),
   * the last of them with these offsets.
   */
  resumed(sid: string, seq: number | undefined, offsets: string[]): void {
    const now = Date.now();
    for (const [id, r] of this.resuming) if (now - r.at > 60_000) this.resuming.delete(id);
    this.resuming.set(sid, { seq, offsets: offsets.slice(-RECENT), at: now });
  }

  /** The socket joined this node: from now on its events go out in their journal's order. */
  opened(sid: string): void {
    if (this.orders.has(sid)) return;
    const resumed = this.resuming.get(sid);
    this.resuming.delete(sid);
    // A new socket's journal starts at 1; a resumed one goes on after what the client got back.
    const next = resumed ? (resumed.seq === undefined ? undefined : resumed.seq + 1) : 1;
    const order: Order = { next, held: new Map(), recent: resumed?.offsets ?? [], timer: undefined, waits: 0 };
    this.orders.set(sid, order);
    // Events written between the journal's read for the resume and the socket's joining went
    // nowhere: the journal has them.
    if (resumed) this.arm(sid, order);
  }

  closed(sid: string): void {
    const order = this.orders.get(sid);
    if (order?.timer) clearTimeout(order.timer);
    this.orders.delete(sid);
  }

  /** An event for a socket, with its number in the journal (undefined: written without an answer). */
  accept(sid: string, seq: number | undefined, data: unknown[]): void {
    const order = this.orders.get(sid);
    if (!order) {
      this.send(sid, data);
      return;
    }
    if (seq === undefined) {
      // Redis did not answer: its place is unknown, and it goes out at once. The next numbered
      // event sets the order again (those written meanwhile went out as they came).
      this.deliver(sid, order, data);
      order.next = undefined;
      return;
    }
    order.next ??= seq;
    if (seq < order.next) {
      // A late copy of an event read from the journal, or a journal that started over (Redis
      // lost it): only the latter is new.
      this.deliver(sid, order, data);
      return;
    }
    order.held.set(seq, data);
    this.drain(sid, order);
  }

  /** Delivers the held events whose turn it is; waits for the journal for the rest. */
  private drain(sid: string, order: Order): void {
    if (!this.present(sid)) {
      if (order.held.size > 0) this.arm(sid, order);
      return;
    }
    let data: unknown[] | undefined;
    while (order.next !== undefined && (data = order.held.get(order.next)) !== undefined) {
      order.held.delete(order.next);
      this.deliver(sid, order, data);
      order.next += 1;
    }
    if (order.held.size > 0) this.arm(sid, order);
    else if (order.timer) {
      clearTimeout(order.timer);
      order.timer = undefined;
    }
  }

  private deliver(sid: string, order: Order, data: unknown[]): void {
    const offset = data[data.length - 1];
    if (typeof offset === "string") {
      if (order.recent.includes(offset)) return;
      order.recent.push(offset);
      if (order.recent.length > RECENT) order.recent.shift();
    }
    this.send(sid, data);
  }

  private arm(sid: string, order: Order): void {
    if (order.timer) return;
    order.timer = setTimeout(() => void this.fill(sid, order), this.gapMs);
    order.timer.unref();
  }

  /** Reads the journal for the events a held one waits for, and delivers everything in order. */
  private async fill(sid: string, order: Order): Promise<void> {
    let entries: Numbered[] = [];
    try {
      entries = await this.read(sid);
    } catch (error) {
      // Without the journal, what is held goes out in order, gaps and all.
      this.log.warn("delivery.journal_read_failed", { socket: sid, error });
    }
    order.timer = undefined;
    if (this.orders.get(sid) !== order) return;
    if (!this.present(sid)) {
      order.waits += 1;
      if (order.waits >= MAX_WAITS) this.closed(sid);
      else this.arm(sid, order);
      return;
    }
    order.waits = 0;
    // (With no number known yet, the journal cannot tell what the client already has.)
    const next = order.next;
    if (next !== undefined) for (const entry of entries) if (entry.seq >= next && !order.held.has(entry.seq)) order.held.set(entry.seq, entry.data);
    // What the journal does not hold any more (trimmed, expired) is skipped.
    const numbers = [...order.held.keys()].sort((a, b) => a - b);
    for (const seq of numbers) {
      this.deliver(sid, order, order.held.get(seq) as unknown[]);
      order.held.delete(seq);
      order.next = seq + 1;
    }
  }
}
