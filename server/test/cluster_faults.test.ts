// The cluster under faults a healthy run never shows: a node stalled past its lease, a Redis that
// answers slowly, a player quiet for longer than its journal would live.

import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { Redis } from "ioredis";
import { RedisProcess, startNode, stopNode, untilLogged } from "./cluster_harness";
import { TestClient } from "./helpers";
import { DelayProxy, FaultProxy } from "./proxy";

type Open = { room: string };
type Results = Record<string, unknown> & { winner: string | null };

const JOURNAL = "janken:log:";

describe("a cluster under faults", () => {
  it("a node stalled past its lease is fenced: it lets go of its games, its players resume on the new owner, nothing stale reaches them", async () => {
    const redis = await RedisProcess.start();
    const env = { REDIS_URL: redis.url, JANKEN_LEASE_MS: "1500", JANKEN_SEED: "11", JANKEN_HAND_TIMEOUT_MS: "60000" };
    const stalled = await startNode(env);
    const heir = await startNode(env);
    await Promise.all([untilLogged(stalled, "redis.up"), untilLogged(heir, "redis.up")]);
    const [a, b, owner, guest] = await Promise.all(["A", "B", "Owner", "Guest"].map((l) => TestClient.resumable(stalled.url, l)));
    const players = [a, b, owner, guest] as TestClient[];
    try {
      // A public run with one decided game and a second one in progress, and a room mid-match,
      // all owned by the node about to stall.
      a!.setupPublic();
      b!.setupPublic();
      const [first] = await Promise.all([a!.next<Open>("OPEN"), b!.next<Open>("OPEN")]);
      a!.emit(first.room, { attack: 0 });
      b!.emit(first.room, { attack: 2 });
      await Promise.all([a!.next("RESULTS"), b!.next("RESULTS")]);
      const [stale] = await Promise.all([a!.next<Open>("OPEN"), b!.next<Open>("OPEN")]);
      owner!.setupPrivate();
      const { roomId: code } = await owner!.next<{ roomId: string }>("JOINED");
      guest!.setupPrivate("Guest", code);
      await guest!.next("JOINED");
      owner!.emit(code, { type: "START" });
      await Promise.all([owner!.next("MATCH"), guest!.next("MATCH")]);

      const resumed = players.map((c) => c.reconnected());
      stalled.child.kill("SIGSTOP");
      await untilLogged(heir, "node.take_over", 0, 15_000);
      // Hands for the stalled node's copy of the game, waiting in its socket buffers: B would win it.
      a!.emit(stale.room, { attack: 2 });
      b!.emit(stale.room, { attack: 0 });
      stalled.child.kill("SIGCONT");


      // The heir plays the game again: A wins it, and both sides see the same result.
      const [replay] = await Promise.all([a!.next<Open>("OPEN", 10_000), b!.next<Open>("OPEN", 10_000)]);
      assert.notEqual(replay.room, stale.room);
      a!.emit(replay.room, { attack: 0 });
      b!.emit(replay.room, { attack: 2 });
      const [ra, rb] = await Promise.all([a!.next<Results>("RESULTS", 10_000), b!.next<Results>("RESULTS", 10_000)]);
      assert.deepEqual(ra, rb);
      assert.equal(ra.winner, a!.id);
      // The run as the cluster keeps it: the stale game never counted (saved before RESULTS went out).
      const reader = new Redis(redis.url);
      const run = JSON.parse((await reader.hget(`janken:run:${a!.id}`, "data")) as string) as Record<string, number>;
      reader.disconnect();
      assert.deepEqual([run.victories, run.defeats, run.floor], [2, 0, 2]);

      // The room's match is started again by the heir, and it names one champion.
      await Promise.all([owner!.next("MATCH", 10_000), guest!.next("MATCH", 10_000)]);
      owner!.emit(code, { type: "ATTACK", attack: 2 });
      guest!.emit(code, { type: "ATTACK", attack: 1 });
      assert.deepEqual(await guest!.next("FINISH", 10_000), { winner: owner!.id });
      assert.deepEqual(await owner!.next("FINISH", 10_000), { winner: owner!.id });

      // The stalled node closed its players' connections; each resumed its session.
      await Promise.race([
        Promise.all(resumed),
        new Promise((_, reject) => setTimeout(() => reject(new Error("the stalled node's players did not resume")), 20_000).unref()),
      ]);
      assert.ok(players.every((c) => c.socket.recovered));
      // Nothing the stalled node decided after it was taken over reached anyone.
      for (const c of [a!, b!]) assert.deepEqual(c.received.filter((r) => r.event === "RESULTS").map((r) => (r.payload as Results).winner), [a!.id, a!.id]);
      for (const c of [owner!, guest!]) assert.equal(c.received.filter((r) => r.event === "FINISH").length, 1);
    } catch (e) {
      if (process.env.DEBUG_FAULTS) {
        for (const [n, l] of [["X", stalled], ["Y", heir]] as const) for (const r of l.logs) if (!String(r.event).startsWith("socket.")) console.log(n, JSON.stringify(r));
        for (const c of players) console.log(c.label, c.id, JSON.stringify(c.received));
      }
      throw e;
    } finally {
      for (const c of players) c?.close();
      stalled.child.kill("SIGCONT");
      await Promise.all([stopNode(stalled), stopNode(heir)]);
      await redis.remove();
    }
  });

  it("a guest's hand for a room on another node, sent while the owner is cut off from Redis, still reaches the owner, once", async () => {
    const redis = await RedisProcess.start();
    const env = { REDIS_URL: redis.url, JANKEN_HAND_TIMEOUT_MS: "60000", JANKEN_LEASE_MS: "60000" };
    // The owner's node reaches Redis through a line that can be cut; the guest's node directly.
    const hostLine = await FaultProxy.start(redis.port);
    const [host, visited] = await Promise.all([startNode({ ...env, REDIS_URL: `redis://127.0.0.1:${hostLine.port}` }), startNode(env)]);
    const opened: TestClient[] = [];
    try {
      await Promise.all([untilLogged(host, "redis.up"), untilLogged(visited, "redis.up")]);
      const owner = await TestClient.connect(host.url, "Owner");
      const guest = await TestClient.connect(visited.url, "Guest");
      opened.push(owner, guest);
      owner.setupPrivate();
      const { roomId: code } = await owner.next<{ roomId: string }>("JOINED");
      guest.setupPrivate("Guest", code);
      await guest.next("JOINED");
      owner.emit(code, { type: "START" });
      await Promise.all([owner.next("MATCH"), guest.next("MATCH")]);

      const mark = host.logs.length;
      hostLine.cut();
      await untilLogged(host, "redis.down", mark);
      guest.emit(code, { type: "ATTACK", attack: 2 });
      guest.emit(code, { type: "ATTACK", attack: 0 }); // a second hand is ignored, whenever it arrives
      // The guest's node passes the hands on at once; the owner hears of them only once it is back.
      await new Promise((resolve) => setTimeout(resolve, 500));
      hostLine.restore();
      await untilLogged(host, "redis.up", mark);
      owner.emit(code, { type: "ATTACK", attack: 1 });
      const results = await owner.next<{ players: { id: string; attack: number[] }[] }>("RESULTS", 10_000);
      assert.deepEqual(results.players.find((p) => p.id === guest.id)?.attack, [2]);
      assert.deepEqual(await guest.next("FINISH", 10_000), { winner: guest.id });
    } finally {
      for (const c of opened) c.close();
      await Promise.all([stopNode(host), stopNode(visited)]);
      hostLine.close();
      await redis.remove();
    }
  });

  it("an event reaches its player only once Redis holds it, however slowly Redis answers", async () => {
    const redis = await RedisProcess.start();
    // Every byte between the node and Redis waits 40 ms each way.
    const slow = await DelayProxy.start(redis.port, 40);
    const node = await startNode({ REDIS_URL: `redis://127.0.0.1:${slow.port}` });
    const reader = new Redis(redis.url, { lazyConnect: true });
    await reader.connect();
    const clients: TestClient[] = [];
    try {
      await untilLogged(node, "redis.up", 0, 15_000);
      const written: Promise<boolean>[] = [];
      for (const label of ["A", "B"]) {
        const c = await TestClient.connect(node.url, label);
        clients.push(c);
        // Looks the event's offset up in the player's journal the moment it arrives.
        c.socket.onAny((...args: unknown[]) => {
          const offset = args[args.length - 1];
          written.push(reader.lrange(JOURNAL + c.id, 0, -1).then((entries) => entries.some((e) => (JSON.parse(e) as unknown[]).at(-1) === offset)));
        });
      }
      const [a, b] = clients as [TestClient, TestClient];
      a.setupPublic();
      b.setupPublic();
      const [open] = await Promise.all([a.next<Open>("OPEN", 10_000), b.next<Open>("OPEN", 10_000)]);
      a.emit(open.room, { attack: 0 });
      b.emit(open.room, { attack: 2 });
      await Promise.all([a.next("RESULTS", 10_000), b.next("RESULTS", 10_000), a.next("MATCHING", 10_000)]);
      const seen = await Promise.all(written);
      assert.ok(seen.length >= 8);
      assert.deepEqual(seen.filter((inJournal) => !inJournal).length, 0);
    } finally {
      for (const c of clients) c.close();
      reader.disconnect();
      await stopNode(node);
      slow.close();
      await redis.remove();
    }
  });

  it("a player quiet for longer than the grace period is still resumed after a drop; a lost session frees its seat at once", async () => {
    const redis = await RedisProcess.start();
    // Journals would live 4 s after their last event; the owner then says nothing for 6.5 s.
    const node = await startNode({ REDIS_URL: redis.url, JANKEN_GRACE_MS: "2000" });
    const line = await FaultProxy.start(node.port);
    const opened: TestClient[] = [];
    try {
      await untilLogged(node, "redis.up");
      const owner = await TestClient.resumable(line.url, "Owner");
      const guest = await TestClient.connect(node.url, "Guest");
      opened.push(owner, guest);
      owner.setupPrivate();
      const { roomId: code } = await owner.next<{ roomId: string }>("JOINED");
      guest.setupPrivate("Guest", code);
      await guest.next("JOINED");
      const quietUntil = Date.now() + 6500;
      while (Date.now() < quietUntil) await new Promise((resolve) => setTimeout(resolve, 250));
      const id = owner.id;
      let back = owner.reconnected();
      line.cut();
      line.restore();
      await back;
      assert.equal(owner.id, id);
      assert.ok(owner.socket.recovered);

      // Its client comes back naming an offset the journal never held: the session is lost, and
      // so is the seat, so the player's new connection finds room in its own room.
      (owner.socket as unknown as { _lastOffset: string })._lastOffset = `${id}.unknown`;
      back = owner.reconnected();
      line.cut();
      line.restore();
      await back;
      await owner.next("SESSIONLOST");
      const again = await TestClient.connect(node.url, "Owner");
      opened.push(again);
      again.setupPrivate("Owner", code);
      assert.deepEqual(await again.next("JOINED"), { roomId: code });
    } finally {
      for (const c of opened) c.close();
      line.close();
      await stopNode(node);
      await redis.remove();
    }
  });
});
