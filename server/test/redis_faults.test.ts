// A node's Redis failing in the ways a healthy run never shows: a Sentinel failover, a master
// demoted to a replica, a Redis that hangs, a Redis gone for good. Real redis-server and
// redis-sentinel processes, real node processes.

import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { Redis } from "ioredis";
import { RedisProcess, SentinelProcess, startNode, stopNode, untilLogged, type NodeProcess } from "./cluster_harness";
import { sleep, TestClient } from "./helpers";

type Open = { room: string; players: { id: string }[] };

async function health(node: NodeProcess): Promise<{ status: number; redis?: string }> {
  try {
    const response = await fetch(`${node.url}/health`, { signal: AbortSignal.timeout(3000) });
    return { status: response.status, redis: ((await response.json()) as { redis?: string }).redis };
  } catch {
    return { status: 0 };
  }
}

/** Asks /health until it answers `status` (and `redis`, if given), bounded; returns the last answer. */
async function healthBecomes(node: NodeProcess, status: number, redis?: string): Promise<{ status: number; redis?: string }> {
  let last = await health(node);
  for (let i = 0; i < 300 && (last.status !== status || (redis !== undefined && last.redis !== redis)); i++) {
    await sleep(100);
    last = await health(node);
  }
  return last;
}

async function playOneGame(a: TestClient, b: TestClient, timeoutMs = 10_000): Promise<void> {
  const [open] = await Promise.all([a.next<Open>("OPEN", timeoutMs), b.next<Open>("OPEN", timeoutMs)]);
  a.emit(open.room, { attack: 0 });
  b.emit(open.room, { attack: 2 });
  const [ra, rb] = await Promise.all([a.next("RESULTS", timeoutMs), b.next("RESULTS", timeoutMs)]);
  assert.deepEqual(ra, rb);
}

describe("a node's Redis fails", () => {
  it("Sentinel: the node finds the master through redis+sentinel://, follows a failover, and play goes on", async () => {
    const master = await RedisProcess.start();
    const replica = await RedisProcess.start(["--replicaof", "127.0.0.1", String(master.port)]);
    const sentinel = await SentinelProcess.start("janken", master.port);
    const node = await startNode({ REDIS_URL: `redis+sentinel://127.0.0.1:${sentinel.port}/janken` });
    const opened: TestClient[] = [];
    try {
      await untilLogged(node, "redis.up");
      const [a, b] = await Promise.all([TestClient.connect(node.url, "A"), TestClient.connect(node.url, "B")]);
      opened.push(a, b);
      a.setupPublic();
      b.setupPublic();
      await playOneGame(a, b);

      // What the node wrote has reached the replica (what had not would be lost with the master).
      const primary = new Redis(master.url);
      await primary.wait(1, 5000);
      primary.disconnect();
      master.process?.kill("SIGKILL");
      await untilLogged(node, "redis.down");
      // The replica is promoted; the node reaches it through Sentinel, and the run goes on there.
      await playOneGame(a, b, 30_000);
      assert.deepEqual(await healthBecomes(node, 200), { status: 200, redis: "up" });
      const promoted = new Redis(replica.url);
      const run = JSON.parse((await promoted.hget(`janken:run:${a.id}`, "data")) as string) as { victories: number };
      promoted.disconnect();
      assert.equal(run.victories, 2);
    } catch (e) {
      if (process.env.DEBUG_FAULTS) for (const r of node.logs) console.log(JSON.stringify(r).slice(0, 400));
      throw e;
    } finally {
      for (const c of opened) c.close();
      await stopNode(node);
      await sentinel.remove();
      await Promise.all([master.remove(), replica.remove()]);
    }
  });

  it("a master demoted to a replica: the node reports it unhealthy and refuses players until it is a master again", async () => {
    const redis = await RedisProcess.start();
    const other = await RedisProcess.start();
    const node = await startNode({ REDIS_URL: redis.url, JANKEN_LEASE_MS: "900" });
    const admin = new Redis(redis.url);
    try {
      await untilLogged(node, "redis.up");
      assert.equal((await health(node)).status, 200);
      await admin.replicaof("127.0.0.1", other.port);
      assert.deepEqual(await healthBecomes(node, 503, "readonly"), { status: 503, redis: "readonly" });
      await assert.rejects(TestClient.connect(node.url, "Late"), /SERVER_UNAVAILABLE/);
      await admin.replicaof("NO", "ONE");
      assert.deepEqual(await healthBecomes(node, 200), { status: 200, redis: "up" });
      (await TestClient.connect(node.url, "Back")).close();
    } finally {
      admin.disconnect();
      await stopNode(node);
      await Promise.all([redis.remove(), other.remove()]);
    }
  });

  it("a hung Redis (SIGSTOP): /health says so and new players are refused at once; it answers again after SIGCONT", async () => {
    const redis = await RedisProcess.start();
    const node = await startNode({ REDIS_URL: redis.url });
    try {
      await untilLogged(node, "redis.up");
      redis.process?.kill("SIGSTOP");
      assert.deepEqual(await healthBecomes(node, 503, "unresponsive"), { status: 503, redis: "unresponsive" });
      await assert.rejects(TestClient.connect(node.url, "Late"), /SERVER_UNAVAILABLE/);
      redis.process?.kill("SIGCONT");
      assert.deepEqual(await healthBecomes(node, 200), { status: 200, redis: "up" });
    } finally {
      redis.process?.kill("SIGCONT");
      await stopNode(node);
      await redis.remove();
    }
  });

  it("Redis gone for good: a waiting player still gets its computer rival", async () => {
    const redis = await RedisProcess.start();
    const node = await startNode({ REDIS_URL: redis.url, JANKEN_CPU_WAIT_MS: "1500" });
    const opened: TestClient[] = [];
    try {
      await untilLogged(node, "redis.up");
      const player = await TestClient.connect(node.url, "Alone");
      opened.push(player);
      player.setupPublic();
      await player.next("MATCHING");
      await redis.remove();
      const open = await player.next<Open>("OPEN", 15_000);
      assert.ok(open.players.some((p) => p.id.startsWith("cpu-")));
    } finally {
      for (const c of opened) c.close();
      await stopNode(node);
      await redis.remove();
    }
  });
});
