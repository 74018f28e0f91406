// A real server on a free loopback port and real Socket.IO clients that record every event,
// so that tests read like the message sequences the game exchanges.

import { io as connect, type Socket } from "socket.io-client";
import { readConfig } from "../src/config";
import { createLogger } from "../src/log";
import { createJankenServer, type JankenServer } from "../src/server";
import type { ServiceApi } from "../src/service/routes";
import type { Config } from "../src/config";
import type { Logger } from "../src/log";

export interface Running {
  server: JankenServer;
  url: string;
  port: number;
  logs: Record<string, unknown>[];
  close(): Promise<void>;
}

/** Fast defaults for tests; each test overrides what it exercises. */
const TEST_ENV: Record<string, string> = {
  HOST: "127.0.0.1",
  PORT: "0",
  JANKEN_LOG_LEVEL: "debug",
  JANKEN_SEED: "7",
  JANKEN_CPU_WAIT_MS: "60000",
  JANKEN_PAIR_DELAY_MS: "10",
  JANKEN_HAND_TIMEOUT_MS: "60000",
  JANKEN_SUPER_GRACE_MS: "150",
  JANKEN_READY_TIMEOUT_MS: "60000",
  JANKEN_TRIPLE_CHANCE: "0",
  JANKEN_PLAYERS_BROADCAST_MS: "0",
  JANKEN_EMPTY_ROOM_TTL_MS: "0",
  // Every test client comes from 127.0.0.1, many at once.
  JANKEN_MAX_HANDSHAKES_PER_ADDRESS: "10000",
  JANKEN_MAX_SOCKETS_PER_ADDRESS: "100000",
  JANKEN_JOINS_PER_ADDRESS_BURST: "100000",
};

/** A server on a free port; `api` adds the game service (the store is the caller's). */
export async function startServer(env: Record<string, string> = {}, api?: (config: Config, log: Logger) => ServiceApi): Promise<Running> {
  const config = readConfig({ ...TEST_ENV, ...env });
  const logs: Record<string, unknown>[] = [];
  const log = createLogger(config.logLevel, (line) => logs.push(JSON.parse(line) as Record<string, unknown>));
  const server = createJankenServer(config, log, undefined, undefined, undefined, api?.(config, log));
  // The tests' round trip (see settled): answered on the connection it came on, after what came before it.
  server.io.on("connection", (socket) => {
    socket.on(BARRIER, (answer: unknown) => {
      if (typeof answer === "function") (answer as () => void)();
    });
  });
  const port = await server.listen();
  return {
    server,
    port,
    url: `http://127.0.0.1:${port}`,
    logs,
    close: () => server.close(),
  };
}

/** An event name the game never uses: the server's game ignores it, the tests' hook answers it. */
const BARRIER = "test.barrier";

export interface Received {
  event: string;
  payload: unknown;
}

export class TestClient {
  readonly received: Received[] = [];
  private cursor = new Map<string, number>();
  private waiters: (() => void)[] = [];

  private constructor(readonly socket: Socket, readonly label: string) {
    socket.onAny((event: string, payload: unknown) => {
      this.received.push({ event, payload });
      const waiting = this.waiters;
      this.waiters = [];
      for (const wake of waiting) wake();
    });
  }

  static async connect(url: string, label = "client", transports: ("polling" | "websocket")[] = ["polling", "websocket"]): Promise<TestClient> {
    const socket = connect(url, { path: "/socket.io/", transports, reconnection: false, forceNew: true });
    const client = new TestClient(socket, label);
    await new Promise<void>((resolve, reject) => {
      socket.once("connect", () => resolve());
      socket.once("connect_error", reject);
    });
    return client;
  }

  /**
   * A client with socket.io-client's default options: it reconnects by itself and asks the server
   * to recover its session.
   */
  static async resumable(url: string, label = "client"): Promise<TestClient> {
    const socket = connect(url);
    const client = new TestClient(socket, label);
    await new Promise<void>((resolve, reject) => {
      socket.once("connect", () => resolve());
      socket.once("connect_error", reject);
    });
    return client;
  }

  /** Resolves at the next successful (re)connection. */
  reconnected(): Promise<void> {
    return new Promise<void>((resolve) => this.socket.once("connect", () => resolve()));
  }

  get id(): string {
    return this.socket.id as string;
  }

  emit(event: string, payload?: unknown): void {
    if (payload === undefined) this.socket.emit(event);
    else this.socket.emit(event, payload);
  }

  setupPublic(name = this.label, character = "boylee"): void {
    this.emit("SETUP", { name, character, connectionType: "PUBLIC" });
  }

  setupPrivate(name = this.label, roomId?: unknown, character = "girlsan"): void {
    const payload: Record<string, unknown> = { name, character, connectionType: "PRIVATE" };
    if (roomId !== undefined) payload.roomId = roomId;
    this.emit("SETUP", payload);
  }

  /**
   * The next event of that name not read yet (events of each name are read in arrival order).
   */
  async next<T = Record<string, unknown>>(event: string, timeoutMs = 3000): Promise<T> {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const from = this.cursor.get(event) ?? 0;
      for (let i = from; i < this.received.length; i++) {
        const item = this.received[i] as Received;
        if (item.event === event) {
          this.cursor.set(event, i + 1);
          return item.payload as T;
        }
      }
      const left = deadline - Date.now();
      if (left <= 0) {
        const seen = this.received.map((r) => r.event).join(", ");
        throw new Error(`${this.label}: no ${event} within ${timeoutMs} ms (seen: ${seen})`);
      }
      await new Promise<void>((resolve) => {
        const timer = setTimeout(resolve, left);
        this.waiters.push(() => {
          clearTimeout(timer);
          resolve();
        });
      });
    }
  }

  /** Events of that name not read yet, without waiting. */
  pending(event: string): unknown[] {
    const from = this.cursor.get(event) ?? 0;
    return this.received.slice(from).filter((r) => r.event === event).map((r) => r.payload);
  }

  /** Skips every event of that name received so far. */
  skip(event: string): void {
    this.cursor.set(event, this.received.length);
  }

  /** Index of the last received event of that name, -1 if none. */
  lastIndex(event: string): number {
    for (let i = this.received.length - 1; i >= 0; i--) if ((this.received[i] as Received).event === event) return i;
    return -1;
  }

  /**
   * Resolves once the server has handled everything this client sent before, and everything the
   * server sent this client until then has arrived: one round trip on the same connection, where
   * events keep their order. What has not arrived by then was not sent.
   */
  async settled(): Promise<void> {
    await this.socket.timeout(5000).emitWithAck(BARRIER);
  }

  close(): void {
    this.socket.close();
  }
}

/** Waits until the server has logged an event that matches. */
export async function logged(srv: Running, event: string, fields: Record<string, unknown> = {}, timeoutMs = 5000): Promise<void> {
  const deadline = Date.now() + timeoutMs;
  const matches = (l: Record<string, unknown>): boolean =>
    l.event === event && Object.entries(fields).every(([k, v]) => l[k] === v);
  while (!srv.logs.some(matches)) {
    if (Date.now() > deadline) throw new Error(`no log ${event} ${JSON.stringify(fields)} within ${timeoutMs} ms`);
    await sleep(10);
  }
}

export const sleep = (ms: number): Promise<void> => new Promise((resolve) => setTimeout(resolve, ms));
