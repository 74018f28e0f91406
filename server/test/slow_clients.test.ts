// Slow clients: connections that send their request a byte now and then, or never. Real node
// processes (one with few file descriptors) and haproxy with the shipped configuration; the slow
// clients come from 127.0.0.2, the players and health checks from 127.0.0.1.

import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { connect, type Socket } from "node:net";
import { join } from "node:path";
import { describe, it } from "node:test";
import { exited, freePort, RedisProcess, startNode, stopNode } from "./cluster_harness";
import { sleep, TestClient } from "./helpers";

const HAPROXY_CFG = join(__dirname, "..", "..", "..", "deploy", "haproxy.cfg");

/** Connections from `from` that start a request and then send one byte of it every 500 ms. */
class SlowClients {
  readonly sockets: Socket[] = [];
  closed = 0;
  private timer: NodeJS.Timeout;

  constructor(port: number, count: number, from = "127.0.0.2") {
    for (let i = 0; i < count; i++) {
      const socket = connect({ port, host: "127.0.0.1", localAddress: from });
      socket.on("error", () => undefined);
      socket.on("close", () => (this.closed += 1));
      socket.on("connect", () => socket.write("GET /health HTTP/1.1\r\nHost: janken\r\nX-Slow: "));
      this.sockets.push(socket);
    }
    this.timer = setInterval(() => {
      for (const s of this.sockets) if (!s.destroyed && !s.connecting) s.write("a");
    }, 500);
  }

  close(): void {
    clearInterval(this.timer);
    for (const s of this.sockets) s.destroy();
  }
}

async function health(url: string): Promise<number> {
  return fetch(`${url}/health`, { signal: AbortSignal.timeout(5000) }).then((r) => r.status, () => 0);
}

/** A player from 127.0.0.1 gets into public play. */
async function playerGetsIn(url: string): Promise<void> {
  const player = await TestClient.connect(url, "P");
  try {
    player.setupPublic();
    await player.next("MATCHING", 10_000);
  } finally {
    player.close();
  }
}

async function until(condition: () => boolean, what: string): Promise<void> {
  for (let i = 0; i < 600 && !condition(); i++) await sleep(50);
  assert.ok(condition(), what);
}

describe("slow clients", () => {
  it("a node: one address's slow connections are held to its share, /health and players still get in, and a dribbled request is cut off", async () => {
    const node = await startNode({ JANKEN_MAX_SOCKETS_PER_ADDRESS: "40", JANKEN_HTTP_REQUEST_TIMEOUT_MS: "2000" }, undefined, 300);
    const slow = new SlowClients(node.port, 400);
    try {
      // Far more connections than the node has descriptors: all beyond the address's share are closed at once.
      await until(() => slow.closed >= 360, `only ${slow.closed} of the 360 connections beyond the share were closed`);
      assert.equal(await health(node.url), 200);
      await playerGetsIn(node.url);
      // The ones left are cut off once their request has taken too long.
      await until(() => slow.closed === 400, `${400 - slow.closed} dribbled requests still open`);
      assert.deepEqual(node.logs.filter((l) => l.event === "process.uncaught"), []);
    } finally {
      slow.close();
      await stopNode(node);
    }
  });

  it("haproxy with the shipped configuration: one address's slow connections are held to its share, and players still get in", async () => {
    const redis = await RedisProcess.start();
    const nodes = await Promise.all([0, 1].map(() => startNode({ REDIS_URL: redis.url, JANKEN_TRUST_PROXY: "1" })));
    const port = await freePort();
    const haproxy = spawn("haproxy", ["-f", HAPROXY_CFG, "-db"], {
      env: { ...process.env, JANKEN_LB_BIND: `127.0.0.1:${port}`, JANKEN_NODE1: `127.0.0.1:${nodes[0]?.port}`, JANKEN_NODE2: `127.0.0.1:${nodes[1]?.port}` },
      stdio: ["ignore", "ignore", "pipe"],
    });
    let errors = "";
    haproxy.stderr?.on("data", (d: Buffer) => (errors += d.toString()));
    const url = `http://127.0.0.1:${port}`;
    let slow: SlowClients | undefined;
    try {
      for (let i = 0; i < 200 && (await health(url)) !== 200; i++) {
        assert.equal(haproxy.exitCode, null, errors);
        await sleep(25);
      }
      slow = new SlowClients(port, 300);
      const held = slow;
      await until(() => held.closed >= 200, `only ${held.closed} of the 200 connections beyond the share were closed`);
      assert.equal(await health(url), 200);
      await playerGetsIn(url);
    } finally {
      slow?.close();
      const done = exited(haproxy);
      haproxy.kill("SIGTERM");
      await done;
      await Promise.all(nodes.map((n) => stopNode(n)));
      await redis.remove();
    }
  });
});
