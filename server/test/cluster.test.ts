import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { RedisProcess, startNode, stopNode, untilLogged, type NodeProcess } from "./cluster_harness";
import { TestClient } from "./helpers";
import { FaultProxy } from "./proxy";

type Open = { room: string; players: { id: string; lives: number; streak: number }[] };
type Results = Record<string, unknown> & { winner: string | null; ko: number };
type Match = { match: { players: { id: string }[]; turns: number } };

/**
 * A room on one node joined from another: the join is passed to the owner through the nodes'
 * channel, and its answer comes back through the stream. Both directions, so that every node's
 * reading of both is tried.
 */
async function joinAcross(nodes: [NodeProcess, NodeProcess], opened: TestClient[]): Promise<void> {
  for (const [host, visitor] of [nodes, [nodes[1], nodes[0]]] as const) {
    const owner = await TestClient.connect(host.url, "Owner");
    const guest = await TestClient.connect(visitor.url, "Guest");
    opened.push(owner, guest);
    owner.setupPrivate();
    const { roomId: code } = await owner.next<{ roomId: string }>("JOINED");
    guest.setupPrivate("Guest", code);
    assert.deepEqual(await guest.next("JOINED"), { roomId: code });
  }
}

const unhandled = (node: NodeProcess): unknown[] => node.logs.filter((l) => l.event === "process.unhandled_rejection");

describe("a cluster of nodes on one Redis", () => {
  let redis: RedisProcess;
  let nodes: NodeProcess[] = [];
  const clients: TestClient[] = [];
  const client = async (url: string, label: string): Promise<TestClient> => {
    const c = await TestClient.connect(url, label);
    clients.push(c);
    return c;
  };

  before(async () => {
    redis = await RedisProcess.start();
    nodes = await Promise.all([0, 1, 2].map(() => startNode({ REDIS_URL: redis.url, JANKEN_SEED: "3", JANKEN_HORN_COOLDOWN_MS: "0" })));
    // A node listens before it reaches Redis, and refuses sessions until then.
    await Promise.all(nodes.map((n) => untilLogged(n, "redis.up")));
  });
  after(async () => {
    for (const c of clients) c.close();
    await Promise.all(nodes.map((n) => stopNode(n)));
    await redis.remove();
  });

  it("pairs two players on different nodes and plays their run to a knockout", async () => {
    const [n1, n2] = nodes as [NodeProcess, NodeProcess];
    const a = await client(n1.url, "A");
    const b = await client(n2.url, "B");
    a.setupPublic();
    b.setupPublic();
    for (let game = 1; game <= 3; game++) {
      const [oa, ob] = await Promise.all([a.next<Open>("OPEN"), b.next<Open>("OPEN")]);
      assert.equal(oa.room, ob.room);
      assert.equal(oa.players.find((p) => p.id === b.id)?.lives, 4 - game);
      a.emit(oa.room, { attack: 0 });
      b.emit(ob.room, { attack: 2 });
      const [ra, rb] = await Promise.all([a.next<Results>("RESULTS"), b.next<Results>("RESULTS")]);
      assert.deepEqual(ra, rb);
      assert.equal(ra.winner, a.id);
      assert.equal(ra.ko, game === 3 ? 1 : 0);
    }
    assert.deepEqual(await b.next("ENDSESSION"), { victories: 0, defeats: 3, ties: 0, floor: -3, kos: 0 });
    const ranking = await a.next<{ ranking: number; total: number }>("UPDATERANKING");
    assert.equal(typeof ranking.total, "number");
    a.emit("ENDSESSION");
    assert.deepEqual(await a.next("ENDSESSION"), { victories: 3, defeats: 0, ties: 0, floor: 3, kos: 1 });
  });

  it("a player back through another node while its old line still looks open: that line closes quietly, the game goes on", async () => {
    const [n1, n2] = nodes as [NodeProcess, NodeProcess];
    const line = await FaultProxy.start(n1.port);
    try {
      const a = await TestClient.resumable(line.url, "A");
      clients.push(a);
      const b = await client(n1.url, "B");
      a.setupPublic();
      b.setupPublic();
      const [oa] = await Promise.all([a.next<Open>("OPEN"), b.next<Open>("OPEN")]);
      const id = a.id;
      const back = a.reconnected();
      line.moveTo(n2.port);
      await back;
      assert.equal(a.id, id);
      assert.ok(a.socket.recovered);
      await untilLogged(n1, "session.displaced");
      // The run stays on its node; the hands and the results cross to and from the new line.
      a.emit(oa.room, { attack: 0 });
      b.emit(oa.room, { attack: 2 });
      const [ra, rb] = await Promise.all([a.next<Results>("RESULTS"), b.next<Results>("RESULTS")]);
      assert.deepEqual(ra, rb);
      assert.equal(ra.winner, a.id);
      await Promise.all([a.next("MATCHING"), b.next("MATCHING")]);
    } finally {
      line.close();
    }
  });

  it("plays a private room hosted on one node, joined from another, watched from a third", async () => {
    const [n1, n2, n3] = nodes as [NodeProcess, NodeProcess, NodeProcess];
    const owner = await client(n1.url, "Owner");
    const guest = await client(n2.url, "Guest");
    const fan = await client(n3.url, "Fan");
    owner.setupPrivate();
    const { roomId: code } = await owner.next<{ roomId: string }>("JOINED");
    guest.setupPrivate("Guest", code.toLowerCase());
    assert.deepEqual(await guest.next("JOINED"), { roomId: code });
    owner.emit(code, { type: "SETUP", match_type: 1 });
    owner.emit(code, { type: "SETUP", maxPlayers: 3 });
    fan.setupPrivate("Fan", code);
    await fan.next("JOINED");
    for (;;) {
      const update = await owner.next<{ players: unknown[]; maxPlayers: number }>("UPDATE");
      if (update.players.length === 3 && update.maxPlayers === 3) break;
    }
    owner.emit(code, { type: "START" });
    const everyone = [owner, guest, fan];
    // All-vs-all of three: matches until one is left; the one who sits out cheers.
    for (;;) {
      const matches = await Promise.all(everyone.map((c) => c.next<Match | { winner: string }>("MATCH", 8000).catch(() => undefined)));
      const first = matches[0] as Match | undefined;
      if (!first) break;
      const ids = first.match.players.map((p) => p.id);
      const fighters = everyone.filter((c) => ids.includes(c.id));
      const spectator = everyone.find((c) => !ids.includes(c.id)) as TestClient;
      spectator.emit(code, { type: "HORN", player: ids[0] });
      for (const f of fighters) await f.next("HORN");
      fighters[0]?.emit(code, { type: "ATTACK", attack: 0 });
      fighters[1]?.emit(code, { type: "ATTACK", attack: 2 });
      const results = await Promise.all(everyone.map((c) => c.next<{ winner: string }>("RESULTS")));
      assert.equal(results[0]?.winner, fighters[0]?.id);
      spectator.emit(code, { type: "READYTOMATCH" });
      const lives = await owner.next<{ players: { id: string; lives: number }[] }>("UPDATEDEATHMATCH");
      if (lives.players.filter((p) => p.lives > 0).length === 1) break;
    }
    const finish = await Promise.all(everyone.map((c) => c.next<{ winner: string }>("FINISH")));
    assert.ok(everyone.some((c) => c.id === finish[0]?.winner));
    assert.ok(finish.every((f) => f.winner === finish[0]?.winner));
  });

  it("never gives one code to two rooms, and seats no more than a room holds", async () => {
    const creators = await Promise.all(Array.from({ length: 200 }, (_, i) => client((nodes[i % 3] as NodeProcess).url, `C${i}`)));
    for (const c of creators) c.setupPrivate();
    const codes = await Promise.all(creators.map((c) => c.next<{ roomId: string }>("JOINED", 10_000)));
    assert.equal(new Set(codes.map((c) => c.roomId)).size, creators.length);
    for (const c of creators) c.close();

    const host = await client((nodes[0] as NodeProcess).url, "Host");
    host.setupPrivate();
    const { roomId: code } = await host.next<{ roomId: string }>("JOINED");
    const joiners = await Promise.all(Array.from({ length: 5 }, (_, i) => client((nodes[i % 3] as NodeProcess).url, `J${i}`)));
    for (const j of joiners) j.setupPrivate("J", code);
    const answers = await Promise.all(
      joiners.map((j) => Promise.race([j.next("JOINED", 10_000).then(() => "joined"), j.next("JKERROR", 10_000).then(() => "full")])),
    );
    assert.deepEqual(answers.filter((a) => a === "joined").length, 1);
    assert.deepEqual(answers.filter((a) => a === "full").length, 4);
  });
});

describe("a cluster that loses a node or its Redis", () => {
  it("a node killed mid-match: its players are recovered on another node and play on", async () => {
    const redis = await RedisProcess.start();
    const env = { REDIS_URL: redis.url, JANKEN_LEASE_MS: "1500", JANKEN_SEED: "5" };
    const n1 = await startNode(env);
    const n2 = await startNode(env);
    await Promise.all([untilLogged(n1, "redis.up"), untilLogged(n2, "redis.up")]);
    const balancer = await FaultProxy.start([n1.port, n2.port]);
    const a = await TestClient.resumable(balancer.url, "A");
    const b = await TestClient.resumable(balancer.url, "B");
    const owner = await TestClient.resumable(balancer.url, "Owner");
    const guest = await TestClient.resumable(balancer.url, "Guest");
    try {
      a.setupPublic();
      b.setupPublic();
      let [oa] = await Promise.all([a.next<Open>("OPEN"), b.next<Open>("OPEN")]);
      a.emit(oa.room, { attack: 0 });
      b.emit(oa.room, { attack: 2 });
      await Promise.all([a.next("RESULTS"), b.next("RESULTS")]);
      [oa] = await Promise.all([a.next<Open>("OPEN"), b.next<Open>("OPEN")]);
      a.emit(oa.room, { attack: 1 });

      owner.setupPrivate();
      const { roomId: code } = await owner.next<{ roomId: string }>("JOINED");
      guest.setupPrivate("Guest", code);
      await guest.next("JOINED");

      const ids = [a.id, b.id, owner.id, guest.id];
      const back = [a, b, owner, guest].map((c) => c.reconnected());
      a.skip("MATCHING");
      b.skip("MATCHING");
      await stopNode(n1, "SIGKILL");
      await Promise.all(back);
      assert.deepEqual([a.id, b.id, owner.id, guest.id], ids);
      assert.ok([a, b, owner, guest].every((c) => c.socket.recovered));
      await untilLogged(n2, "node.take_over");

      // The game in progress is played again from the run as it stood after the last decided game.
      const [ra, rb] = await Promise.all([a.next<Open>("OPEN", 10_000), b.next<Open>("OPEN", 10_000)]);
      assert.equal(ra.room, rb.room);
      assert.deepEqual(ra.players.find((p) => p.id === b.id)?.lives, 2);
      assert.deepEqual(ra.players.find((p) => p.id === a.id)?.streak, 1);
      a.emit(ra.room, { attack: 1 });
      b.emit(rb.room, { attack: 0 });
      assert.equal((await a.next<Results>("RESULTS")).winner, a.id);

      // The room goes on: its owner starts it and it is played to its champion.
      owner.emit(code, { type: "START" });
      await Promise.all([owner.next("MATCH", 10_000), guest.next("MATCH", 10_000)]);
      owner.emit(code, { type: "ATTACK", attack: 2 });
      guest.emit(code, { type: "ATTACK", attack: 1 });
      assert.deepEqual(await guest.next("FINISH"), { winner: owner.id });
    } finally {
      for (const c of [a, b, owner, guest]) c.close();
      balancer.close();
      await Promise.all([stopNode(n1), stopNode(n2)]);
      await redis.remove();
    }
  });

  it("counts the connections of one address across the nodes, and frees them when a node dies", async () => {
    const redis = await RedisProcess.start();
    const env = { REDIS_URL: redis.url, JANKEN_MAX_CONNECTIONS_PER_ADDRESS: "2", JANKEN_LEASE_MS: "600" };
    const [n1, n2] = await Promise.all([startNode(env), startNode(env)]);
    await Promise.all([untilLogged(n1, "redis.up"), untilLogged(n2, "redis.up")]);
    const opened: TestClient[] = [];
    /** Connects and starts a run: "full" when refused, "in" when admitted. */
    const attempt = async (url: string): Promise<"in" | "full"> => {
      const c = await TestClient.connect(url, "P");
      opened.push(c);
      c.setupPublic();
      return Promise.race([c.next("MATCHING", 5000).then(() => "in" as const), c.next("JKERROR", 5000).then(() => "full" as const)]);
    };
    /** Tries until admitted (bounded): a place freed on one node reaches Redis a moment later. */
    const admitted = async (url: string): Promise<boolean> => {
      for (let i = 0; i < 300; i++) {
        if ((await attempt(url)) === "in") return true;
        await new Promise((resolve) => setTimeout(resolve, 20));
      }
      return false;
    };
    try {
      assert.equal(await attempt(n1.url), "in");
      assert.equal(await attempt(n2.url), "in");
      assert.equal(await attempt(n1.url), "full");
      assert.equal(await attempt(n2.url), "full");
      opened[1]?.close();
      assert.ok(await admitted(n1.url));
      // The two connections of a dead node stop counting once it is taken over.
      await stopNode(n1, "SIGKILL");
      assert.ok(await admitted(n2.url));
    } finally {
      for (const c of opened) c.close();
      await Promise.all([stopNode(n1), stopNode(n2)]);
      await redis.remove();
    }
  });

  it("a node started before its Redis: one clear line, sessions refused, then it joins the cluster and serves", async () => {
    const redis = await RedisProcess.reserve();
    const early = await startNode({ REDIS_URL: redis.url });
    let late: NodeProcess | undefined;
    const opened: TestClient[] = [];
    const client = async (node: NodeProcess, label: string): Promise<TestClient> => {
      const c = await TestClient.connect(node.url, label);
      opened.push(c);
      return c;
    };
    try {
      const down = await untilLogged(early, "redis.down");
      assert.equal(down.redis, `127.0.0.1:${redis.port}`);
      assert.equal(down.retrying, true);
      const health = await fetch(`${early.url}/health`);
      assert.equal(health.status, 503);
      assert.equal(((await health.json()) as { redis: string }).redis, "down");
      await assert.rejects(TestClient.connect(early.url, "Early"), /SERVER_UNAVAILABLE/);

      await redis.run();
      await untilLogged(early, "redis.up");
      late = await startNode({ REDIS_URL: redis.url });
      await untilLogged(late, "redis.up");
      assert.equal((await fetch(`${early.url}/health`)).status, 200);

      // A public game between the two nodes: the pairing, the hands and the results cross.
      const a = await client(early, "A");
      const b = await client(late, "B");
      a.setupPublic();
      b.setupPublic();
      const [oa, ob] = await Promise.all([a.next<Open>("OPEN", 10_000), b.next<Open>("OPEN", 10_000)]);
      assert.equal(oa.room, ob.room);
      a.emit(oa.room, { attack: 0 });
      b.emit(ob.room, { attack: 2 });
      const [ra, rb] = await Promise.all([a.next<Results>("RESULTS"), b.next<Results>("RESULTS")]);
      assert.deepEqual(ra, rb);
      assert.equal(ra.winner, a.id);

      await joinAcross([early, late], opened);

      assert.equal(early.logs.filter((l) => l.event === "redis.down").length, 1);
      assert.deepEqual(unhandled(early), []);
    } finally {
      for (const c of opened) c.close();
      await Promise.all([stopNode(early), late && stopNode(late)]);
      await redis.remove();
    }
  });

  it("a node stopped while its Redis is away stops cleanly", async () => {
    const redis = await RedisProcess.reserve();
    const node = await startNode({ REDIS_URL: redis.url });
    try {
      await untilLogged(node, "redis.down");
      await stopNode(node);
      assert.equal(node.child.exitCode, 0);
      assert.deepEqual(node.logs.filter((l) => l.level === "error" && l.event !== "redis.down"), []);
    } finally {
      await redis.remove();
    }
  });

  it("Redis restarted mid-run: the nodes say so, refuse new sessions, and go on with nothing lost", async () => {
    const redis = await RedisProcess.start();
    // The players go back to the queue after each result; the pairing waits a second, so that A's
    // end of session comes before a third game could be opened for the two of them (leaving a
    // game in play is a defeat).
    const settings = { REDIS_URL: redis.url, JANKEN_PAIR_DELAY_MS: "1000" };
    const [node, other] = await Promise.all([startNode(settings), startNode(settings)]);
    await Promise.all([untilLogged(node, "redis.up"), untilLogged(other, "redis.up")]);
    const opened: TestClient[] = [];
    const a = await TestClient.connect(node.url, "A");
    const b = await TestClient.connect(node.url, "B");
    const health = async (): Promise<{ status: string; redis: string }> =>
      (await fetch(`${node.url}/health`)).json() as Promise<{ status: string; redis: string }>;
    try {
      a.setupPublic();
      b.setupPublic();
      const [oa] = await Promise.all([a.next<Open>("OPEN", 10_000), b.next<Open>("OPEN", 10_000)]);
      a.emit(oa.room, { attack: 0 });
      b.emit(oa.room, { attack: 2 });
      await Promise.all([a.next("RESULTS"), b.next("RESULTS"), a.next("MATCHING"), b.next("MATCHING")]);

      await redis.stop();
      await untilLogged(node, "redis.down");
      const down = await health();
      assert.deepEqual({ status: down.status, redis: down.redis }, { status: "degraded", redis: "down" });
      await assert.rejects(TestClient.connect(node.url, "Late"), /SERVER_UNAVAILABLE/);

      const marks = [node.logs.length, other.logs.length];
      await redis.run();
      await Promise.all([untilLogged(node, "redis.up", marks[0]), untilLogged(other, "redis.up", marks[1])]);
      assert.equal((await health()).status, "ok");
      // The nodes hear each other again.
      await joinAcross([node, other], opened);
      const [ob] = await Promise.all([a.next<Open>("OPEN", 10_000), b.next<Open>("OPEN", 10_000)]);
      assert.equal(ob.players.find((p) => p.id === b.id)?.lives, 2);
      a.emit(ob.room, { attack: 1 });
      b.emit(ob.room, { attack: 0 });
      await a.next("RESULTS");
      a.emit("ENDSESSION");
      assert.deepEqual(await a.next("ENDSESSION"), { victories: 2, defeats: 0, ties: 0, floor: 2, kos: 0 });
      const late = await TestClient.connect(node.url, "Late");
      late.close();
      assert.deepEqual([...unhandled(node), ...unhandled(other)], []);
    } finally {
      for (const c of [a, b, ...opened]) c.close();
      await Promise.all([stopNode(node), stopNode(other)]);
      await redis.remove();
    }
  });
});
