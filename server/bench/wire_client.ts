// The load bench's players: the Socket.IO protocol (v5 over Engine.IO v4) spoken straight over a
// WebSocket, default namespace, plain JSON events, no acknowledgements and no reconnection. The
// full socket.io-client costs about twice the server's CPU per message, so a few client cores
// could not load one server core; this one costs a fraction of it, and the server sees the same
// frames as from the game's clients.

import WebSocket from "ws";

type Handler = (event: string, ...args: unknown[]) => void;

export class WireSocket {
  private readonly ws: WebSocket;
  private readonly handlers: Handler[] = [];
  private readonly disconnects: (() => void)[] = [];
  connected = false;

  constructor(url: string, onConnect: () => void, onError: (error: Error) => void) {
    this.ws = new WebSocket(`${url.replace(/^http/, "ws")}/socket.io/?EIO=4&transport=websocket`, { perMessageDeflate: false });
    this.ws.on("message", (raw: Buffer) => {
      const text = raw.toString();
      if (text === "2") {
        this.ws.send("3"); // ping from the server
      } else if (text.startsWith("0")) {
        this.ws.send("40"); // the Engine.IO handshake: join the default namespace
      } else if (text.startsWith("40")) {
        this.connected = true;
        onConnect();
      } else if (text.startsWith("44")) {
        onError(new Error(`connect refused: ${text.slice(2)}`));
      } else if (text.startsWith("42")) {
        const [event, ...args] = JSON.parse(text.slice(2)) as [string, ...unknown[]];
        for (const handler of this.handlers) handler(event, ...args);
      }
    });
    this.ws.on("error", (error) => {
      if (!this.connected) onError(error);
    });
    this.ws.on("close", () => {
      const was = this.connected;
      this.connected = false;
      if (was) for (const handler of this.disconnects) handler();
    });
  }

  emit(event: string, payload?: unknown): void {
    if (this.ws.readyState === WebSocket.OPEN) this.ws.send(`42${JSON.stringify(payload === undefined ? [event] : [event, payload])}`);
  }

  onAny(handler: Handler): void {
    this.handlers.push(handler);
  }

  onDisconnect(handler: () => void): void {
    this.disconnects.push(handler);
  }

  close(): void {
    this.connected = false;
    this.ws.close();
  }
}
