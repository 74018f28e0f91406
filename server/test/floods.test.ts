// Cheap ways to make the server work for nothing: guessing room codes, asking to join the
// namespace again and again, sending malformed packets, sending events with no game, and seating
// one connection in two rooms at once.

import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { Redis } from "ioredis";
import { RedisProcess, startNode, stopNode, untilLogged } from "./cluster_harness";
import { sleep, startServer, TestClient } from "./helpers";

/** An Engine.IO session by long-polling: its id, a way to post packets and to read what comes back. */
async function engineSession(url: string): Promise<{ post(body: string): Promise<number>; poll(): Promise<string> }> {
  const base = `${url}/socket.io/?EIO=4&transport=polling`;
  const open = await (await fetch(base)).text();
  const sid = (JSON.parse(open.slice(1)) as { sid: string }).sid;
  return {
    post: async (body) => (await fetch(`${base}&sid=${sid}`, { method: "POST", body })).status,
    poll: async () => {
      const response = await fetch(`${base}&sid=${sid}`, { signal: AbortSignal.timeout(5000) }).catch(() => undefined);
      return response ? response.text() : "";
    },
  };
}

describe("floods and guesses", () => {
  it("an address guessing room codes is held to a few tries a minute, without a log line per miss", async () => {
    const srv = await startServer({ JANKEN_JOINS_PER_ADDRESS_BURST: "10", JANKEN_LOG_LEVEL: "info" });
    const guesser = await TestClient.connect(srv.url, "Guesser");
    try {
      const answers: string[] = [];
      for (let i = 0; i < 30; i++) {
        guesser.setupPrivate("Guesser", `ZZZZZZ${String(i).padStart(2, "2").replace(/[01]/g, "9")}`);
        answers.push((await guesser.next<{ code: string }>("JKERROR")).code);
      }
      assert.deepEqual(answers.slice(0, 10), Array(10).fill("ROOM_NO_EXISTS"));
      assert.ok(answers.slice(10).every((code) => code === "SERVER_FULL"));
      assert.equal(srv.logs.filter((l) => l.event === "room.no_such_room").length, 0);
    } finally {
      guesser.close();
      await srv.close();
    }
  });

  it("a connection that asks to join the namespace again and again is closed; malformed packets log no stack", async () => {
    const srv = await startServer({ JANKEN_LOG_LEVEL: "info" });
    try {
      const session = await engineSession(srv.url);
      // Fifty CONNECT packets in one request (the batch separator is 0x1e).
      await session.post(Array(50).fill("40").join("\x1e"));
      let answers = "";
      for (let i = 0; i < 20; i++) {
        const text = await session.poll();
        answers += text;
        if (text === "" || text.includes("1") && !text.includes("40{")) break;
      }
      assert.ok((answers.match(/40\{"sid"/g) ?? []).length <= 4, answers.slice(0, 200));

      for (let i = 0; i < 10; i++) {
        const bad = await engineSession(srv.url);
        await bad.post("4\x1e42[\"SETUP\",{bad");
        await bad.poll();
      }
      const faults = srv.logs.filter((l) => l.event === "socket.error" || l.event === "socket.bad_packet");
      assert.ok(faults.length <= 1, JSON.stringify(faults).slice(0, 300));
      assert.ok(faults.every((l) => !JSON.stringify(l).includes("stack")));
    } finally {
      await srv.close();
    }
  });

  it("a cluster node: events from a connection with no game cost Redis nothing, and one connection is seated in one room only", async () => {
    const redis = await RedisProcess.start();
    const env = { REDIS_URL: redis.url, JANKEN_RATE_BURST: "100000", JANKEN_RATE_PER_SEC: "100000" };
    const nodes = await Promise.all([0, 1, 2].map(() => startNode(env)));
    const admin = new Redis(redis.url);
    const opened: TestClient[] = [];
    try {
      await Promise.all(nodes.map((n) => untilLogged(n, "redis.up")));
      const [n1, n2, n3] = nodes as [typeof nodes[0], typeof nodes[0], typeof nodes[0]];
      const idle = await TestClient.connect(n1.url, "Idle");
      opened.push(idle);
      const commands = async (): Promise<number> => Number(/total_commands_processed:(\d+)/.exec(await admin.info("stats"))?.[1]);
      const before = await commands();
      for (let i = 0; i < 500; i++) idle.emit(`room-${i}`, { attack: 1 });
      idle.emit("SETUP", { nonsense: true }); // answered by nothing, but it comes after the flood
      const ping = await TestClient.connect(n1.url, "Ping");
      opened.push(ping);
      ping.setupPublic();
      await ping.next("MATCHING");
      // Without a game, the 500 events stay on their node: what Redis did meanwhile is the nodes' own chatter.
      assert.ok((await commands()) - before < 150);

      // Two rooms on two other nodes; one connection asks for both at once.
      const codes: string[] = [];
      for (const node of [n2, n3]) {
        const owner = await TestClient.connect(node.url, "Owner");
        opened.push(owner);
        owner.setupPrivate();
        codes.push((await owner.next<{ roomId: string }>("JOINED")).roomId);
      }
      const both = await TestClient.connect(n1.url, "Both");
      opened.push(both);
      both.setupPrivate("Both", codes[0]);
      both.setupPrivate("Both", codes[1]);
      await both.next("JOINED", 10_000);
      await sleep(500); // a second seat, were there one, would be written by now
      // Ask each room's owner who sits there: the connection is in exactly one of them.
      const seats = await Promise.all(codes.map(async (code) => {
        const data = await admin.hget(`janken:room:${code}`, "data");
        return ((JSON.parse(data as string) as { players: { id: string }[] }).players).some((p) => p.id === both.id);
      }));
      assert.equal(seats.filter(Boolean).length, 1);
      assert.equal(both.pending("JOINED").length, 0);
    } finally {
      for (const c of opened) c.close();
      admin.disconnect();
      await Promise.all(nodes.map((n) => stopNode(n)));
      await redis.remove();
    }
  });
});
