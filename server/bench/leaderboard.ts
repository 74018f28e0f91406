// Leaderboard bench, loopback only, stops by itself (about a minute per setup).
//
// Seeds BENCH_LB_PLAYERS accounts (10 000 unless told), each with a finished climb, then for
// BENCH_LB_MEASURE_MS keeps up, open loop (each request timed from when it was due, so a slow
// answer delays nothing after it), the writes of that many players each finishing a climb every
// BENCH_LB_CLIMB_S seconds (open + finish), and BENCH_LB_READS_PER_S reads each of the top 100
// and of around-me (limit 11) on random boards and periods. Reports p50/p99 of every kind, on
// one process (SQLite in a fresh data folder) and on a cluster of two nodes sharing a Redis it
// starts itself (AOF on, fsync always, as the README asks of a deployment).
//
//   npm run bench                        both setups, after the socket bench
//   BENCH_LB_SETUPS=sqlite,cluster       which setups
//   BENCH_LB_PLAYERS=10000 BENCH_LB_CLIMB_S=60 BENCH_LB_READS_PER_S=100 BENCH_LB_MEASURE_MS=20000

import { spawn, type ChildProcess } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { Agent, request } from "node:http";
import { createServer, type AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { performance } from "node:perf_hooks";
import { createInterface } from "node:readline";

const MAIN = join(__dirname, "..", "src", "main.js");
const BOARDS = [
  "leaderboard_floor_master", "leaderboard_intraterrestrial", "leaderboard_score_breaker", "leaderboard_combo_master",
];
const agent = new Agent({ keepAlive: true, maxSockets: 256 });

const players = Number(process.env.BENCH_LB_PLAYERS ?? 10_000);
const climbSeconds = Number(process.env.BENCH_LB_CLIMB_S ?? 60);
const readsPerSecond = Number(process.env.BENCH_LB_READS_PER_S ?? 100);
const measureMs = Number(process.env.BENCH_LB_MEASURE_MS ?? 20_000);
const setups = (process.env.BENCH_LB_SETUPS ?? "sqlite,cluster").split(",").map((s) => s.trim()).filter((s) => s !== "");

interface Answer {
  status: number;
  body: Record<string, unknown>;
}

function send(port: number, method: string, path: string, token?: string, body?: unknown): Promise<Answer> {
  return new Promise((resolve, reject) => {
    const text = body === undefined ? undefined : JSON.stringify(body);
    const headers: Record<string, string> = {};
    if (token) headers.authorization = `Bearer ${token}`;
    if (text) {
      headers["content-type"] = "application/json";
      headers["content-length"] = String(Buffer.byteLength(text));
    }
    const req = request({ host: "127.0.0.1", port, method, path, headers, agent, timeout: 30_000 }, (res) => {
      const chunks: Buffer[] = [];
      res.on("data", (c: Buffer) => chunks.push(c));
      res.on("end", () => resolve({ status: res.statusCode ?? 0, body: JSON.parse(Buffer.concat(chunks).toString() || "{}") as Record<string, unknown> }));
    });
    req.on("timeout", () => req.destroy(new Error("timeout")));
    req.on("error", reject);
    req.end(text);
  });
}

async function expect(port: number, method: string, path: string, status: number, token?: string, body?: unknown): Promise<Answer> {
  const answer = await send(port, method, path, token, body);
  if (answer.status !== status) throw new Error(`${method} ${path}: ${answer.status} ${JSON.stringify(answer.body)}`);
  return answer;
}

function freePort(): Promise<number> {
  return new Promise((resolve) => {
    const server = createServer();
    server.listen(0, "127.0.0.1", () => {
      const port = (server.address() as AddressInfo).port;
      server.close(() => resolve(port));
    });
  });
}

function startNode(env: NodeJS.ProcessEnv): Promise<{ child: ChildProcess; port: number }> {
  const child = spawn(process.execPath, [MAIN], {
    env: {
      ...process.env, HOST: "127.0.0.1", PORT: "0", JANKEN_LOG_LEVEL: "warn",
      // Every simulated player comes from this one address.
      JANKEN_API_ADDRESS_BURST: "1000000000", JANKEN_API_ADDRESS_PER_MIN: "1000000000",
      JANKEN_API_ACCOUNTS_BURST: "1000000000", JANKEN_API_ACCOUNTS_PER_HOUR: "1000000000",
      ...env,
    },
    stdio: ["ignore", "pipe", "pipe"],
  });
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error("server did not start")), 20_000);
    const lines = (stream: NodeJS.ReadableStream) =>
      createInterface({ input: stream }).on("line", (line) => {
        try {
          const record = JSON.parse(line) as { event?: string; port?: number };
          if (record.event === "server.listening" && typeof record.port === "number") {
            clearTimeout(timer);
            resolve({ child, port: record.port });
          } else if ((record as { level?: string }).level === "warn" || (record as { level?: string }).level === "error") {
            process.stderr.write(line + "\n");
          }
        } catch {
          // not a log line
        }
      });
    lines(child.stdout as NodeJS.ReadableStream);
    lines(child.stderr as NodeJS.ReadableStream);
    child.once("exit", () => reject(new Error("server exited")));
  });
}

function percentile(sorted: number[], p: number): number {
  if (sorted.length === 0) return NaN;
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))]!;
}

/** Runs `count` jobs with at most `width` at once. */
async function pool<T>(count: number, width: number, job: (i: number) => Promise<T>): Promise<T[]> {
  const out = new Array<T>(count);
  let next = 0;
  await Promise.all(Array.from({ length: width }, async () => {
    while (next < count) {
      const i = next++;
      out[i] = await job(i);
    }
  }));
  return out;
}

async function runSetup(setup: string): Promise<void> {
  const children: ChildProcess[] = [];
  const dirs: string[] = [];
  let redis: ChildProcess | undefined;
  try {
    const ports: number[] = [];
    if (setup === "sqlite") {
      const dir = mkdtempSync(join(tmpdir(), "janken-lb-"));
      dirs.push(dir);
      const node = await startNode({ JANKEN_DATA_DIR: dir, JANKEN_LOG_LEVEL: "info" });
      children.push(node.child);
      ports.push(node.port);
    } else {
      const dir = mkdtempSync(join(tmpdir(), "janken-lb-redis-"));
      dirs.push(dir);
      const redisPort = await freePort();
      redis = spawn("redis-server", ["--port", String(redisPort), "--bind", "127.0.0.1", "--dir", dir, "--appendonly", "yes",
        "--appendfsync", "always", "--save", "", "--loglevel", "warning"], { stdio: "ignore" });
      await new Promise((resolve) => setTimeout(resolve, 300));
      for (let i = 0; i < 2; i++) {
        const node = await startNode({ REDIS_URL: `redis://127.0.0.1:${redisPort}`, JANKEN_LOG_LEVEL: "info" });
        children.push(node.child);
        ports.push(node.port);
      }
    }
    const portFor = (i: number) => ports[i % ports.length]!;

    // Seed: every player with an account and one finished climb.
    const seedStart = performance.now();
    const tokens = await pool(players, 64, async (i) => {
      const created = await expect(portFor(i), "POST", "/api/v1/players", 201, undefined, { name: `Player ${i}` });
      return created.body.token as string;
    });
    const climbs = await pool(players, 64, async (i) => (await expect(portFor(i), "POST", "/api/v1/climbs", 201, tokens[i])).body.climbId as string);
    await new Promise((resolve) => setTimeout(resolve, 5000)); // room for up to 10 levels a climb
    await pool(players, 64, async (i) => {
      const levels = 1 + (i % 10);
      await expect(portFor(i), "POST", `/api/v1/climbs/${climbs[i]}/finish`, 200, tokens[i], {
        floor: (i % 2 === 0 ? 1 : -1) * (i % levels === 4 ? 3 : i % levels), score: (i * 37) % (levels * 150), combo: i % (levels * 3), levels,
      });
    });
    const seedSeconds = (performance.now() - seedStart) / 1000;

    // Measure: open-loop schedules of writes and reads.
    const latencies: Record<string, number[]> = { finish: [], top100: [], aroundMe: [] };
    let errors = 0;
    const pending: Promise<void>[] = [];
    const start = performance.now();
    const schedule = (perSecond: number, kind: string, work: (i: number) => Promise<void>) => {
      const interval = 1000 / perSecond;
      let i = 0;
      const tick = (): void => {
        const now = performance.now();
        while (start + i * interval <= now && start + i * interval < start + measureMs) {
          const due = start + i * interval;
          const index = i++;
          pending.push(work(index).then(
            () => void latencies[kind]!.push(performance.now() - due),
            () => void (errors += 1),
          ));
        }
        if (start + i * interval < start + measureMs) setTimeout(tick, Math.max(0, Math.min(5, start + i * interval - performance.now())));
      };
      tick();
    };
    const finishesPerSecond = players / climbSeconds;
    schedule(finishesPerSecond, "finish", async (i) => {
      const p = (i * 7919) % players;
      const opened = await expect(portFor(i), "POST", "/api/v1/climbs", 201, tokens[p]);
      await expect(portFor(i), "POST", `/api/v1/climbs/${String(opened.body.climbId)}/finish`, 200, tokens[p], { floor: 1, score: (i * 13) % 150, combo: 1, levels: 1 });
    });
    schedule(readsPerSecond, "top100", async (i) => {
      const period = i % 2 === 0 ? "all" : "week";
      await expect(portFor(i), "GET", `/api/v1/leaderboards/${BOARDS[i % BOARDS.length]}?period=${period}&limit=100`, 200);
    });
    schedule(readsPerSecond, "aroundMe", async (i) => {
      const period = i % 2 === 0 ? "all" : "week";
      await expect(portFor(i), "GET", `/api/v1/leaderboards/${BOARDS[i % BOARDS.length]}?period=${period}&limit=11&around=me`, 200, tokens[(i * 104_729) % players]);
    });
    await new Promise((resolve) => setTimeout(resolve, measureMs + 50));
    await Promise.all(pending);

    const rows = Object.entries(latencies).map(([kind, values]) => {
      const sorted = values.sort((a, b) => a - b);
      return { kind, count: sorted.length, p50: percentile(sorted, 50).toFixed(1), p99: percentile(sorted, 99).toFixed(1) };
    });
    const label = setup === "sqlite" ? "one node, SQLite" : "cluster of 2 nodes, Redis";
    console.log(`\nleaderboard: ${label}: ${players} players seeded in ${seedSeconds.toFixed(1)} s; ` +
      `${finishesPerSecond.toFixed(0)} climbs finished/s (open + finish), ${readsPerSecond}/s each read, ${measureMs / 1000} s, ${errors} errors`);
    console.log("  kind        count    p50 ms   p99 ms");
    for (const row of rows) console.log(`  ${row.kind.padEnd(10)} ${String(row.count).padStart(6)} ${row.p50.padStart(9)} ${row.p99.padStart(8)}`);
  } finally {
    for (const child of children) child.kill("SIGTERM");
    await Promise.all(children.map((c) => new Promise((resolve) => (c.exitCode !== null ? resolve(null) : c.once("exit", resolve)))));
    if (redis) {
      redis.kill("SIGTERM");
      await new Promise((resolve) => redis!.once("exit", resolve));
    }
    for (const dir of dirs) rmSync(dir, { recursive: true, force: true });
  }
}

async function main(): Promise<void> {
  for (const setup of setups) await runSetup(setup);
  agent.destroy();
}

void main().catch((error: unknown) => {
  console.error(error);
  process.exit(1);
});
