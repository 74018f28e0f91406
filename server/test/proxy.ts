// A loopback TCP proxy that can cut the line: every open connection is torn down at once and new
// ones are refused until it is restored, as when a phone enters a tunnel.

import { createServer, connect, type Server, type Socket } from "node:net";
import type { AddressInfo } from "node:net";

export class FaultProxy {
  private readonly live = new Set<Socket>();
  private down = false;

  private constructor(private readonly server: Server, readonly port: number) {}

  static async start(targetPort: number): Promise<FaultProxy> {
    let proxy: FaultProxy | undefined;
    const server = createServer((client) => {
      if (!proxy || proxy.down) {
        client.destroy();
        return;
      }
      const upstream = connect(targetPort, "127.0.0.1");
      const pair = proxy;
      for (const socket of [client, upstream]) {
        pair.live.add(socket);
        socket.on("close", () => pair.live.delete(socket));
        socket.on("error", () => undefined);
      }
      client.pipe(upstream);
      upstream.pipe(client);
      client.on("close", () => upstream.destroy());
      upstream.on("close", () => client.destroy());
    });
    server.unref();
    await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
    proxy = new FaultProxy(server, (server.address() as AddressInfo).port);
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

  restore(): void {
    this.down = false;
  }

  close(): void {
    this.cut();
    this.server.close();
  }
}
