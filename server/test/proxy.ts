// A loopback TCP proxy that can cut the line: every open connection is torn down at once and new
// ones are refused until it is restored, as when a phone enters a tunnel. Given several targets it
// is a failover balancer: each connection goes to the first target that accepts it.

import { createServer, connect, type Server, type Socket } from "node:net";
import type { AddressInfo } from "node:net";

export class FaultProxy {
  private readonly live = new Set<Socket>();
  /** Each client connection and its line to the server. */
  private readonly lines = new Map<Socket, Socket>();
  /** Lines to the server left open after their client went. */
  private readonly stranded = new Set<Socket>();
  private down = false;

  private constructor(private readonly server: Server, readonly port: number, private targets: number[]) {}

  static async start(target: number | number[]): Promise<FaultProxy> {
    const initial = Array.isArray(target) ? target : [target];
    let proxy: FaultProxy | undefined;
    const server = createServer((client) => {
      if (!proxy || proxy.down) {
        client.destroy();
        return;
      }
      const pair = proxy;
      client.pause();
      client.on("error", () => undefined);
      pair.live.add(client);
      client.on("close", () => pair.live.delete(client));
      const targets = pair.targets;
      const tryTarget = (index: number): void => {
        if (index >= targets.length || client.destroyed) {
          client.destroy();
          return;
        }
        const upstream = connect(targets[index] as number, "127.0.0.1");
        let connected = false;
        upstream.on("error", () => {
          if (!connected) tryTarget(index + 1);
        });
        upstream.once("connect", () => {
          connected = true;
          pair.live.add(upstream);
          upstream.on("close", () => pair.live.delete(upstream));
          client.pipe(upstream);
          upstream.pipe(client);
          pair.lines.set(client, upstream);
          client.on("close", () => {
            pair.lines.delete(client);
            if (!pair.stranded.has(upstream)) upstream.destroy();
          });
          upstream.on("close", () => client.destroy());
          client.resume();
        });
      };
      tryTarget(0);
    });
    server.unref();
    await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
    proxy = new FaultProxy(server, (server.address() as AddressInfo).port, initial);
    return proxy;
  }

  get url(): string {
    return `http://127.0.0.1:${this.port}`;
  }

  /** Tears down every connection through the proxy and refuses new ones. */
  cut(): void {
    this.down = true;
    for (const socket of this.live) socket.destroy();
    this.live.clear();
  }

  /**
   * The client side of every connection drops while the server side stays open, as when a phone
   * moves to another network and the server still sees its old line; new connections go to `target`.
   */
  moveTo(target: number): void {
    this.targets = [target];
    for (const [client, upstream] of this.lines) {
      this.stranded.add(upstream);
      client.unpipe(upstream);
      upstream.unpipe(client);
      upstream.pause();
      client.destroy();
    }
  }

  restore(): void {
    this.down = false;
  }

  close(): void {
    this.cut();
    this.server.close();
  }
}

/** A loopback TCP proxy that holds every chunk for `delayMs` in each direction: a slow network. */
export class DelayProxy {
  private readonly live = new Set<Socket>();

  private constructor(private readonly server: Server, readonly port: number) {}

  static async start(target: number, delayMs: number): Promise<DelayProxy> {
    let proxy: DelayProxy | undefined;
    const server = createServer((client) => {
      const upstream = connect(target, "127.0.0.1");
      for (const socket of [client, upstream]) {
        proxy?.live.add(socket);
        socket.on("error", () => undefined);
        socket.on("close", () => {
          proxy?.live.delete(socket);
          client.destroy();
          upstream.destroy();
        });
      }
      // Timers of one duration run in the order they were set: the bytes keep their order.
      const relay = (from: Socket, to: Socket): void => {
        from.on("data", (chunk) => setTimeout(() => to.destroyed || to.write(chunk), delayMs));
      };
      relay(client, upstream);
      relay(upstream, client);
    });
    server.unref();
    await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
    proxy = new DelayProxy(server, (server.address() as AddressInfo).port);
    return proxy;
  }

  close(): void {
    for (const socket of this.live) socket.destroy();
    this.server.close();
  }
}
