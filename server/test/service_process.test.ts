import assert from "node:assert/strict";
import { mkdtempSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { RedisProcess, startNode, stopNode, type NodeProcess } from "./cluster_harness";
import { call, newPlayer } from "./service_harness";

type Entries = { entries: { playerId: string; name: string; score: number }[] };

/** A finished climb of one level (accepted at once) with this score. */
async function finishClimb(url: string, token: string, score: number): Promise<void> {
  const opened = await call<{ climbId: string }>(url, "POST", "/api/v1/climbs", { token });
  const answer = await call(url, "POST", `/api/v1/climbs/${opened.body.climbId}/finish`, { token, body: { floor: 1, score, combo: 1, levels: 1 } });
  assert.equal(answer.status, 200, JSON.stringify(answer.body));
}

async function bestScore(url: string, token: string): Promise<number | undefined> {
  const answer = await call<Entries>(url, "GET", "/api/v1/leaderboards/leaderboard_score_breaker?around=me&limit=1", { token });
  return answer.body.entries[0]?.score;
}

describe("game service processes", () => {
  const nodes: NodeProcess[] = [];
  let dir: string;
  let redis: RedisProcess;
  before(async () => {
    dir = mkdtempSync(join(tmpdir(), "janken-service-proc-"));
    redis = await RedisProcess.start();
  });
  after(async () => {
    for (const node of nodes) if (node.child.exitCode === null && node.child.signalCode === null) await stopNode(node, "SIGKILL");
    await redis.remove();
    rmSync(dir, { recursive: true, force: true });
  });

  it("one process: a score answered before a SIGKILL is there after the restart, in an owner-only folder", async () => {
    const data = join(dir, "data"); // made by the server
    const first = await startNode({ JANKEN_DATA_DIR: data });
    nodes.push(first);
    const player = await newPlayer(first.url, "Kill");
    await finishClimb(first.url, player.token, 120);
    await stopNode(first, "SIGKILL");
    const second = await startNode({ JANKEN_DATA_DIR: data });
    nodes.push(second);
    assert.equal(await bestScore(second.url, player.token), 120);
    assert.equal(statSync(data).mode & 0o077, 0, "the data folder is the owner's only");
    await stopNode(second);
  });

  it("cluster: nodes share the store, and neither a killed node nor a Redis restart loses a score", async () => {
    const env = { REDIS_URL: redis.url };
    const a = await startNode(env);
    const b = await startNode(env);
    nodes.push(a, b);
    const player = await newPlayer(a.url, "Shared");
    await finishClimb(a.url, player.token, 90);
    assert.equal(await bestScore(b.url, player.token), 90, "written on one node, read on the other");
    await stopNode(a, "SIGKILL");
    await finishClimb(b.url, player.token, 140);
    await redis.stop();
    await redis.run();
    // The node reconnects by itself; its first answer after the restart has both writes.
    assert.equal(await bestScore(b.url, player.token), 140);
    const c = await startNode(env);
    nodes.push(c);
    assert.equal(await bestScore(c.url, player.token), 140);
  });
});
