// Engine.IO sessions that have not joined the game yet. A handshake costs the server a session
// before the client says a word of Socket.IO, so an address may hold only a few such sessions at
// once, and the server only so many in all. A session that does not join within a few seconds is
// closed here, discarding its transport: closed the orderly way, a long-polling session would
// linger until its client polls again (half a minute at most).

import type { IncomingMessage } from "node:http";
import { clientAddress } from "./limits";
import type { ThrottledWarning } from "./limits";

interface EngineSocket {
  id: string;
  request: IncomingMessage;
  once(event: "close", listener: () => void): unknown;
  close(discard?: boolean): unknown;
}

export class HandshakeGate {
  private readonly byAddress = new Map<string, number>();
  private total = 0;
  /** Engine sessions still waiting to join, with the release of their place. */
  private readonly waiting = new Map<string, () => void>();
  /** Places taken by handshakes the engine has not opened a session for yet. */
  private readonly reserved = new WeakMap<IncomingMessage, () => void>();

  constructor(
    private readonly perAddress: number,
    private readonly limit: number,
    private readonly trustProxy: boolean,
    private readonly connectTimeoutMs: number,
    private readonly warning: ThrottledWarning,
  ) {}

  get pending(): number {
    return this.total;
  }

  /** Engine.IO's allowRequest: called for every handshake, before a session exists. */
  allow(req: IncomingMessage): boolean {
    const address = clientAddress({ address: req.socket.remoteAddress ?? "", headers: req.headers }, this.trustProxy);
    const held = this.byAddress.get(address) ?? 0;
    if (held >= this.perAddress || this.total >= this.limit) {
      this.warning.warn({ address, reason: held >= this.perAddress ? "handshakes" : "handshakes in all", limit: held >= this.perAddress ? this.perAddress : this.limit });
      return false;
    }
    this.byAddress.set(address, held + 1);
    this.total += 1;
    let released = false;
    const release = (): void => {
      if (released) return;
      released = true;
      this.total -= 1;
      const left = (this.byAddress.get(address) ?? 1) - 1;
      if (left > 0) this.byAddress.set(address, left);
      else this.byAddress.delete(address);
    };
    this.reserved.set(req, release);
    // A handshake that fails before its session opens gives its place back in time.
    setTimeout(() => {
      if (this.reserved.get(req) !== release) return;
      this.reserved.delete(req);
      release();
    }, this.connectTimeoutMs).unref();
    return true;
  }

  /** The engine opened a session for an allowed handshake: it waits until it joins or closes. */
  opened(socket: EngineSocket): void {
    const release = this.reserved.get(socket.request);
    if (!release) return;
    this.reserved.delete(socket.request);
    this.waiting.set(socket.id, release);
    const timer = setTimeout(() => {
      if (this.waiting.has(socket.id)) socket.close(true);
    }, this.connectTimeoutMs);
    timer.unref();
    socket.once("close", () => {
      clearTimeout(timer);
      this.joined(socket.id);
    });
  }

  /** The session joined the game (or closed): its place is free, and it may take its time. */
  joined(engineId: string): void {
    const release = this.waiting.get(engineId);
    if (!release) return;
    this.waiting.delete(engineId);
    release();
  }
}
