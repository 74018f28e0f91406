// Chaos run, loopback only, stops by itself (10 minutes unless told).
//
// A cluster as it is deployed: a Redis master with a replica and Redis Sentinel, three nodes
// behind haproxy with the shipped configuration (one server line added), and a few hundred
// players using the official client with its default options, each from a loopback address of
// its own (127.0.1.x). Most play public runs; some play private tournaments in rooms of four.
// Meanwhile faults are injected at random: node kills (the node comes back a few seconds later),
// node stalls past the lease (SIGSTOP, SIGCONT), Redis pauses and restarts, one Sentinel
// failover, and cuts of players' connections. At the end every player finishes its run, and the
// invariants are checked from both sides:
//   - a decided game has one winner, the same for both players;
//   - no player is in two games at once (an OPEN while a game is open, with no MATCHING between);
//   - no run starts over without SESSIONLOST (the totals the server sends at the end are the
//     totals of the games the player saw);
//   - one champion per START, the same for everyone in the room.
//
//   npm run chaos                      10 minutes, 300 players
//   CHAOS_SECONDS=120 CHAOS_PLAYERS=100 npm run chaos
//   CHAOS_FAULT_EVERY_MS=12000         mean time between two faults
//   CHAOS_FAULTS=none                  no faults at all (or a list: "node kill,redis pause")
//   CHAOS_SETTLE_MS=15000 CHAOS_FINISH_MS=60000   the settling after the faults, the time to finish
//   CHAOS_LEAVE_CHANCE=0.02            the chance a player ends its run between two games

import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { Agent } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { Redis } from "ioredis";
import { io, type Socket } from "socket.io-client";
import { exited, freePort, RedisProcess, SentinelProcess, startNode, stopNode, type NodeProcess } from "../test/cluster_harness";

const SECONDS = Number(process.env.CHAOS_SECONDS ?? 600);
const PLAYERS = Number(process.env.CHAOS_PLAYERS ?? 300);
const FAULT_EVERY_MS = Number(process.env.CHAOS_FAULT_EVERY_MS ?? 12_000);
/** After the last fault, how long the cluster is left to settle; then how long the players have to finish. */
const SETTLE_MS = Number(process.env.CHAOS_SETTLE_MS ?? 15_000);
const FINISH_MS = Number(process.env.CHAOS_FINISH_MS ?? 60_000);
/** The chance that a player ends its run when it is sent back to the queue. */
const LEAVE_CHANCE = Number(process.env.CHAOS_LEAVE_CHANCE ?? 0.02);
const MASTER = "janken";
const sleep = (ms: number): Promise<void> => new Promise((resolve) => setTimeout(resolve, ms));
const pick = <T>(items: readonly T[]): T => items[Math.floor(Math.random() * items.length)] as T;
const between = (min: number, max: number): number => min + Math.floor(Math.random() * (max - min));

const faults = new Map<string, number>();
const anomalies = new Map<string, string[]>();
const counts = { publicGames: 0, ties: 0, runsFinished: 0, sessionsLost: 0, reconnects: 0, recovered: 0, tournaments: 0, connectErrors: 0 };

function fault(kind: string): void {
  faults.set(kind, (faults.get(kind) ?? 0) + 1);
  process.stdout.write(`[${new Date().toISOString().slice(11, 19)}] fault: ${kind}\n`);
}

function anomaly(kind: string, detail: string): void {
  const list = anomalies.get(kind) ?? [];
  list.push(`[${new Date().toISOString().slice(11, 19)}] ${detail}`);
  anomalies.set(kind, list);
}

/** Every decided public game's RESULTS, as each of its players saw it. */
const decided = new Map<string, Map<string, string>>();
/** Players worth a look in the nodes' logs. */
const suspects = new Set<string>();
/** With CHAOS_TRACE: what each connection heard and said, by socket id. */
const traces = new Map<string, string[]>();

// --- players ---------------------------------------------------------------------------------

let addressCounter = 0;
function nextAgent(): Agent {
  addressCounter += 1;
  const n = addressCounter % 250;
  return new Agent({ keepAlive: true, localAddress: `127.0.1.${n + 1}` });
}

let stopping = false;
let finishing = false;

interface Tally {
  victories: number;
  defeats: number;
  ties: number;
}

/** A player of public runs: one run per connection, then a new connection for the next. */
class PublicPlayer {
  private socket: Socket | undefined;
  private tally: Tally = { victories: 0, defeats: 0, ties: 0 };
  private room: string | undefined;
  private inGame = false;
  private cpu = false;
  private leaving = false;
  private trace: string[] = [];
  private lastId: string | undefined;
  done = false;

  constructor(private readonly url: string, private readonly agent: Agent) {}

  start(): void {
    if (stopping) {
      this.done = true;
      return;
    }
    this.tally = { victories: 0, defeats: 0, ties: 0 };
    this.room = undefined;
    this.inGame = false;
    this.leaving = false;
    const socket = io(this.url, { agent: this.agent as never, forceNew: true });
    this.socket = socket;
    let connectedOnce = false;
    if (process.env.CHAOS_TRACE) {
      const trace: string[] = [];
      this.trace = trace;
      socket.on("connect", () => traces.set(socket.id as string, trace));
      socket.onAnyOutgoing((event: string) => trace.push(`${new Date().toISOString().slice(14, 23)} >${event}`));
      socket.onAny((event: string, ...args: unknown[]) => trace.push(`${new Date().toISOString().slice(14, 23)} ${event}@${String(args[args.length - 1])}:${JSON.stringify(args[0]).slice(0, 40)}`));
    }
    socket.on("connect", () => {
      this.lastId = socket.id;
      if (!connectedOnce) {
        connectedOnce = true;
        socket.emit("SETUP", { name: "Chaos", character: "boylee", connectionType: "PUBLIC" });
        return;
      }
      counts.reconnects += 1;
      if (socket.recovered) counts.recovered += 1;
    });
    socket.on("connect_error", () => {
      counts.connectErrors += 1;
      // Refused by the server (no Redis, too many from one address): the client does not try
      // again by itself; the player does, a moment later, on a new connection.
      if (!socket.active) this.next(socket);
    });
    socket.on("OPEN", (open: { room: string; players: { id: string }[] }) => {
      if (this.inGame) suspects.add(socket.id as string);
      if (this.inGame) anomaly("two games at once", `${socket.id}: OPEN ${open.room} while in ${this.room}${this.cpu ? " (against the computer)" : ""}${process.env.CHAOS_TRACE ? ` after ${this.trace.slice(-6).join(" ")}` : ""}`);
      this.cpu = open.players.some((p) => p.id.startsWith("cpu-"));
      this.inGame = true;
      this.room = open.room;
      // A game opened as this player was leaving is lost by the leaver (unless its rival left
      // first): the leaver hears no RESULTS of it, only the end of its run.
      if (!this.leaving) this.hand(open.room);
    });
    socket.on("RESULTS", (results: { winner: string | null }) => {
      const room = this.room;
      if (!room) return;
      if (results.winner === null) {
        this.tally.ties += 1;
        counts.ties += 1;
        this.hand(room);
        return;
      }
      const id = socket.id as string;
      if (results.winner === id) this.tally.victories += 1;
      else this.tally.defeats += 1;
      counts.publicGames += 1;
      const sides = decided.get(room) ?? new Map<string, string>();
      sides.set(id, JSON.stringify(results));
      decided.set(room, sides);
      this.inGame = false;
    });
    socket.on("MATCHING", () => {
      this.inGame = false;
      // Players end their runs at the end, and some on the way (a run left between two games).
      if ((finishing || Math.random() < LEAVE_CHANCE) && !this.leaving) {
        this.leaving = true;
        socket.emit("ENDSESSION");
      }
    });
    socket.on("ENDSESSION", (totals: Tally) => {
      if (this.leaving && this.inGame) this.tally.defeats += 1;
      const mine = this.tally;
      if (totals.victories !== mine.victories || totals.defeats !== mine.defeats || totals.ties !== mine.ties) {
        suspects.add(socket.id as string);
        anomaly("totals differ from the games seen", `${socket.id}: server ${JSON.stringify(totals)}, seen ${JSON.stringify(mine)}`);
      }
      counts.runsFinished += 1;
      this.next(socket);
    });
    socket.on("SESSIONLOST", () => {
      counts.sessionsLost += 1;
      this.next(socket);
    });
  }

  private hand(room: string): void {
    const socket = this.socket;
    setTimeout(() => {
      if (socket?.connected || socket?.active) socket.emit(room, { attack: between(0, 3) });
    }, between(50, 600));
  }

  private next(socket: Socket): void {
    socket.removeAllListeners();
    socket.close();
    if (finishing || stopping) {
      this.done = true;
      return;
    }
    setTimeout(() => this.start(), between(500, 2500));
  }

  /** The current connection's socket id. */
  get id(): string | undefined {
    return this.socket?.id ?? this.lastId;
  }

  close(): void {
    this.socket?.removeAllListeners();
    this.socket?.close();
  }
}

/** Four players in a private room, tournament after tournament. */
class RoomOfFour {
  private readonly sockets: Socket[] = [];
  /** Per member, the champions it was told, one per tournament. */
  private readonly champions: string[][] = [[], [], [], []];
  private starts = 0;
  private code: string | undefined;

  constructor(private readonly url: string) {}

  start(): void {
    for (let i = 0; i < 4; i++) {
      const socket = io(this.url, { agent: nextAgent() as never, forceNew: true });
      this.sockets.push(socket);
      socket.on("connect", () => {
        if (socket.recovered) counts.recovered += 1;
        if (i === 0 && this.code === undefined) socket.emit("SETUP", { name: "Host", character: "girlsan", connectionType: "PRIVATE" });
      });
      socket.on("JOINED", ({ roomId }: { roomId: string }) => {
        if (i !== 0) return;
        this.code = roomId;
        socket.emit(roomId, { type: "SETUP", maxPlayers: 4 });
        for (const member of this.sockets.slice(1)) {
          const join = (): void => void member.emit("SETUP", { name: "Guest", character: "boylee", connectionType: "PRIVATE", roomId });
          if (member.connected) join();
          else member.once("connect", join);
        }
      });
      socket.on("UPDATE", (update: { players: { enable: boolean }[]; maxPlayers: number }) => {
        if (i === 0 && update.players.length === 4 && update.maxPlayers === 4 && this.starts === this.finishedBy(0)) this.startTournament();
      });
      socket.on("MATCH", (match: { match: { players: { id: string }[] } }) => {
        if (match.match.players.some((p) => p.id === socket.id)) this.hand(socket);
      });
      socket.on("RESULTS", (results: { winner: string | null; players: { id: string }[] }) => {
        if (results.winner === null && results.players.some((p) => p.id === socket.id)) this.hand(socket);
      });
      socket.on("FINISH", ({ winner }: { winner: string }) => {
        this.champions[i]?.push(winner);
        if (i === 0) {
          counts.tournaments += 1;
          if (this.finishedBy(0) > this.starts) anomaly("two champions for one START", `${this.code}: ${this.finishedBy(0)} FINISH for ${this.starts} START`);
          if (!finishing && !stopping) setTimeout(() => this.startTournament(), between(500, 2000));
        }
      });
      socket.on("SESSIONLOST", () => {
        counts.sessionsLost += 1;
      });
    }
  }

  private finishedBy(member: number): number {
    return this.champions[member]?.length ?? 0;
  }

  private startTournament(): void {
    if (!this.code || finishing || stopping || this.starts > this.finishedBy(0)) return;
    this.starts += 1;
    this.sockets[0]?.emit(this.code, { type: "START" });
  }

  private hand(socket: Socket): void {
    setTimeout(() => this.code && socket.emit(this.code, { type: "ATTACK", attack: between(0, 3) }), between(50, 600));
  }

  check(): void {
    const rounds = Math.min(...this.champions.map((c) => c.length));
    for (let k = 0; k < rounds; k++) {
      const named = new Set(this.champions.map((c) => c[k]));
      if (named.size > 1) anomaly("champions differ", `${this.code} tournament ${k + 1}: ${[...named].join(" / ")}`);
    }
  }

  close(): void {
    for (const s of this.sockets) {
      s.removeAllListeners();
      s.close();
    }
  }
}

// --- the cluster -----------------------------------------------------------------------------

/** Whatever was started, to stop should the run itself fail. */
const started: { redises: RedisProcess[]; sentinel?: SentinelProcess; nodes: (NodeProcess | undefined)[]; haproxy?: ReturnType<typeof spawn> } = {
  redises: [], nodes: [],
};

async function main(): Promise<void> {
  const begun = Date.now();
  // A master refuses writes while no replica is in step with it (as in the moment of a failover),
  // so that what a node was told is written is not lost with a demoted master.
  const safe = ["--min-replicas-to-write", "1", "--min-replicas-max-lag", "5"];
  const master = await RedisProcess.start(safe);
  started.redises.push(master);
  const replica = await RedisProcess.start([...safe, "--replicaof", "127.0.0.1", String(master.port)]);
  started.redises.push(replica);
  const redises = [master, replica];
  const sentinel = await SentinelProcess.start(MASTER, master.port, 8000);
  started.sentinel = sentinel;
  const redisUrl = `redis+sentinel://127.0.0.1:${sentinel.port}/${MASTER}`;
  const env = { REDIS_URL: redisUrl, JANKEN_TRUST_PROXY: "1", JANKEN_LEASE_MS: "3000", JANKEN_REDIS_WAIT_REPLICAS: "1", JANKEN_LOG_LEVEL: process.env.CHAOS_LOG_LEVEL ?? "info" };
  const ports = await Promise.all([0, 1, 2].map(() => freePort()));
  const nodes: (NodeProcess | undefined)[] = started.nodes;
  const retired: NodeProcess[] = [];
  nodes.push(...(await Promise.all(ports.map((port) => startNode({ ...env, PORT: String(port) })))));

  const dir = mkdtempSync(join(tmpdir(), "janken-chaos-"));
  const shipped = readFileSync(join(__dirname, "..", "..", "..", "deploy", "haproxy.cfg"), "utf8");
  const cfg = join(dir, "haproxy.cfg");
  writeFileSync(cfg, `${shipped}\n    server node3 "\${JANKEN_NODE3}" check\n`);
  const lbPort = await freePort();
  const haproxy = spawn("haproxy", ["-f", cfg, "-db"], {
    env: {
      ...process.env, JANKEN_LB_BIND: `127.0.0.1:${lbPort}`,
      JANKEN_NODE1: `127.0.0.1:${ports[0]}`, JANKEN_NODE2: `127.0.0.1:${ports[1]}`, JANKEN_NODE3: `127.0.0.1:${ports[2]}`,
    },
    stdio: ["ignore", "ignore", "inherit"],
  });
  started.haproxy = haproxy;
  const url = `http://127.0.0.1:${lbPort}`;
  for (let i = 0; i < 400; i++) {
    const ok = await fetch(`${url}/health`).then((r) => r.ok, () => false);
    if (ok) break;
    await sleep(50);
  }

  const rooms = Math.floor(PLAYERS / 10 / 4);
  const publicPlayers = Array.from({ length: PLAYERS - rooms * 4 }, () => new PublicPlayer(url, nextAgent()));
  const privateRooms = Array.from({ length: rooms }, () => new RoomOfFour(url));
  for (const p of publicPlayers) {
    p.start();
    await sleep(5);
  }
  for (const r of privateRooms) r.start();
  process.stdout.write(`chaos: ${publicPlayers.length} public players and ${rooms} rooms of four through haproxy on ${url}, ${SECONDS} s\n`);

  // --- faults --------------------------------------------------------------------------------
  const currentMaster = async (): Promise<RedisProcess | undefined> => {
    const s = new Redis(sentinel.port, "127.0.0.1");
    try {
      const [, port] = ((await s.call("SENTINEL", "get-master-addr-by-name", MASTER)) as [string, string]) ?? [];
      return redises.find((r) => String(r.port) === port);
    } finally {
      s.disconnect();
    }
  };
  const injectors: Record<string, () => Promise<void>> = {
    "node kill": async () => {
      const i = between(0, 3);
      const node = nodes[i];
      if (!node) return;
      nodes[i] = undefined;
      retired.push(node);
      await stopNode(node, "SIGKILL");
      await sleep(between(2000, 5000));
      nodes[i] = await startNode({ ...env, PORT: String(ports[i]) }).catch(() => undefined);
    },
    "node stall past its lease": async () => {
      const node = pick(nodes.filter((n): n is NodeProcess => n !== undefined));
      node.child.kill("SIGSTOP");
      await sleep(between(5000, 8000));
      node.child.kill("SIGCONT");
    },
    "redis pause": async () => {
      const m = await currentMaster();
      m?.process?.kill("SIGSTOP");
      await sleep(between(1500, 4000));
      m?.process?.kill("SIGCONT");
    },
    "redis restart": async () => {
      const m = await currentMaster();
      if (!m) return;
      await m.stop();
      await sleep(between(300, 1500));
      await m.run();
    },
    "client cuts": async () => {
      // A tenth of the public players lose their line at once (a tunnel, a network change).
      for (const p of publicPlayers) if (Math.random() < 0.1) (p as unknown as { socket?: Socket }).socket?.io.engine?.close();
    },
  };
  let failedOver = false;
  // CHAOS_FAULTS names the kinds to inject ("none": a run without faults); all of them by default.
  const chosen = (process.env.CHAOS_FAULTS ?? "all").split(",").map((k) => k.trim());
  const kinds = Object.keys(injectors).filter((k) => chosen.includes("all") || chosen.includes(k));
  const withFailover = chosen.includes("all") || chosen.includes("sentinel failover");
  const faultLoop = (async () => {
    while (Date.now() - begun < SECONDS * 1000) {
      await sleep(Math.min(between(FAULT_EVERY_MS / 2, (FAULT_EVERY_MS * 3) / 2), Math.max(0, SECONDS * 1000 - (Date.now() - begun))));
      if (Date.now() - begun >= SECONDS * 1000) break;
      if (kinds.length === 0) break;
      if (!failedOver && withFailover && Date.now() - begun > SECONDS * 600) {
        failedOver = true;
        fault("sentinel failover");
        const s = new Redis(sentinel.port, "127.0.0.1");
        await s.call("SENTINEL", "FAILOVER", MASTER).catch((error: unknown) => anomaly("fault failed", `failover: ${String(error)}`));
        s.disconnect();
        continue;
      }
      const kind = pick(kinds);
      fault(kind);
      await (injectors[kind] as () => Promise<void>)().catch((error: unknown) => anomaly("fault failed", `${kind}: ${String(error)}`));
    }
  })();
  await faultLoop;
  while (Date.now() - begun < SECONDS * 1000) await sleep(Math.max(0, SECONDS * 1000 - (Date.now() - begun)));

  // --- the end -------------------------------------------------------------------------------
  process.stdout.write("chaos: faults stopped; letting the cluster settle, then every player finishes its run\n");
  await sleep(SETTLE_MS);
  finishing = true;
  const finishDeadline = Date.now() + FINISH_MS;
  while (Date.now() < finishDeadline && publicPlayers.some((p) => !p.done)) await sleep(250);
  const stuck = publicPlayers.filter((p) => !p.done);
  const unfinished = stuck.length;
  for (const p of stuck) suspects.add(`${p.id ?? "never connected"} (could not finish)`);
  stopping = true;
  for (const r of privateRooms) r.check();
  for (const [room, sides] of decided) {
    const seen = new Set(sides.values());
    if (sides.size === 2 && seen.size > 1) for (const id of sides.keys()) suspects.add(`${id} ${room}`);
    if (sides.size === 2 && seen.size > 1) anomaly("two sides saw different results", `${room}: ${[...seen].join(" / ")}`);
  }
  const notable = ["node.take_over", "node.lease_lost", "public.run_lost", "room.lost", "redis.unresponsive", "redis.readonly", "redis.down"];
  const seenEvents = new Map<string, number>();
  for (const n of [...nodes, ...retired]) for (const l of n?.logs ?? []) if (notable.includes(l.event as string)) seenEvents.set(l.event as string, (seenEvents.get(l.event as string) ?? 0) + 1);
  const nodeFaults = nodes.flatMap((n) => n?.logs.filter((l) => l.event === "process.uncaught" || l.event === "handler.error") ?? []);
  if (nodeFaults.length > 0) anomaly("server faults logged", `${nodeFaults.length}: ${JSON.stringify(nodeFaults[0]).slice(0, 300)}`);

  if (process.env.CHAOS_DUMP) {
    const all: Record<string, unknown>[] = [...nodes, ...retired].flatMap((n, i) => (n?.logs ?? []).map((l) => ({ node: i, ...l })));
    all.sort((a, b) => String(a.time).localeCompare(String(b.time)));
    const lines: string[] = [];
    for (const id of suspects) {
      lines.push(`=== ${id}`);
      lines.push(...(traces.get(id.split(" ")[0] as string) ?? []).map((t) => `client ${t}`));
      for (const l of all) {
        const text = JSON.stringify(l);
        if (text.includes(id.split(" ")[0] as string)) lines.push(text);
      }
    }
    writeFileSync(process.env.CHAOS_DUMP, lines.join("\n") + "\n");
  }
  for (const p of publicPlayers) p.close();
  for (const r of privateRooms) r.close();
  const done = exited(haproxy);
  haproxy.kill("SIGTERM");
  await done;
  await Promise.all(nodes.map((n) => (n ? stopNode(n) : Promise.resolve())));
  await sentinel.remove();
  await Promise.all(redises.map((r) => r.remove()));
  rmSync(dir, { recursive: true, force: true });

  const total = [...anomalies.values()].reduce((n, l) => n + l.length, 0);
  process.stdout.write(`\nchaos run: ${SECONDS} s, ${PLAYERS} players (${publicPlayers.length} public, ${rooms} rooms of four)\n`);
  process.stdout.write(`faults injected: ${[...faults].map(([k, v]) => `${v} ${k}`).join(", ") || "none"}\n`);
  process.stdout.write(
    `played: ${counts.publicGames / 2} decided public games (${counts.ties} tied rounds seen), ${counts.runsFinished} runs finished, ` +
      `${counts.tournaments} tournaments; ${counts.reconnects} reconnections (${counts.recovered} recovered), ${counts.sessionsLost} sessions lost, ` +
      `${counts.connectErrors} refused connects, ${unfinished} players could not finish\n`,
  );
  process.stdout.write(`nodes logged: ${[...seenEvents].map(([k, v]) => `${v} ${k}`).join(", ") || "nothing notable"}\n`);
  process.stdout.write(`anomalies: ${total}\n`);
  for (const [kind, list] of anomalies) process.stdout.write(`  ${list.length} ${kind}: ${list.slice(0, 3).join(" | ")}\n`);
  process.exit(total === 0 ? 0 : 1);
}

/** Stops whatever was started, when the run itself fails or is stopped. */
async function abandon(why: string): Promise<never> {
  process.stderr.write(`chaos: ${why}\n`);
  started.haproxy?.kill("SIGKILL");
  for (const n of started.nodes) n?.child.kill("SIGKILL");
  await started.sentinel?.remove().catch(() => undefined);
  for (const r of started.redises) await r.remove().catch(() => undefined);
  process.exit(2);
}

for (const signal of ["SIGINT", "SIGTERM"] as const) process.once(signal, () => void abandon(`stopped by ${signal}`));
void main().catch((error: unknown) => abandon(error instanceof Error ? error.stack ?? error.message : String(error)));
