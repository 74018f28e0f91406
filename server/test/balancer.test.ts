import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { join } from "node:path";
import { describe, it } from "node:test";
import { CLUSTER_MAIN, exited, freePort, RedisProcess, startNode, stopNode, type NodeProcess } from "./cluster_harness";
import { TestClient } from "./helpers";

type Open = { room: string };
type Results = { winner: string | null };

const HAPROXY_CFG = join(__dirname, "..", "..", "..", "deploy", "haproxy.cfg");

/**
 * Pairs up clients and plays one game each; every request of a session must reach its node. Half
 * stay on long-polling, half upgrade to WebSocket as the game's client does.
 */
async function playThrough(url: string, count: number): Promise<void> {
  const clients = await Promise.all(
    Array.from({ length: count }, (_, i) => TestClient.connect(url, `P${i}`, i % 2 === 0 ? ["polling"] : ["polling", "websocket"])),
  );
  try {
    for (const c of clients) c.setupPublic();
    const opens = await Promise.all(clients.map((c) => c.next<Open>("OPEN", 10_000)));
    clients.forEach((c, i) => c.emit((opens[i] as Open).room, { attack: i % 3 }));
    const results = await Promise.all(clients.map((c) => c.next<Results>("RESULTS", 10_000)));
    assert.equal(results.length, count);
    assert.ok(clients.every((c) => c.socket.connected));
  } finally {
    for (const c of clients) c.close();
  }
}

describe("balancers in front of the nodes", () => {
  it("npm run cluster: nodes behind the sticky balancer serve long-polling and WebSocket sessions", async () => {
    const redis = await RedisProcess.start();
    let primary: NodeProcess | undefined;
    try {
      primary = await startNode({ REDIS_URL: redis.url, JANKEN_NODES: "2" }, CLUSTER_MAIN);
      // Both workers are up once two nodes hold a lease.
      for (let i = 0; i < 200 && primary.logs.filter((l) => l.event === "node.started").length < 2; i++) {
        await new Promise((resolve) => setTimeout(resolve, 25));
      }
      await playThrough(primary.url, 6);
      const health = (await (await fetch(`${primary.url}/health`)).json()) as { status: string };
      assert.equal(health.status, "ok");
    } finally {
      const code = primary ? (primary.child.kill("SIGTERM"), await exited(primary.child)) : 0;
      await redis.remove();
      assert.equal(code, 0);
    }
  });

  it("haproxy (deploy/haproxy.cfg) sticks every session to its node", async () => {
    const redis = await RedisProcess.start();
    const nodes = await Promise.all([0, 1].map(() => startNode({ REDIS_URL: redis.url })));
    const port = await freePort();
    const haproxy = spawn("haproxy", ["-f", HAPROXY_CFG, "-db"], {
      env: { ...process.env, JANKEN_LB_BIND: `127.0.0.1:${port}`, JANKEN_NODE1: `127.0.0.1:${nodes[0]?.port}`, JANKEN_NODE2: `127.0.0.1:${nodes[1]?.port}` },
      stdio: ["ignore", "ignore", "pipe"],
    });
    let errors = "";
    haproxy.stderr?.on("data", (d: Buffer) => (errors += d.toString()));
    try {
      const url = `http://127.0.0.1:${port}`;
      for (let i = 0; i < 200; i++) {
        const ok = await fetch(`${url}/health`).then((r) => r.ok, () => false);
        if (ok) break;
        assert.equal(haproxy.exitCode, null, errors);
        await new Promise((resolve) => setTimeout(resolve, 25));
      }
      // Every session stays on its node (a request reaching the other node breaks it), and the
      // sessions spread over both nodes. A node whose first health checks were slow on a busy
      // machine is out of the rotation for a moment, so rounds go on until both have served one.
      const served = () => nodes.filter((node) => node.logs.some((l) => l.event === "public.join")).length;
      for (let round = 0; round < 5 && (round === 0 || served() < nodes.length); round++) await playThrough(url, 8);
      assert.equal(served(), nodes.length, "the balancer sent every session to the same node");
    } finally {
      const done = exited(haproxy);
      haproxy.kill("SIGTERM");
      await done;
      await Promise.all(nodes.map((n) => stopNode(n)));
      await redis.remove();
    }
  });
});
