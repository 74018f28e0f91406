// Load bench, loopback only, stops by itself (long: a few minutes per stage).
//
// Keeps N public players (bench/wire_client.ts) playing game after game (a short "think" before each hand, a new run after
// a knockout) against a server that is started afresh for every stage, so no stage carries the heap
// of the one before. Each stage holds its load for BENCH_HOLD_MS (3 minutes: long enough for the
// major collections a growing heap brings) after a warm-up, and reports over that whole window the
// time from the later of a round's two hands to each player's RESULTS (p50, p99, max), the message
// rate, the servers' resident memory at the start and at the end of the window (and its slope per
// player per minute), Redis's memory, the CPU of the busiest server process, of Redis and of the
// client processes, and the load average. A stage passes when p99 < 50 ms over the whole window
// with every player connected; stages climb until one fails, then finer stages halve the gap to
// BENCH_STEP players.
//
// The setups, in this order: "anchor", a bare Socket.IO server that sends the same events with the
// same payloads and no game logic (bench/anchor.ts), the denominator of the single process's ratio;
// "memory", the game server as one process; and clusters of 1, 2, 4 nodes on a Redis started for the
// stage (players spread evenly over the nodes). Every process is pinned: each server to
// BENCH_NODE_CORES cores of its own, Redis to the next, the client processes to the rest of
// BENCH_CORES; a setup that does not fit is skipped and says so.
//
//   npm run bench
//   BENCH_CORES=11-14                  cores the bench may use (default: all)
//   BENCH_SETUPS=anchor,memory,1,2,4   which setups
//   BENCH_STAGES=1000,2000,...,16000   the climbing stages (players)
//   BENCH_STEP=250                     finer stages near the bound, down to this gap
//   BENCH_HOLD_MS=180000               measuring window of each stage, after BENCH_WARMUP_MS=15000
//   BENCH_RUNS=1                       whole series; with more, the held players' min-max
//   BENCH_THINK_MS=1000                a player's think time before a hand: uniform in [0, this)
//   BENCH_NODE_CORES=1                 cores of each server process
//   BENCH_WORKERS                      client processes (default: one per client core, at least 2)
//   BENCH_SERVER=path/to/main.js       another build of the game server (to compare with)
//   BENCH_PROF=/tmp/prof               CPU profiles of the server processes into that folder
//   BENCH_NODE_FLAGS="--flag ..."      Node.js flags of the server processes

import { execFileSync, fork, spawn, type ChildProcess } from "node:child_process";
import { closeSync, mkdtempSync, openSync, readFileSync, rmSync } from "node:fs";
import { createServer } from "node:http";
import { connect as connectTcp, type AddressInfo } from "node:net";
import { cpus, loadavg, tmpdir } from "node:os";
import { join } from "node:path";
import { performance } from "node:perf_hooks";
import { WireSocket } from "./wire_client";

const now = (): number => performance.timeOrigin + performance.now();
const sleep = (ms: number): Promise<void> => new Promise((resolve) => setTimeout(resolve, ms));

interface Window {
  from: number;
  to: number;
}

/** [round key, time the player's hands were sent, time its RESULTS arrived] */
type Sample = [string, number, number];

interface GameReport {
  samples: Sample[];
  sent: number;
  received: number;
  connectFailures: number;
  /** Connections lost during the window. */
  drops: number;
  /** CPU time this client process used in the window, in ms. */
  cpuMs: number;
}

type ToWorker = { cmd: "measure"; window: Window };
type FromWorker = { msg: "connected" } | { msg: "samples"; samples: Sample[] } | { msg: "report"; report: GameReport };

// --- client processes ------------------------------------------------------------------------

async function connectAll(urls: string, count: number): Promise<{ sockets: WireSocket[]; failures: number }> {
  const targets = urls.split(",");
  const sockets: WireSocket[] = [];
  let failures = 0;
  const batch = 50;
  for (let i = 0; i < count; i += batch) {
    const group = Array.from({ length: Math.min(batch, count - i) }, (_, k) => {
      let settle: (ok: boolean) => void = () => undefined;
      const done = new Promise<boolean>((resolve) => (settle = resolve));
      const socket = new WireSocket(targets[(i + k) % targets.length] as string, () => settle(true), () => settle(false));
      return { socket, done };
    });
    const results = await Promise.all(group.map((g) => g.done));
    results.forEach((ok, k) => (ok ? sockets.push((group[k] as { socket: WireSocket }).socket) : (failures += 1, group[k]?.socket.close())));
  }
  return { sockets, failures };
}

async function gameWorker(url: string, count: number): Promise<void> {
  const thinkMs = Number(process.env.BENCH_THINK_MS ?? 1000);
  let window: Window | undefined;
  const inWindow = (t: number): boolean => window !== undefined && t >= window.from && t <= window.to;
  let samples: Sample[] = [];
  let sent = 0;
  let received = 0;
  let drops = 0;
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
    socket.onAny((event: string, ...args: unknown[]) => {
      const payload = (args[0] ?? {}) as Record<string, unknown>;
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
    socket.onDisconnect(() => {
      if (inWindow(now())) drops += 1;
    });
    setup();
  });
  // Samples go to the conductor as they come, so that a long window holds none of them here.
  const passOn = (): void => {
    if (samples.length > 0) process.send?.({ msg: "samples", samples } satisfies FromWorker);
    samples = [];
  };
  const passing = setInterval(passOn, 2000);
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
    clearInterval(passing);
    const report: GameReport = { samples, sent, received, connectFailures: failures, drops, cpuMs };
    process.send?.({ msg: "report", report } satisfies FromWorker, () => {
      for (const s of sockets) s.close();
      process.exit(0);
    });
  })());
}

// --- the conductor ---------------------------------------------------------------------------

/** Rounds whose two hands are both known give each player's latency; the rest wait for the other. */
class Latencies {
  readonly values: number[] = [];
  private readonly open = new Map<string, { lastHand: number; recv: number }>();

  constructor(private readonly window: Window) {}

  add(samples: Sample[]): void {
    for (const [key, sentAt, recvAt] of samples) {
      const other = this.open.get(key);
      if (!other) {
        this.open.set(key, { lastHand: sentAt, recv: recvAt });
        continue;
      }
      this.open.delete(key);
      // The later of the two hands starts the clock for both RESULTS of that round.
      const lastHand = Math.max(other.lastHand, sentAt);
      if (lastHand < this.window.from || lastHand > this.window.to) continue;
      this.values.push(Math.max(0, other.recv - lastHand), Math.max(0, recvAt - lastHand));
    }
  }
}

/**
 * Starts a server whose log goes to a file, as a deployment's would go to its log store: read
 * through a pipe by this busy process, a full pipe would hold the server up in its writes.
 */
function startChild(args: string[], env: NodeJS.ProcessEnv, command = process.execPath, logFile: string): Promise<{ child: ChildProcess; port: number }> {
  const out = openSync(logFile, "w");
  const child = spawn(command, args, { env: { ...process.env, ...env }, stdio: ["ignore", out, "inherit"] });
  closeSync(out);
  return new Promise((resolve, reject) => {
    const started = Date.now();
    const look = (): void => {
      for (const line of readFileSync(logFile, "utf8").split("\n")) {
        try {
          const record = JSON.parse(line) as { event?: string; port?: number };
          if (record.event === "server.listening" && typeof record.port === "number") {
            resolve({ child, port: record.port });
            return;
          }
        } catch {
          // not a whole log line (yet)
        }
      }
      if (child.exitCode !== null || child.signalCode !== null) reject(new Error("server exited"));
      else if (Date.now() - started > 20_000) {
        child.kill("SIGKILL");
        reject(new Error("server did not start"));
      } else setTimeout(look, 50);
    };
    look();
  });
}

/** Cores as taskset takes them: "11-14", "0,2,4-6". */
function parseCores(list: string): number[] {
  const cores: number[] = [];
  for (const part of list.split(",").map((p) => p.trim()).filter((p) => p.length > 0)) {
    const [from, to] = part.split("-").map(Number) as [number, number | undefined];
    for (let c = from; c <= (to ?? from); c++) cores.push(c);
  }
  return cores;
}

const hasTaskset = ((): boolean => {
  try {
    execFileSync("taskset", ["-V"], { stdio: "ignore" });
    return true;
  } catch {
    return false;
  }
})();

/** `taskset` prefix that pins a process to those cores. */
function pinned(cores: number[], argv: string[]): string[] {
  return hasTaskset && cores.length > 0 ? ["taskset", "-c", cores.join(","), ...argv] : argv;
}

function pin(pid: number | undefined, cores: number[]): void {
  if (!hasTaskset || pid === undefined || cores.length === 0) return;
  try {
    execFileSync("taskset", ["-a", "-p", "-c", cores.join(","), String(pid)], { stdio: "ignore" });
  } catch {
    // left unpinned
  }
}

async function runWorkers(
  urls: string, per: number, workers: number, cores: number[], warmupMs: number, holdMs: number, onWindow: (window: Window) => void,
): Promise<{ reports: GameReport[]; latencies: number[]; window: Window }> {
  const window: Window = { from: 1e13, to: 1e13 };
  const latencies = new Latencies(window);
  const children = Array.from({ length: workers }, (_, i) => fork(__filename, ["worker-game", urls, String(per), String(i)], { stdio: ["ignore", "inherit", "inherit", "ipc"] }));
  for (const child of children) pin(child.pid, cores);
  const connected = children.map(
    (child) => new Promise<void>((resolve, reject) => {
      child.on("message", (m: FromWorker) => m.msg === "connected" && resolve());
      child.once("exit", (code) => reject(new Error(`worker exited with ${code}`)));
    }),
  );
  const reports = children.map(
    (child) => new Promise<GameReport>((resolve) => child.on("message", (m: FromWorker) => {
      if (m.msg === "samples") latencies.add(m.samples);
      else if (m.msg === "report") {
        latencies.add(m.report.samples);
        resolve(m.report);
      }
    })),
  );
  try {
    await Promise.all(connected);
    window.from = now() + warmupMs;
    window.to = window.from + holdMs;
    for (const child of children) child.send({ cmd: "measure", window } satisfies ToWorker);
    onWindow(window);
    const timeout = new Promise<never>((_, reject) =>
      setTimeout(() => reject(new Error("workers did not report")), warmupMs + holdMs + 60_000).unref(),
    );
    const all = await Promise.race([Promise.all(reports), timeout]);
    return { reports: all, latencies: latencies.values.sort((a, b) => a - b), window };
  } finally {
    for (const child of children) if (child.exitCode === null) child.kill("SIGKILL");
  }
}

function percentile(sorted: number[], p: number): number {
  if (sorted.length === 0) return NaN;
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))] as number;
}

const ms = (v: number): string => (Number.isNaN(v) ? "-" : v.toFixed(1));
const round1 = (v: number): number => Math.round(v * 10) / 10;

const SERVER_ENV: NodeJS.ProcessEnv = {
  HOST: "127.0.0.1",
  PORT: "0",
  JANKEN_LOG_LEVEL: "info",
  JANKEN_CPU_WAIT_MS: "3600000",
  // Every simulated player comes from this one address.
  JANKEN_MAX_CONNECTIONS_PER_ADDRESS: "1000000",
  JANKEN_MAX_HANDSHAKES_PER_ADDRESS: "1000000",
  JANKEN_MAX_HANDSHAKES: "1000000",
  JANKEN_MAX_SOCKETS_PER_ADDRESS: "10000000",
  JANKEN_JOINS_PER_ADDRESS_BURST: "1000000",
  JANKEN_ADDRESS_RATE_PER_SEC: "1000000",
  JANKEN_ADDRESS_RATE_BURST: "1000000",
  JANKEN_ROOMS_PER_ADDRESS_BURST: "1000000",
  // The one process keeps its game service in a SQLite file of its own.
  JANKEN_DATA_DIR: mkdtempSync(join(tmpdir(), "janken-bench-data-")),
};

interface Row {
  run: number;
  setup: string;
  players: number;
  rounds: number;
  p50: number;
  p99: number;
  max: number;
  pass: boolean;
  msgPerSec: number;
  failures: number;
  /** Resident memory of the server processes together at the start and the end of the window, MiB. */
  rssStartMiB: number;
  rssEndMiB: number;
  /** Resident memory at the end beyond the idle server's, per player, KiB. */
  kibPerPlayer: number;
  /** Growth of the resident memory over the window, KiB per player per minute (least squares). */
  kibPerPlayerMinute: number;
  redisKibPerPlayer: number;
  /** CPU of the busiest server process, of Redis, of the client processes together, in cores. */
  nodeCores: number;
  redisCores: number;
  clientCores: number;
  /** The machine's load average (1 and 5 minutes) at the end of the window. */
  load: [number, number];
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

async function rssKib(ports: number[]): Promise<number> {
  let total = 0;
  for (const port of ports) {
    const health = (await (await fetch(`http://127.0.0.1:${port}/health`)).json()) as { rssBytes?: number };
    total += (health.rssBytes ?? 0) / 1024;
  }
  return total;
}

/** Slope of y over x by least squares. */
function slope(points: [number, number][]): number {
  const n = points.length;
  if (n < 2) return 0;
  const mx = points.reduce((s, [x]) => s + x, 0) / n;
  const my = points.reduce((s, [, y]) => s + y, 0) / n;
  const sxy = points.reduce((s, [x, y]) => s + (x - mx) * (y - my), 0);
  const sxx = points.reduce((s, [x]) => s + (x - mx) ** 2, 0);
  return sxx === 0 ? 0 : sxy / sxx;
}

async function freePort(): Promise<number> {
  return new Promise<number>((resolve) => {
    const probe = createServer().listen(0, "127.0.0.1", () => {
      const port = (probe.address() as AddressInfo).port;
      probe.close(() => resolve(port));
    });
  });
}

/** Where a setup's processes run; undefined when the cores do not suffice. */
interface Layout {
  nodes: number[][];
  redis: number[];
  clients: number[];
}

function layout(setup: string, cores: number[], nodeCores: number): Layout | undefined {
  const nodes = setup === "memory" || setup === "anchor" ? 1 : Number(setup);
  const redis = setup === "memory" || setup === "anchor" ? 0 : 1;
  const clients = cores.length - nodes * nodeCores - redis;
  if (clients < 1) return undefined;
  return {
    nodes: Array.from({ length: nodes }, (_, i) => cores.slice(i * nodeCores, (i + 1) * nodeCores)),
    redis: cores.slice(nodes * nodeCores, nodes * nodeCores + redis),
    clients: cores.slice(nodes * nodeCores + redis),
  };
}

interface StageSettings {
  run: number;
  layout: Layout;
  workers: number;
  warmupMs: number;
  holdMs: number;
}

/** One stage on fresh processes: Redis (for a cluster), the servers, the clients. */
async function runStage(setup: string, players: number, settings: StageSettings): Promise<Row> {
  const { layout: cores, workers } = settings;
  const children: ChildProcess[] = [];
  let redisDir: string | undefined;
  const logDirs: string[] = [];
  try {
    const env: NodeJS.ProcessEnv = { ...SERVER_ENV };
    let redisPort = 0;
    let redisPid: number | undefined;
    if (cores.redis.length > 0) {
      redisDir = mkdtempSync(join(tmpdir(), "janken-bench-redis-"));
      redisPort = await freePort();
      const argv = pinned(cores.redis, ["redis-server", "--port", String(redisPort), "--bind", "127.0.0.1", "--dir", redisDir, "--save", "", "--appendonly", "no"]);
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
    const script = setup === "anchor" ? join(__dirname, "anchor.js") : (process.env.BENCH_SERVER ?? join(__dirname, "..", "src", "main.js"));
    const ports: number[] = [];
    const serverPids: (number | undefined)[] = [];
    for (const nodeCores of cores.nodes) {
      const flags = process.env.BENCH_PROF ? [`--cpu-prof`, `--cpu-prof-dir=${process.env.BENCH_PROF}`] : [];
      flags.push(...(process.env.BENCH_NODE_FLAGS ?? "").split(" ").filter((f) => f.length > 0));
      const argv = pinned(nodeCores, [process.execPath, ...flags, script]);
      const logDir = mkdtempSync(join(tmpdir(), "janken-bench-log-"));
      logDirs.push(logDir);
      const started = await startChild(argv.slice(1), env, argv[0], join(logDir, "server.log"));
      children.push(started.child);
      ports.push(started.port);
      serverPids.push(started.child.pid);
    }
    await sleep(500);
    const idleKib = await rssKib(ports);
    const idleRedisKib = redisPid ? await redisKib(redisPort) : 0;
    const urls = ports.map((p) => `http://127.0.0.1:${p}`).join(",");
    const per = Math.ceil(players / workers);

    // Memory every few seconds over the window, CPU at its ends.
    let rss: [number, number][] = [];
    let serverCpuMs: number[] = [];
    let redisCpuMs = 0;
    let redisEndKib = idleRedisKib;
    let windowKnown!: (window: Window) => void;
    const known = new Promise<Window>((resolve) => (windowKnown = resolve));
    const measuring = runWorkers(urls, per, workers, cores.clients, settings.warmupMs, settings.holdMs, windowKnown);
    const samplingDone = (async () => {
      // The window is set once every client has connected.
      const window = await Promise.race([known, measuring.then(() => undefined, () => undefined)]);
      if (!window) return;
      const { from, to } = window;
      await sleep(Math.max(0, from - now()));
      const serverFrom = serverPids.map(cpuMsOf);
      const redisFrom = cpuMsOf(redisPid);
      while (now() < to) {
        rss.push([(now() - from) / 60_000, await rssKib(ports).catch(() => NaN)]);
        await sleep(Math.min(5000, Math.max(0, to - now())));
      }
      rss.push([(now() - from) / 60_000, await rssKib(ports).catch(() => NaN)]);
      serverCpuMs = serverPids.map((pid, i) => cpuMsOf(pid) - (serverFrom[i] ?? 0));
      redisCpuMs = cpuMsOf(redisPid) - redisFrom;
      if (redisPid) redisEndKib = await redisKib(redisPort);
    })();
    const { reports, latencies, window: measured } = await measuring;
    await samplingDone;
    rss = rss.filter(([, kib]) => !Number.isNaN(kib));
    const holdSec = (measured.to - measured.from) / 1000;
    const failures = reports.reduce((n, r) => n + r.connectFailures + r.drops, 0);
    const total = per * workers;
    const p99 = percentile(latencies, 99);
    const startKib = rss[0]?.[1] ?? NaN;
    const endKib = rss[rss.length - 1]?.[1] ?? NaN;
    const load = loadavg();
    return {
      run: settings.run,
      setup,
      players: total,
      rounds: latencies.length / 2,
      p50: percentile(latencies, 50),
      p99,
      max: latencies[latencies.length - 1] ?? NaN,
      pass: failures === 0 && p99 < 50,
      msgPerSec: Math.round(reports.reduce((n, r) => n + r.sent + r.received, 0) / holdSec),
      failures,
      rssStartMiB: round1(startKib / 1024),
      rssEndMiB: round1(endKib / 1024),
      kibPerPlayer: round1((endKib - idleKib) / total),
      kibPerPlayerMinute: Math.round((slope(rss) / total) * 100) / 100,
      redisKibPerPlayer: round1((redisEndKib - idleRedisKib) / total),
      nodeCores: Math.round((Math.max(0, ...serverCpuMs) / 1000 / holdSec) * 100) / 100,
      redisCores: Math.round((redisCpuMs / 1000 / holdSec) * 100) / 100,
      clientCores: Math.round((reports.reduce((n, r) => n + r.cpuMs, 0) / 1000 / holdSec) * 100) / 100,
      load: [Math.round((load[0] ?? 0) * 10) / 10, Math.round((load[1] ?? 0) * 10) / 10],
    };
  } finally {
    // The servers first, then Redis, so that no node spends its last moments looking for it.
    for (const child of children.reverse()) {
      child.kill("SIGTERM");
      await Promise.race([new Promise((resolve) => child.once("exit", resolve)), sleep(3000)]);
      if (child.exitCode === null && child.signalCode === null) child.kill("SIGKILL");
    }
    if (redisDir) rmSync(redisDir, { recursive: true, force: true });
    for (const dir of logDirs) rmSync(dir, { recursive: true, force: true });
  }
}

function printRow(row: Row): void {
  const name = row.setup === "anchor" ? "bare anchor " : row.setup === "memory" ? "one process " : `${row.setup} node${row.setup === "1" ? " " : "s"}     `;
  console.log(
    `  ${name}${String(row.players).padStart(6)} players  ${row.pass ? "pass" : "FAIL"}  ${String(row.rounds).padStart(7)} rounds  ` +
      `p50 ${ms(row.p50)} p99 ${ms(row.p99)} max ${ms(row.max)} ms  ${row.msgPerSec} msg/s  ` +
      `RSS ${row.rssStartMiB} -> ${row.rssEndMiB} MiB (${row.kibPerPlayer} KiB/player, ${row.kibPerPlayerMinute} KiB/player/min)  ` +
      (row.setup !== "memory" && row.setup !== "anchor" ? `redis ${row.redisKibPerPlayer} KiB/player ${row.redisCores} cores  ` : "") +
      `busiest server ${row.nodeCores} cores  clients ${row.clientCores} cores  failures ${row.failures}  load ${row.load[0]} ${row.load[1]}`,
  );
}

/** A setup's stages: up the list until one fails, then halving the gap near the bound. */
async function runSetup(setup: string, stages: number[], step: number, settings: StageSettings, rows: Row[]): Promise<number> {
  let held = 0;
  let failed = Infinity;
  const stage = async (players: number): Promise<boolean> => {
    const row = await runStage(setup, players, settings);
    rows.push(row);
    printRow(row);
    // Counted as asked (the players are spread evenly over the client processes, a few more).
    if (row.pass) held = Math.max(held, players);
    else failed = Math.min(failed, players);
    return row.pass;
  };
  for (const players of stages) if (!(await stage(players))) break;
  while (failed !== Infinity && failed - held > step) {
    const players = Math.round((held + failed) / 2 / step) * step;
    if (players <= held || players >= failed) break;
    await stage(players);
  }
  return held;
}

interface Ratios {
  anchor?: number;
  memory?: number;
  /** The single process's players over the bare anchor's, at p99 < 50 ms. */
  processOverAnchor?: number;
  /** A cluster node's players per core over the single process's. */
  nodeOverProcess?: number;
  /** 4 nodes over 1 node. */
  fourOverOne?: number;
}

async function conductor(): Promise<void> {
  const stages = (process.env.BENCH_STAGES ?? "1000,2000,3000,4000,5000,6000,8000,10000,12000,16000").split(",").map((s) => Number(s.trim())).filter((n) => n > 0);
  const setups = (process.env.BENCH_SETUPS ?? "anchor,memory,1,2,4").split(",").map((s) => s.trim()).filter((s) => s === "memory" || s === "anchor" || Number(s) > 0);
  const cores = process.env.BENCH_CORES ? parseCores(process.env.BENCH_CORES) : Array.from({ length: cpus().length }, (_, i) => i);
  const nodeCores = Math.max(1, Number(process.env.BENCH_NODE_CORES ?? 1));
  const holdMs = Number(process.env.BENCH_HOLD_MS ?? 180_000);
  const warmupMs = Number(process.env.BENCH_WARMUP_MS ?? 15_000);
  const step = Math.max(1, Number(process.env.BENCH_STEP ?? 250));
  const runs = Math.max(1, Number(process.env.BENCH_RUNS ?? 1));
  const started = now();
  console.log(
    `load bench: setups ${setups.join(", ")}, stages ${stages.join(", ")} players (then down to ${step}), ` +
      `${holdMs / 1000} s held per stage after ${warmupMs / 1000} s, cores ${cores.join(",")}, ${runs} run${runs > 1 ? "s" : ""}`,
  );
  const rows: Row[] = [];
  const ratios: Ratios[] = [];
  for (let run = 1; run <= runs; run++) {
    const held: Record<string, number> = {};
    for (const setup of setups) {
      const placed = layout(setup, cores, nodeCores);
      if (!placed) {
        console.log(`  ${setup}: skipped, ${cores.length} cores do not hold its servers, Redis and at least one client core`);
        continue;
      }
      const clientWorkers = Number(process.env.BENCH_WORKERS ?? 0) || Math.max(2, placed.clients.length);
      held[setup] = await runSetup(setup, stages, step, { run, layout: placed, workers: clientWorkers, warmupMs, holdMs }, rows);
    }
    const ratio = (a?: number, b?: number): number | undefined => (a !== undefined && b ? Math.round((a / b) * 100) / 100 : undefined);
    const r: Ratios = {
      anchor: held.anchor,
      memory: held.memory,
      processOverAnchor: ratio(held.memory, held.anchor),
      nodeOverProcess: ratio(held["1"] !== undefined ? held["1"] / nodeCores : undefined, held.memory ? held.memory / nodeCores : undefined),
      fourOverOne: ratio(held["4"], held["1"]),
    };
    ratios.push(r);
    console.log(
      `  run ${run}: held at p99 < 50 ms: ${Object.entries(held).map(([s, n]) => `${s} ${n}`).join(", ")}; ` +
        `one process / bare anchor ${r.processOverAnchor ?? "-"}, node / process per core ${r.nodeOverProcess ?? "-"}, 4 nodes / 1 node ${r.fourOverOne ?? "-"}`,
    );
  }
  if (runs > 1) {
    const range = (key: keyof Ratios): string => {
      const values = ratios.map((r) => r[key]).filter((v): v is number => v !== undefined);
      return values.length === 0 ? "-" : `${Math.min(...values)}-${Math.max(...values)}`;
    };
    console.log(
      `  ${runs} runs, min-max: anchor ${range("anchor")}, one process ${range("memory")} players; one process / bare anchor ${range("processOverAnchor")}, ` +
        `node / process per core ${range("nodeOverProcess")}, 4 nodes / 1 node ${range("fourOverOne")}`,
    );
  }
  console.log(JSON.stringify({ bench: "load", stages: rows, runs: ratios, seconds: Math.round((now() - started) / 1000) }));
}

const [mode, ...rest] = process.argv.slice(2);
if (mode === "worker-game") void gameWorker(rest[0] as string, Number(rest[1]));
else
  conductor().then(
    () => process.exit(0),
    (error: unknown) => {
      console.error(error);
      process.exit(1);
    },
  );
