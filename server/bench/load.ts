// Load bench, loopback only, stops by itself (a few minutes).
//
// Runs the game server in child processes and several client processes that keep N public
// players playing game after game (a short "think" before each hand, a new run after a
// knockout). For each N it measures the time from the later of a game's two last hands to each
// player's RESULTS (p50/p99), the message rate, the server's memory per player and the client
// processes' CPU. It does so for one process without Redis, then for clusters of 1, 2 and 4 nodes
// on a Redis it starts itself (players spread evenly over the nodes), each node pinned to cores
// of its own (BENCH_NODE_CORES each, 1 unless told), Redis and the client processes to others,
// when the machine has enough; a setup stops at the first stage whose p99 is over 50 ms. Then it sends the single process's message rate through a bare Socket.IO echo server
// and measures its round trip, for comparison.
//
//   npm run bench                      stages 500, 1000, 2000, 3000, 4000, 6000 players
//   BENCH_STAGES=100,300 npm run bench other stages
//   BENCH_SETUPS=memory,1,2,4          which setups (memory = no Redis; a number = cluster nodes)
//   BENCH_MEASURE_MS=6000              measuring window of each stage
//   BENCH_THINK_MS=1000                a player's think time before a hand: uniform in [0, this)
//   BENCH_NODE_CORES=1                 cores of each server process
//   BENCH_PROF=/tmp/prof               CPU profiles of the server processes into that folder
//   BENCH_NODE_FLAGS="--flag ..."      Node.js flags of the server processes

import { execFileSync, fork, spawn, type ChildProcess } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createServer } from "node:http";
import { connect as connectTcp, type AddressInfo } from "node:net";
import { cpus, tmpdir } from "node:os";
import { join } from "node:path";
import { performance } from "node:perf_hooks";
import { createInterface } from "node:readline";
import { Server } from "socket.io";
import { io as connect, type Socket } from "socket.io-client";

const now = (): number => performance.timeOrigin + performance.now();
const sleep = (ms: number): Promise<void> => new Promise((resolve) => setTimeout(resolve, ms));

interface Window {
  from: number;
  to: number;
}

interface GameReport {
  kind: "game";
  /** [round key, time the hands were sent, time RESULTS arrived] */
  samples: [string, number, number][];
  sent: number;
  received: number;
  connectFailures: number;
  /** CPU time this client process used in the window, in ms. */
  cpuMs: number;
}

interface EchoReport {
  kind: "echo";
  latencies: number[];
  sent: number;
  received: number;
  connectFailures: number;
}

type ToWorker = { cmd: "measure"; window: Window };
type FromWorker = { msg: "connected" } | { msg: "report"; report: GameReport | EchoReport };

// --- client processes ------------------------------------------------------------------------

async function connectAll(urls: string, count: number): Promise<{ sockets: Socket[]; failures: number }> {
  const targets = urls.split(",");
  const sockets: Socket[] = [];
  let failures = 0;
  const batch = 50;
  for (let i = 0; i < count; i += batch) {
    const group = Array.from({ length: Math.min(batch, count - i) }, (_, k) =>
      connect(targets[(i + k) % targets.length] as string, { path: "/socket.io/", transports: ["websocket"], reconnection: false, forceNew: true }),
    );
    const results = await Promise.all(
      group.map(
        (s) =>
          new Promise<boolean>((resolve) => {
            s.once("connect", () => resolve(true));
            s.once("connect_error", () => resolve(false));
          }),
      ),
    );
    results.forEach((ok, k) => (ok ? sockets.push(group[k] as Socket) : (failures += 1, group[k]?.close())));
  }
  return { sockets, failures };
}

async function gameWorker(url: string, count: number): Promise<void> {
  const thinkMs = Number(process.env.BENCH_THINK_MS ?? 1000);
  let window: Window | undefined;
  const inWindow = (t: number): boolean => window !== undefined && t >= window.from && t <= window.to;
  const samples: [string, number, number][] = [];
  let sent = 0;
  let received = 0;
  const { sockets, failures } = await connectAll(url, count);
  sockets.forEach((socket, index) => {
    let room = "";
    let turns = 1;
    let round = 0;
    let sentAt = 0;
    const setup = (): void => {
      socket.emit("SETUP", { name: `bench${index}`, character: "boylee", connectionType: "PUBLIC" });
    };
    const play = (): void => {
      const playing = room;
      setTimeout(() => {
        if (room !== playing) return;
        for (let t = 0; t < turns; t++) socket.emit(room, { attack: Math.floor(Math.random() * 3) });
        sentAt = now();
        if (inWindow(sentAt)) sent += turns;
      }, Math.random() * thinkMs);
    };
    socket.onAny((event: string, payload: Record<string, unknown>) => {
      const at = now();
      if (inWindow(at)) received += 1;
      if (event === "OPEN") {
        room = payload.room as string;
        turns = payload.turns as number;
        round = 0;
        play();
      } else if (event === "RESULTS") {
        // Kept from before the window too: a round's clock starts at the later of its two hands.
        if (sentAt > 0 && window !== undefined) samples.push([`${room}#${round}`, sentAt, at]);
        sentAt = 0;
        if (payload.winner === null) {
          round += 1;
          play();
        }
      } else if (event === "ENDSESSION") {
        room = "";
        setup();
        if (inWindow(at)) sent += 1;
      }
    });
    setup();
  });
  process.send?.({ msg: "connected" } satisfies FromWorker);
  process.on("message", (message: ToWorker) => void (async () => {
    if (message.cmd !== "measure") return;
    window = message.window;
    await sleep(Math.max(0, window.from - now()));
    const cpuFrom = process.cpuUsage();
    await sleep(Math.max(0, window.to - now()));
    const cpu = process.cpuUsage(cpuFrom);
    const cpuMs = (cpu.user + cpu.system) / 1000;
    await sleep(1000);
    const report: GameReport = { kind: "game", samples, sent, received, connectFailures: failures, cpuMs };
    process.send?.({ msg: "report", report } satisfies FromWorker, () => {
      for (const s of sockets) s.close();
      process.exit(0);
    });
  })());
}

async function echoWorker(url: string, count: number, perClientPerSec: number): Promise<void> {
  let window: Window | undefined;
  const inWindow = (t: number): boolean => window !== undefined && t >= window.from && t <= window.to;
  const latencies: number[] = [];
  let sent = 0;
  let received = 0;
  const { sockets, failures } = await connectAll(url, count);
  for (const socket of sockets) {
    socket.on("echo", (payload: { t: number }) => {
      const at = now();
      if (inWindow(at)) received += 1;
      if (inWindow(payload.t)) latencies.push(at - payload.t);
    });
  }
  process.send?.({ msg: "connected" } satisfies FromWorker);
  process.on("message", (message: ToWorker) => void (async () => {
    if (message.cmd !== "measure") return;
    window = message.window;
    const interval = 1000 / perClientPerSec;
    const timers = sockets.map((socket) => {
      // Spread the clients over the interval, as the game's players are.
      const start = setTimeout(() => {
        const send = (): void => {
          const t = now();
          if (inWindow(t)) sent += 1;
          socket.emit("echo", { attack: 1, t });
        };
        send();
        timers.push(setInterval(send, interval));
      }, Math.random() * interval);
      return start;
    });
    await sleep(Math.max(0, window.to - now()) + 1000);
    for (const t of timers) clearTimeout(t);
    const report: EchoReport = { kind: "echo", latencies, sent, received, connectFailures: failures };
    process.send?.({ msg: "report", report } satisfies FromWorker, () => {
      for (const s of sockets) s.close();
      process.exit(0);
    });
  })());
}

function echoServer(): void {
  const http = createServer((_req, res) => {
    res.writeHead(404);
    res.end();
  });
  const io = new Server(http, { path: "/socket.io/", transports: ["polling", "websocket"], maxHttpBufferSize: 4096, serveClient: false });
  io.on("connection", (socket) => socket.on("echo", (payload: unknown) => socket.emit("echo", payload)));
  http.listen(0, "127.0.0.1", () => {
    process.stdout.write(JSON.stringify({ event: "server.listening", port: (http.address() as AddressInfo).port }) + "\n");
  });
  process.on("SIGTERM", () => void io.close(() => process.exit(0)));
}

// --- the conductor ---------------------------------------------------------------------------

function startChild(args: string[], env: NodeJS.ProcessEnv, command = process.execPath): Promise<{ child: ChildProcess; port: number }> {
  const child = spawn(command, args, { env: { ...process.env, ...env }, stdio: ["ignore", "pipe", "inherit"] });
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      child.kill("SIGKILL");
      reject(new Error("server did not start"));
    }, 10_000);
    createInterface({ input: child.stdout as NodeJS.ReadableStream }).on("line", (line) => {
      try {
        const record = JSON.parse(line) as { event?: string; port?: number };
        if (record.event === "server.listening" && typeof record.port === "number") {
          clearTimeout(timer);
          resolve({ child, port: record.port });
        }
      } catch {
        // not a log line
      }
    });
    child.once("exit", () => reject(new Error("server exited")));
  });
}

/** The cores the client processes run on: those after the servers', when the machine has them. */
let clientCores: string | undefined;

async function runWorkers<T extends GameReport | EchoReport>(args: string[], workers: number, window: Window): Promise<T[]> {
  const children = Array.from({ length: workers }, (_, i) => fork(__filename, [...args, String(i)], { stdio: ["ignore", "inherit", "inherit", "ipc"] }));
  if (clientCores) {
    for (const child of children) {
      try {
        execFileSync("taskset", ["-a", "-p", "-c", clientCores, String(child.pid)], { stdio: "ignore" });
      } catch {
        // left unpinned
      }
    }
  }
  const connected = children.map(
    (child) => new Promise<void>((resolve, reject) => {
      child.on("message", (m: FromWorker) => m.msg === "connected" && resolve());
      child.once("exit", (code) => reject(new Error(`worker exited with ${code}`)));
    }),
  );
  const reports = children.map(
    (child) => new Promise<T>((resolve) => child.on("message", (m: FromWorker) => m.msg === "report" && resolve(m.report as T))),
  );
  await Promise.all(connected);
  // Given as (warm-up, length); made absolute, in place, once every client has connected.
  const warmupMs = window.from;
  const measureMs = window.to;
  window.from = now() + warmupMs;
  window.to = window.from + measureMs;
  for (const child of children) child.send({ cmd: "measure", window } satisfies ToWorker);
  const timeout = new Promise<never>((_, reject) =>
    setTimeout(() => {
      for (const child of children) child.kill("SIGKILL");
      reject(new Error("workers did not report"));
    }, warmupMs + measureMs + 20_000).unref(),
  );
  return Promise.race([Promise.all(reports), timeout]);
}

function percentile(sorted: number[], p: number): number {
  if (sorted.length === 0) return NaN;
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))] as number;
}

function gameLatencies(reports: GameReport[], window: Window): number[] {
  // The later of the two players' hands starts the clock for both RESULTS of that round.
  const rounds = new Map<string, { lastHand: number; hands: number; recv: number[] }>();
  for (const r of reports) {
    for (const [key, sentAt, recvAt] of r.samples) {
      const round = rounds.get(key) ?? { lastHand: 0, hands: 0, recv: [] };
      round.lastHand = Math.max(round.lastHand, sentAt);
      round.hands += 1;
      round.recv.push(recvAt);
      rounds.set(key, round);
    }
  }
  const latencies: number[] = [];
  for (const round of rounds.values()) {
    if (round.hands !== 2 || round.lastHand < window.from || round.lastHand > window.to) continue;
    for (const recvAt of round.recv) latencies.push(Math.max(0, recvAt - round.lastHand));
  }
  return latencies.sort((a, b) => a - b);
}

const ms = (v: number): string => (Number.isNaN(v) ? "-" : v.toFixed(2));

const SERVER_ENV: NodeJS.ProcessEnv = {
  HOST: "127.0.0.1",
  PORT: "0",
  JANKEN_LOG_LEVEL: "info",
  JANKEN_CPU_WAIT_MS: "3600000",
  // Every simulated player comes from this one address.
  JANKEN_MAX_CONNECTIONS_PER_ADDRESS: "1000000",
  JANKEN_ADDRESS_RATE_PER_SEC: "1000000",
  JANKEN_ADDRESS_RATE_BURST: "1000000",
  JANKEN_ROOMS_PER_ADDRESS_BURST: "1000000",
  // The one process keeps its game service in a SQLite file of its own.
  JANKEN_DATA_DIR: mkdtempSync(join(tmpdir(), "janken-bench-data-")),
};

interface Row {
  setup: string;
  players: number;
  games: number;
  p50: number;
  p99: number;
  msgPerSec: number;
  failures: number;
  /** Resident memory of the server processes per player, in KiB. */
  kibPerPlayer: number;
  /** CPU of all the client processes together, in cores. */
  clientCores: number;
  /** CPU of the busiest server process, and of Redis, in cores. */
  nodeCores: number;
  redisCores: number;
  /** Redis memory per player, in KiB. */
  redisKibPerPlayer: number;
}

/** CPU time a process has used so far, in ms (Linux). */
function cpuMsOf(pid: number | undefined): number {
  if (pid === undefined) return 0;
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    return ((Number(fields[11]) + Number(fields[12])) * 1000) / 100; // utime + stime, in ticks of 10 ms
  } catch {
    return 0;
  }
}

/** Redis's used memory, in KiB. */
async function redisKib(port: number): Promise<number> {
  return new Promise((resolve) => {
    const socket = connectTcp(port, "127.0.0.1");
    let text = "";
    socket.on("data", (chunk) => {
      text += chunk.toString();
      const match = /used_memory:(\d+)/.exec(text);
      if (match) {
        socket.destroy();
        resolve(Number(match[1]) / 1024);
      }
    });
    socket.on("error", () => resolve(0));
    socket.write("INFO memory\r\n");
  });
}

/** `taskset` prefix that pins a process to cores [from, from + count), when the machine has them. */
function pinned(from: number, count: number, args: string[]): string[] {
  if (from + count > cpus().length) return args;
  try {
    execFileSync("taskset", ["-V"], { stdio: "ignore" });
  } catch {
    return args;
  }
  return ["taskset", "-c", `${from}-${from + count - 1}`, ...args];
}

function spawnPinned(argv: string[], env: NodeJS.ProcessEnv): Promise<{ child: ChildProcess; port: number }> {
  const [cmd, ...args] = argv as [string, ...string[]];
  return startChild(args, env, cmd);
}

async function rssKib(ports: number[]): Promise<number> {
  let total = 0;
  for (const port of ports) {
    const health = (await (await fetch(`http://127.0.0.1:${port}/health`)).json()) as { rssBytes?: number };
    total += (health.rssBytes ?? 0) / 1024;
  }
  return total;
}

/** One setup: the server processes, then the stages until the p99 passes 50 ms. */
async function runSetup(setup: string, stages: number[], workers: number, measureMs: number, warmupMs: number): Promise<Row[]> {
  const nodes = setup === "memory" ? 1 : Number(setup);
  const children: ChildProcess[] = [];
  let redisDir: string | undefined;
  const rows: Row[] = [];
  try {
    const env: NodeJS.ProcessEnv = { ...SERVER_ENV };
    const nodeCores = Math.max(1, Number(process.env.BENCH_NODE_CORES ?? 1));
    // Servers on cores [0, 4 nodes), Redis on the next two, the clients on the rest.
    const redisCore = 4 * nodeCores;
    clientCores = redisCore + 3 < cpus().length ? `${redisCore + 2}-${cpus().length - 1}` : undefined;
    let redisPort = 0;
    let redisPid: number | undefined;
    if (setup !== "memory") {
      redisDir = mkdtempSync(join(tmpdir(), "janken-bench-redis-"));
      redisPort = await new Promise<number>((resolve) => {
        const probe = createServer().listen(0, "127.0.0.1", () => {
          const port = (probe.address() as AddressInfo).port;
          probe.close(() => resolve(port));
        });
      });
      const argv = pinned(redisCore, 2, ["redis-server", "--port", String(redisPort), "--bind", "127.0.0.1", "--dir", redisDir, "--save", "", "--appendonly", "no"]);
      const server = spawn(argv[0] as string, argv.slice(1), { stdio: "ignore" });
      children.push(server);
      redisPid = server.pid;
      for (let i = 0; i < 200; i++) {
        const up = await new Promise<boolean>((resolve) => {
          const probe = connectTcp(redisPort, "127.0.0.1");
          probe.once("connect", () => (probe.destroy(), resolve(true)));
          probe.once("error", () => resolve(false));
        });
        if (up) break;
        await sleep(25);
      }
      env.REDIS_URL = `redis://127.0.0.1:${redisPort}`;
    }
    const ports: number[] = [];
    for (let i = 0; i < nodes; i++) {
      const profile = process.env.BENCH_PROF ? [`--cpu-prof`, `--cpu-prof-dir=${process.env.BENCH_PROF}`] : [];
      profile.push(...(process.env.BENCH_NODE_FLAGS ?? "").split(" ").filter((f) => f.length > 0));
      const started = await spawnPinned(pinned(nodeCores * i, nodeCores, [process.execPath, ...profile, join(__dirname, "..", "src", "main.js")]), env);
      children.push(started.child);
      started.child.stdout?.resume();
      ports.push(started.port);
    }
    await sleep(500);
    const idleKib = await rssKib(ports);
    const idleRedisKib = redisPid ? await redisKib(redisPort) : 0;
    const urls = ports.map((p) => `http://127.0.0.1:${p}`).join(",");
    for (const players of stages) {
      const per = Math.ceil(players / workers);
      const window: Window = { from: warmupMs, to: measureMs };
      let stageKib = idleKib;
      let stageRedisKib = idleRedisKib;
      const serverPids = children.map((c) => c.pid).filter((pid) => pid !== redisPid);
      let serverCpuMs: number[] = [];
      let redisCpuMs = 0;
      const sampling = (async () => {
        // Half-way through the measuring window, with every player connected and playing.
        while (window.from < 1e12) await sleep(100);
        await sleep(Math.max(0, window.from - now()));
        const serverFrom = serverPids.map(cpuMsOf);
        const redisFrom = cpuMsOf(redisPid);
        await sleep(Math.max(0, window.from + measureMs / 2 - now()));
        stageKib = await rssKib(ports).catch(() => idleKib);
        if (redisPid) stageRedisKib = await redisKib(redisPort);
        await sleep(Math.max(0, window.to - now()));
        serverCpuMs = serverPids.map((pid, i) => cpuMsOf(pid) - (serverFrom[i] ?? 0));
        redisCpuMs = cpuMsOf(redisPid) - redisFrom;
      })();
      const reports = await runWorkers<GameReport>(["worker-game", urls, String(per)], workers, window);
      await sampling;
      const latencies = gameLatencies(reports, window);
      const messages = reports.reduce((n, r) => n + r.sent + r.received, 0);
      const failures = reports.reduce((n, r) => n + r.connectFailures, 0);
      const cpuMs = reports.reduce((n, r) => n + r.cpuMs, 0);
      const row: Row = {
        setup,
        players: per * workers,
        games: latencies.length / 2,
        p50: percentile(latencies, 50),
        p99: percentile(latencies, 99),
        msgPerSec: Math.round(messages / (measureMs / 1000)),
        failures,
        kibPerPlayer: Math.round(((stageKib - idleKib) / (per * workers)) * 10) / 10,
        clientCores: Math.round((cpuMs / measureMs) * 100) / 100,
        nodeCores: Math.round((Math.max(0, ...serverCpuMs) / measureMs) * 100) / 100,
        redisCores: Math.round((redisCpuMs / measureMs) * 100) / 100,
        redisKibPerPlayer: Math.round(((stageRedisKib - idleRedisKib) / (per * workers)) * 10) / 10,
      };
      rows.push(row);
      console.log(
        `  ${setup === "memory" ? "one process " : `${nodes} node${nodes > 1 ? "s" : " "}     `}${String(row.players).padStart(5)} players  ${String(row.games).padStart(6)} rounds  ` +
          `last hand -> RESULTS p50 ${ms(row.p50)} ms  p99 ${ms(row.p99)} ms  ${row.msgPerSec} msg/s  ${row.kibPerPlayer} KiB/player  ` +
          (redisPid ? `redis ${row.redisKibPerPlayer} KiB/player ${row.redisCores} cores  ` : "") +
          `busiest server ${row.nodeCores} cores  clients ${row.clientCores} cores  connect failures ${failures}`,
      );
      await sleep(1500);
      if (failures > 0 || !(row.p99 < 50)) break;
    }
    return rows;
  } finally {
    for (const child of children.reverse()) child.kill("SIGTERM");
    await sleep(300);
    if (redisDir) rmSync(redisDir, { recursive: true, force: true });
  }
}

async function conductor(): Promise<void> {
  const stages = (process.env.BENCH_STAGES ?? "500,1000,2000,3000,4000,6000").split(",").map((s) => Number(s.trim())).filter((n) => n > 0);
  const setups = (process.env.BENCH_SETUPS ?? "memory,1,2,4").split(",").map((s) => s.trim()).filter((s) => s === "memory" || Number(s) > 0);
  const measureMs = Number(process.env.BENCH_MEASURE_MS ?? 6000);
  const warmupMs = 2500;
  const workers = Math.max(2, Math.min(6, Math.floor(cpus().length / 2)));
  const started = now();
  console.log(`load bench: ${workers} client processes, setups ${setups.join(", ")}, stages ${stages.join(", ")} players, ${measureMs} ms measured per stage`);

  const rows: Row[] = [];
  for (const setup of setups) rows.push(...(await runSetup(setup, stages, workers, measureMs, warmupMs)));
  const held = (setup: string): number => Math.max(0, ...rows.filter((r) => r.setup === setup && r.failures === 0 && r.p99 < 50).map((r) => r.players));
  const heldBy = Object.fromEntries(setups.map((s) => [s, held(s)]));
  if (heldBy["1"] && heldBy["4"]) console.log(`  players held at p99 < 50 ms: 4 nodes / 1 node = ${(heldBy["4"] / heldBy["1"]).toFixed(2)}`);

  const top = rows.filter((r) => r.setup === (setups[0] ?? "memory")).pop();
  if (!top) return;
  const echo = await startChild([__filename, "echo-server"], {});
  let echoRow: { p50: number; p99: number; msgPerSec: number } | undefined;
  try {
    // Each echo is one message in and one out, as many as the game server carried.
    const perClientPerSec = top.msgPerSec / 2 / top.players;
    const per = Math.ceil(top.players / workers);
    const reports = await runWorkers<EchoReport>(
      ["worker-echo", `http://127.0.0.1:${echo.port}`, String(per), String(perClientPerSec)],
      workers, { from: warmupMs, to: measureMs },
    );
    const latencies = reports.flatMap((r) => r.latencies).sort((a, b) => a - b);
    const messages = reports.reduce((n, r) => n + r.sent + r.received, 0);
    echoRow = { p50: percentile(latencies, 50), p99: percentile(latencies, 99), msgPerSec: Math.round(messages / (measureMs / 1000)) };
    console.log(`  bare echo    ${String(per * workers).padStart(5)} clients  round trip p50 ${ms(echoRow.p50)} ms  p99 ${ms(echoRow.p99)} ms  ${echoRow.msgPerSec} msg/s`);
  } finally {
    echo.child.kill("SIGTERM");
  }
  console.log(JSON.stringify({ bench: "load", stages: rows, heldAtP99Under50ms: heldBy, echo: echoRow, seconds: Math.round((now() - started) / 1000) }));
}

const [mode, ...rest] = process.argv.slice(2);
if (mode === "worker-game") void gameWorker(rest[0] as string, Number(rest[1]));
else if (mode === "worker-echo") void echoWorker(rest[0] as string, Number(rest[1]), Number(rest[2]));
else if (mode === "echo-server") echoServer();
else
  conductor().then(
    () => process.exit(0),
    (error: unknown) => {
      console.error(error);
      process.exit(1);
    },
  );
