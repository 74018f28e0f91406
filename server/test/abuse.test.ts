import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { startServer, TestClient, type Running } from "./helpers";

type Open = { room: string };
type Update = { players: { id: string }[]; maxPlayers: number; gameType: number; turns: number };

function deep(depth: number): unknown {
  let value: unknown = { attack: 1 };
  for (let i = 0; i < depth; i++) value = { type: "SETUP", maxPlayers: value };
  return value;
}

const BAD_PAYLOADS: unknown[] = [
  undefined, null, 0, -1, 1e308, "x", "", true, [], [1, 2, 3], {}, { attack: "1" }, { attack: 1.5 }, { attack: -1 },
  { attack: 5 }, { attack: null }, { attack: [0] }, { attack: { valueOf: 1 } }, { type: 5 }, { type: "ATTACK" },
  { type: "ATTACK", attack: 3 }, { type: "ATTACK", attack: 4 }, { type: "SETUP" }, { type: "SETUP", maxPlayers: 1e9 },
  { type: "SETUP", maxPlayers: -2 }, { type: "SETUP", turns: null }, { type: "SETUP", match_type: "1" },
  { type: "HORN" }, { type: "HORN", player: 7 }, { type: "HORN", player: "x".repeat(500) }, { type: "READYTOMATCH" },
  { type: "START", extra: [1, 2] }, { connectionType: "BOTH" }, { connectionType: ["PUBLIC"] },
  JSON.parse('{"__proto__": {"polluted": true}, "type": "START"}'), JSON.parse('{"constructor": {"prototype": {"polluted": true}}}'),
  deep(40), Buffer.from([1, 2, 3]), { attack: Buffer.from("1") },
];

async function publicPair(srv: Running): Promise<[TestClient, TestClient, string]> {
  const a = await TestClient.connect(srv.url, "A");
  const b = await TestClient.connect(srv.url, "B");
  a.setupPublic();
  b.setupPublic();
  const [oa] = await Promise.all([a.next<Open>("OPEN"), b.next<Open>("OPEN")]);
  return [a, b, oa.room];
}

describe("trust nobody", () => {
  it("ignores malformed payloads, strangers and wrong senders, and keeps serving", async () => {
    const srv = await startServer({ JANKEN_RATE_BURST: "100000", JANKEN_RATE_PER_SEC: "100000" });
    const [a, b, room] = await publicPair(srv);
    const owner = await TestClient.connect(srv.url, "Owner");
    owner.setupPrivate("Owner");
    const code = (await owner.next<{ roomId: string }>("JOINED")).roomId;
    const member = await TestClient.connect(srv.url, "Member");
    member.setupPrivate("Member", code);
    await member.next("JOINED");
    const stranger = await TestClient.connect(srv.url, "Stranger");
    const clients = [a, b, owner, member, stranger];
    try {
      const events = ["SETUP", "ENDSESSION", room, code, "OPEN", "RESULTS", "__proto__", "constructor", "toString", "", "x".repeat(80)];
      for (const event of events) for (const payload of BAD_PAYLOADS) stranger.emit(event, payload);
      // The stranger is in neither the game nor the room: its well-formed messages are ignored too.
      stranger.emit(room, { attack: 1 });
      for (const p of [{ type: "START" }, { type: "SETUP", maxPlayers: 8 }, { type: "ATTACK", attack: 1 }]) stranger.emit(code, p);
      // The players themselves send garbage on their own events (a room that is not full cannot start).
      owner.emit(code, { type: "SETUP", maxPlayers: 4 });
      const legalPublicHand = (p: unknown) => typeof p === "object" && p !== null && [3, 4].includes((p as { attack?: unknown }).attack as number);
      for (const payload of BAD_PAYLOADS) {
        if (!legalPublicHand(payload)) a.emit(room, payload);
        owner.emit(code, payload);
        member.emit(code, payload);
      }
      member.emit(code, { type: "SETUP", maxPlayers: 8 });
      member.emit(code, { type: "START" });
      // A private member may not attack a public game either.
      member.emit(room, { attack: 0 });

      // The public game is untouched: only the real hands count.
      a.emit(room, { attack: 0 });
      b.emit(room, { attack: 2 });
      const r = await a.next<Record<string, unknown>>("RESULTS");
      assert.deepEqual(r, { winner: a.id, ko: 0, [a.id]: [0], [b.id]: [2] });

      // The private room is as it was: its owner's next request is answered from the old state.
      owner.emit(code, { type: "SETUP", turns: 3 });
      let u: Update;
      do u = await owner.next<Update>("UPDATE"); while (u.turns !== 3);
      assert.deepEqual([u.players.length, u.maxPlayers, u.gameType], [2, 4, 0]);
      assert.equal(member.pending("MATCH").length, 0);
      assert.equal(stranger.pending("JOINED").length + stranger.pending("OPEN").length, 0);

      assert.equal(({} as Record<string, unknown>).polluted, undefined);
      assert.deepEqual(srv.logs.filter((l) => l.event === "handler.error"), []);
      const health = await fetch(`${srv.url}/health`);
      assert.equal(health.status, 200);
      assert.equal(((await health.json()) as { status: string }).status, "ok");
    } finally {
      for (const c of clients) c.close();
      await srv.close();
    }
  });

  it("limits message size and rate per socket without disturbing the others", async () => {
    const srv = await startServer({ JANKEN_RATE_PER_SEC: "20", JANKEN_RATE_BURST: "40", JANKEN_FLOOD_DISCONNECT: "100" });
    const [a, b, room] = await publicPair(srv);
    const clients = [a, b];
    try {
      for (const transport of ["websocket", "polling"] as const) {
        const big = await TestClient.connect(srv.url, `big-${transport}`, [transport]);
        clients.push(big);
        const gone = new Promise<void>((resolve) => big.socket.once("disconnect", () => resolve()));
        big.emit("SETUP", { name: "x".repeat(10_000), character: "boylee", connectionType: "PUBLIC" });
        await gone;
      }

      const flooder = await TestClient.connect(srv.url, "flooder", ["websocket"]);
      clients.push(flooder);
      const gone = new Promise<void>((resolve) => flooder.socket.once("disconnect", () => resolve()));
      for (let i = 0; i < 500; i++) flooder.emit(room, { attack: 0 });
      await gone;
      assert.ok(srv.logs.some((l) => l.event === "socket.flood_disconnect"));

      a.emit(room, { attack: 1 });
      b.emit(room, { attack: 0 });
      assert.equal((await a.next<{ winner: string }>("RESULTS")).winner, a.id);
      assert.equal(srv.server.publicArena.playerCount, 2);
    } finally {
      for (const c of clients) c.close();
      await srv.close();
    }
  });

  it("a message over the rate limit never reaches the game", async () => {
    const srv = await startServer({ JANKEN_RATE_PER_SEC: "1", JANKEN_RATE_BURST: "5", JANKEN_FLOOD_DISCONNECT: "1000" });
    const client = await TestClient.connect(srv.url, "eager", ["websocket"]);
    try {
      for (let i = 0; i < 30; i++) client.emit("SETUP", { name: 7 });
      await client.settled();
      const handled = srv.logs.filter((l) => l.event === "setup.invalid" && l.socket === client.id).length;
      assert.ok(handled >= 1 && handled <= 7, `${handled} of 30 messages reached the game past a burst of 5`);
    } finally {
      client.close();
      await srv.close();
    }
  });

  it("bounds and cleans names; unknown fighters get the default one", async () => {
    const srv = await startServer();
    const clients: TestClient[] = [];
    try {
      const cases: [unknown, unknown, string, string][] = [
        ["   Spaced Out   ", "oldwoman", "Spaced Out", "oldwoman"],
        ["A very long name that goes on and on", "referee", "A very long name tha", "referee"],
        ["\u202eevil\u0007", "dragon", "evil", "boylee"],
        ["   ", 12, "Player", "boylee"],
        [{ toString: "x" }, null, "Player", "boylee"],
      ];
      for (const [name, character, expectedName, expectedCharacter] of cases) {
        const c = await TestClient.connect(srv.url, "n");
        clients.push(c);
        c.emit("SETUP", { name, character, connectionType: "PRIVATE" });
        const u = await c.next<{ players: { name: string; identifier: string }[] }>("UPDATE");
        assert.deepEqual([u.players[0]?.name, u.players[0]?.identifier], [expectedName, expectedCharacter]);
      }
      // A second SETUP on the same connection changes nothing.
      const first = clients[0] as TestClient;
      first.setupPublic("Other");
      await first.settled();
      assert.equal(first.pending("MATCHING").length, 0);
      assert.equal(srv.server.publicArena.playerCount, 0);
    } finally {
      for (const c of clients) c.close();
      await srv.close();
    }
  });
});
