// Real parts for cluster tests: Debian's redis-server on a free loopback port with its own data
// folder, and game server nodes as child processes. Everything is stopped by `stop()`, and the
// processes die with the test process.

import { spawn, type ChildProcess } from "node:child_process";
import { once } from "node:events";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { connect, createServer, type AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";

export const MAIN = join(__dirname, "..", "src", "main.js");
export const CLUSTER_MAIN = join(__dirname, "..", "src", "cluster_main.js");

export async function freePort(): Promise<number> {
  const server = createServer();
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const port = (server.address() as AddressInfo).port;
  await new Promise<void>((resolve) => server.close(() => resolve()));
  return port;
}

export class RedisProcess {
  private child: ChildProcess | undefined;

  private constructor(readonly port: number, readonly dir: string, private readonly args: string[]) {}

  /** `args`: more redis-server options (`--replicaof`, ...). */
  static async start(args: string[] = []): Promise<RedisProcess> {
    const redis = await RedisProcess.reserve(args);
    await redis.run();
    return redis;
  }

  /** A free port and a data folder, with nothing listening there until `run()`. */
  static async reserve(args: string[] = []): Promise<RedisProcess> {
    return new RedisProcess(await freePort(), mkdtempSync(join(tmpdir(), "janken-redis-")), args);
  }

  /** The process, while it runs (for SIGSTOP, SIGKILL). */
  get process(): ChildProcess | undefined {
    return this.child;
  }

  get url(): string {
    return `redis://127.0.0.1:${this.port}`;
  }

  /** Starts (again) on the same port and data folder: what was written before is read back. */
  async run(): Promise<void> {
    const child = spawn("redis-server", [
      "--port", String(this.port), "--bind", "127.0.0.1", "--dir", this.dir,
      "--appendonly", "yes", "--appendfsync", "always", "--save", "", "--daemonize", "no", "--loglevel", "warning",
      ...this.args,
    ], { stdio: ["ignore", "pipe", "inherit"] });
    this.child = child;
    // Ready once it accepts a connection.
    for (let i = 0; i < 200; i++) {
      if (child.exitCode !== null) throw new Error(`redis-server exited with ${child.exitCode}`);
      if (await accepts(this.port)) return;
      await new Promise((resolve) => setTimeout(resolve, 25));
    }
    throw new Error("redis-server did not start");
  }

  async stop(): Promise<void> {
    const child = this.child;
    this.child = undefined;
    if (!child) return;
    const done = exited(child);
    child.kill("SIGTERM");
    await done;
  }

  async remove(): Promise<void> {
    await this.stop();
    rmSync(this.dir, { recursive: true, force: true });
  }
}

/** Debian's redis-sentinel watching one master (quorum 1, down after `downAfterMs`), on a free port. */
export class SentinelProcess {
  private constructor(readonly port: number, private readonly dir: string, private readonly child: ChildProcess) {}

  static async start(master: string, masterPort: number, downAfterMs = 1000): Promise<SentinelProcess> {
    const port = await freePort();
    const dir = mkdtempSync(join(tmpdir(), "janken-sentinel-"));
    const conf = join(dir, "sentinel.conf");
    writeFileSync(conf, [
      `port ${port}`, "bind 127.0.0.1", `dir ${dir}`, "daemonize no", "loglevel warning",
      `sentinel monitor ${master} 127.0.0.1 ${masterPort} 1`,
      `sentinel down-after-milliseconds ${master} ${downAfterMs}`,
      `sentinel failover-timeout ${master} 3000`,
      `sentinel parallel-syncs ${master} 1`,
      "",
    ].join("\n"));
    const child = spawn("redis-sentinel", [conf], { stdio: ["ignore", "pipe", "inherit"] });
    for (let i = 0; i < 200; i++) {
      if (child.exitCode !== null) throw new Error(`redis-sentinel exited with ${child.exitCode}`);
      if (await accepts(port)) return new SentinelProcess(port, dir, child);
      await new Promise((resolve) => setTimeout(resolve, 25));
    }
    child.kill("SIGKILL");
    throw new Error("redis-sentinel did not start");
  }

  async remove(): Promise<void> {
    const done = exited(this.child);
    this.child.kill("SIGTERM");
    await done;
    rmSync(this.dir, { recursive: true, force: true });
  }
}

function accepts(port: number): Promise<boolean> {
  return new Promise((resolve) => {
    const socket = connect(port, "127.0.0.1");
    socket.once("connect", () => {
      socket.destroy();
      resolve(true);
    });
    socket.once("error", () => resolve(false));
  });
}

export interface NodeProcess {
  child: ChildProcess;
  port: number;
  url: string;
  logs: Record<string, unknown>[];
}

/**
 * A game server node (or the sticky cluster's primary); resolves once it listens. `openFiles`
 * lowers its limit of open file descriptors.
 */
export async function startNode(env: Record<string, string>, script = MAIN, openFiles?: number): Promise<NodeProcess> {
  const [command, args] = openFiles === undefined
    ? [process.execPath, [script]]
    : ["sh", ["-c", `ulimit -n ${openFiles} && exec "$0" "$1"`, process.execPath, script]];
  const child = spawn(command, args, {
    env: {
      ...process.env,
      HOST: "127.0.0.1", PORT: "0", JANKEN_LOG_LEVEL: "info", JANKEN_PAIR_DELAY_MS: "10", JANKEN_TRIPLE_CHANCE: "0",
      JANKEN_CPU_WAIT_MS: "60000", JANKEN_PLAYERS_BROADCAST_MS: "0", JANKEN_EMPTY_ROOM_TTL_MS: "0",
      // Every test client comes from 127.0.0.1.
      JANKEN_MAX_CONNECTIONS_PER_ADDRESS: "10000", JANKEN_ROOMS_PER_ADDRESS_BURST: "10000", JANKEN_MAX_HANDSHAKES_PER_ADDRESS: "10000",
      JANKEN_MAX_SOCKETS_PER_ADDRESS: "100000",
      JANKEN_JOINS_PER_ADDRESS_BURST: "100000",
      // A node without Redis keeps its game service in a SQLite file: one of its own.
      JANKEN_DATA_DIR: mkdtempSync(join(tmpdir(), "janken-data-")),
      ...env,
    },
    stdio: ["ignore", "pipe", "pipe"],
  });
  const logs: Record<string, unknown>[] = [];
  let started = (): void => undefined;
  const port = await new Promise<number>((resolve, reject) => {
    const lines = (stream: NodeJS.ReadableStream): void => {
      createInterface({ input: stream }).on("line", (line) => {
        let record: Record<string, unknown>;
        try {
          record = JSON.parse(line) as Record<string, unknown>;
        } catch {
          return;
        }
        logs.push(record);
        if (record.event === "server.listening") resolve(record.port as number);
      });
    };
    lines(child.stdout as NodeJS.ReadableStream);
    lines(child.stderr as NodeJS.ReadableStream);
    child.once("exit", (code) => reject(new Error(`node exited with ${code}`)));
    // Only a node that never starts listening is killed: one that does lives as long as it is let.
    const timer = setTimeout(() => {
      child.kill("SIGKILL");
      reject(new Error("node did not start listening"));
    }, 20_000);
    timer.unref();
    started = (): void => clearTimeout(timer);
  });
  started();
  return { child, port, url: `http://127.0.0.1:${port}`, logs };
}

/** Resolves when the process has exited, at once if it already has. */
export async function exited(child: ChildProcess): Promise<number | null> {
  if (child.exitCode !== null || child.signalCode !== null) return child.exitCode;
  const [code] = (await once(child, "exit")) as [number | null];
  return code;
}

export async function stopNode(node: NodeProcess, signal: NodeJS.Signals = "SIGTERM"): Promise<void> {
  const done = exited(node.child);
  node.child.kill(signal);
  await done;
}

/** Waits for a log line of that event, among the lines from index `from` on. */
export async function untilLogged(node: NodeProcess, event: string, from = 0, timeoutMs = 10_000): Promise<Record<string, unknown>> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const found = node.logs.slice(from).find((l) => l.event === event);
    if (found) return found;
    if (Date.now() > deadline) throw new Error(`no ${event} within ${timeoutMs} ms`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}
