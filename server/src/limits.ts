// Admission and flood control, per socket and per client address: how many connections one
// address may hold, how often it may create private rooms, and how many messages a socket and an
// address may send. The server calls the hooks below; nothing here knows the game's rules.
//
// The state lives in this process. In a cluster the server also counts the connections of an
// address across the nodes, in Redis; the message rates and room creations stay per node, which
// still bounds what one address can take from the whole cluster to (nodes x limit).

import type { Config } from "./config";
import type { Logger } from "./log";
import type { Clock } from "./peer";

/**
 * Token bucket that may run into debt: `ratePerSec` tokens a second, at most `burst` saved. Every
 * message takes a token; without one it is refused but still counted, so the debt grows while a
 * flood lasts and shrinks only at the refill rate. A burst or a short spike is refused and
 * forgotten; a sustained flood crosses `floodDebt` and is told to go.
 */
export class TokenBucket {
  private tokens: number;
  private last: number;

  constructor(
    private readonly ratePerSec: number,
    private readonly burst: number,
    private readonly floodDebt: number,
    now: number,
  ) {
    this.tokens = burst;
    this.last = now;
  }

  /** "ok" for a message within the limit, "drop" beyond it, "flood" once the debt is too deep. */
  take(now: number): "ok" | "drop" | "flood" {
    const elapsed = Math.max(0, now - this.last);
    this.last = now;
    this.tokens = Math.min(this.burst, this.tokens + (elapsed / 1000) * this.ratePerSec);
    this.tokens -= 1;
    if (this.tokens >= 0) return "ok";
    // The debt is capped just past the threshold so that a flooder's bucket refills in bounded time.
    this.tokens = Math.max(this.tokens, -this.floodDebt - 1);
    return -this.tokens > this.floodDebt ? "flood" : "drop";
  }

  /** Whether a full bucket would look the same: nothing saved up is owed. */
  idle(now: number): boolean {
    return this.tokens + (Math.max(0, now - this.last) / 1000) * this.ratePerSec >= this.burst;
  }
}

/** A warning logged at most once per window, with the number of occurrences it stands for. */
export class ThrottledWarning {
  private last = -Infinity;
  private suppressed = 0;

  constructor(
    private readonly log: Logger,
    private readonly event: string,
    private readonly windowMs: number,
    private readonly clock: Clock,
  ) {}

  warn(fields: Record<string, unknown>): void {
    const now = this.clock.now();
    if (now - this.last < this.windowMs) {
      this.suppressed += 1;
      return;
    }
    this.log.warn(this.event, this.suppressed > 0 ? { ...fields, suppressed: this.suppressed } : fields);
    this.last = now;
    this.suppressed = 0;
  }
}

/** What the limiter needs of a connection: a stable id and the address it came from. */
export interface Caller {
  readonly id: string;
  readonly address: string;
}

interface AddressState {
  connections: number;
  messages: TokenBucket;
  rooms: TokenBucket;
  joins: TokenBucket;
}

export type MessageVerdict = "ok" | "drop" | "disconnect";

export class Limits {
  private readonly addresses = new Map<string, AddressState>();
  private readonly sockets = new Map<string, TokenBucket>();
  private readonly rateWarning: ThrottledWarning;
  private readonly floodWarning: ThrottledWarning;
  private readonly admissionWarning: ThrottledWarning;
  private created = 0;

  constructor(
    private readonly config: Config,
    log: Logger,
    private readonly clock: Clock,
  ) {
    const windowMs = config.limitWarningMs;
    this.rateWarning = new ThrottledWarning(log, "socket.rate_limited", windowMs, clock);
    this.floodWarning = new ThrottledWarning(log, "socket.flood_disconnect", windowMs, clock);
    this.admissionWarning = new ThrottledWarning(log, "address.limited", windowMs, clock);
  }

  /** A new connection; false when its address already holds as many as it may. */
  admit(caller: Caller): boolean {
    const state = this.address(caller.address);
    if (state.connections >= this.config.maxConnectionsPerAddress) {
      this.admissionWarning.warn({ address: caller.address, reason: "connections", limit: this.config.maxConnectionsPerAddress });
      this.forgetIfIdle(caller.address, state);
      return false;
    }
    state.connections += 1;
    const now = this.clock.now();
    this.sockets.set(caller.id, new TokenBucket(this.config.ratePerSec, this.config.rateBurst, this.config.floodDisconnect, now));
    return true;
  }

  /** An admitted connection has ended. */
  release(caller: Caller): void {
    if (!this.sockets.delete(caller.id)) return;
    const state = this.addresses.get(caller.address);
    if (!state) return;
    state.connections = Math.max(0, state.connections - 1);
    this.forgetIfIdle(caller.address, state);
  }

  /** One incoming message: let it through, drop it, or end a sustained flood. */
  message(caller: Caller): MessageVerdict {
    const now = this.clock.now();
    const socket = this.sockets.get(caller.id);
    const bySocket = socket ? socket.take(now) : "ok";
    const byAddress = this.address(caller.address).messages.take(now);
    if (bySocket === "flood" || byAddress === "flood") {
      this.floodWarning.warn({ socket: caller.id, address: caller.address, by: bySocket === "flood" ? "socket" : "address" });
      return "disconnect";
    }
    if (bySocket === "drop" || byAddress === "drop") {
      this.rateWarning.warn({ socket: caller.id, address: caller.address });
      return "drop";
    }
    return "ok";
  }

  /** Whether this address may create one more private room now (and counts it when so). */
  mayCreateRoom(caller: Caller): boolean {
    const verdict = this.address(caller.address).rooms.take(this.clock.now());
    if (verdict === "ok") return true;
    this.admissionWarning.warn({ address: caller.address, reason: "rooms", socket: caller.id });
    return false;
  }

  /** Whether this address may try one more room code now (and counts it when so). */
  mayJoinRoom(caller: Caller): boolean {
    const verdict = this.address(caller.address).joins.take(this.clock.now());
    if (verdict === "ok") return true;
    this.admissionWarning.warn({ address: caller.address, reason: "joins", socket: caller.id });
    return false;
  }

  /** Addresses with live state, for /health and tests. */
  get trackedAddresses(): number {
    return this.addresses.size;
  }

  private address(address: string): AddressState {
    let state = this.addresses.get(address);
    if (!state) {
      if (++this.created % 1024 === 0) this.sweep();
      const now = this.clock.now();
      const c = this.config;
      state = {
        connections: 0,
        messages: new TokenBucket(c.addressRatePerSec, c.addressRateBurst, c.floodDisconnect * 4, now),
        // Room creations never count as a flood: refused ones are simply refused.
        // A refused creation owes at most one token, so retrying never pushes the next room further off.
        rooms: new TokenBucket(c.roomsPerAddressPerMinute / 60, c.roomsPerAddressBurst, 0, now),
        joins: new TokenBucket(c.joinsPerAddressPerMinute / 60, c.joinsPerAddressBurst, 0, now),
      };
      this.addresses.set(address, state);
    }
    return state;
  }

  /** Forgets every address that has settled since it was last seen. */
  private sweep(): void {
    for (const [address, state] of this.addresses) this.forgetIfIdle(address, state);
  }

  /** Drops an address's state once it has no connection and owes nothing, so the map stays small. */
  private forgetIfIdle(address: string, state: AddressState): void {
    const now = this.clock.now();
    if (state.connections === 0 && state.messages.idle(now) && state.rooms.idle(now) && state.joins.idle(now)) this.addresses.delete(address);
  }
}

/**
 * The client address of a connection: the socket's peer, or with `trustProxy` the last address of
 * X-Forwarded-For, the one our own balancer appended (earlier entries are the client's to write).
 */
export function clientAddress(
  handshake: { address: string; headers: Record<string, string | string[] | undefined> },
  trustProxy: boolean,
): string {
  if (trustProxy) {
    const header = handshake.headers["x-forwarded-for"];
    const joined = Array.isArray(header) ? header.join(",") : header;
    const last = joined?.split(",").pop()?.trim();
    if (last) return last;
  }
  return handshake.address;
}
