import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { logged, sleep, startServer, TestClient } from "./helpers";
import { FaultProxy } from "./proxy";

type Open = { room: string; players: { id: string; lives: number; streak: number }[] };
type Results = Record<string, unknown> & { winner: string | null; ko: number };

const HAND_TIMEOUT_MS = 1500;

describe("a dropped connection resumes its session", () => {
  it("public: same id, run intact, missed events in order, the game waits for the player", async () => {
    const srv = await startServer({ JANKEN_GRACE_MS: "20000", JANKEN_HAND_TIMEOUT_MS: String(HAND_TIMEOUT_MS) });
    const proxy = await FaultProxy.start(srv.port);
    const b = await TestClient.resumable(proxy.url, "B");
    const a = await TestClient.connect(srv.url, "A");
    try {
      b.setupPublic();
      await b.next("MATCHING");
      const id = b.id;
      let back = b.reconnected();
      proxy.cut();
      await logged(srv, "public.away", { player: id });
      // A arrives while B is away: B is not paired, but hears the new count once it is back.
      b.skip("UPDATEPLAYERS");
      a.setupPublic();
      await a.next("MATCHING");
      proxy.restore();
      await back;
      assert.equal(b.socket.recovered, true);
      assert.equal(b.id, id);
      assert.deepEqual(b.pending("UPDATEPLAYERS"), [{ players: 2 }]);
      // The client sends SETUP again on every connection: it changes nothing.
      b.setupPublic();

      let [oa] = await Promise.all([a.next<Open>("OPEN"), b.next<Open>("OPEN")]);
      a.emit(oa.room, { attack: 0 });
      b.emit(oa.room, { attack: 2 });
      assert.equal((await b.next<Results>("RESULTS")).winner, a.id);
      await a.next("RESULTS");
      [oa] = await Promise.all([a.next<Open>("OPEN"), b.next<Open>("OPEN")]);
      a.emit(oa.room, { attack: 0 });
      await a.settled();
      back = b.reconnected();
      proxy.cut();
      await logged(srv, "public.away", { player: id, state: "playing" });
      // The rival hears that B is away, and for how long the server holds it.
      assert.deepEqual(await a.next("PLAYERAWAY"), { id, name: "B", seconds: 20 });
      // Longer than the hand clock: had it run on, B would have lost this game by timing out.
      await sleep(HAND_TIMEOUT_MS + 300);
      proxy.restore();
      await back;
      assert.deepEqual(await a.next("PLAYERBACK"), { id });
      assert.equal(b.socket.recovered, true);
      assert.deepEqual(a.pending("RESULTS"), []);
      b.emit(oa.room, { attack: 1 });
      const results = await a.next<Results>("RESULTS");
      assert.deepEqual(results, { winner: b.id, ko: 0, [a.id]: [0], [b.id]: [1] });
      assert.deepEqual(await b.next<Results>("RESULTS"), results);

      const next = await b.next<Open>("OPEN");
      const mine = next.players.find((p) => p.id === b.id);
      assert.deepEqual(mine && { lives: mine.lives, streak: mine.streak }, { lives: 2, streak: 1 });
      // A deliberate leave in the middle of a game still costs that game.
      b.emit("ENDSESSION");
      assert.deepEqual(await b.next("ENDSESSION"), { victories: 1, defeats: 2, ties: 0, floor: -1, kos: 0 });
    } finally {
      a.close();
      b.close();
      proxy.close();
      await srv.close();
    }
  });

  it("past the grace period the game is lost, and the client is told its session is gone", async () => {
    const srv = await startServer({ JANKEN_GRACE_MS: "300" });
    const proxy = await FaultProxy.start(srv.port);
    const a = await TestClient.connect(srv.url, "A");
    const b = await TestClient.resumable(proxy.url, "B");
    try {
      a.setupPublic();
      b.setupPublic();
      const [oa] = await Promise.all([a.next<Open>("OPEN"), b.next<Open>("OPEN")]);
      a.emit(oa.room, { attack: 0 });
      const id = b.id;
      const back = b.reconnected();
      proxy.cut();
      const results = await a.next<Results>("RESULTS", 10_000);
      assert.equal(results.winner, a.id);
      await a.next("MATCHING");
      await logged(srv, "session.expired", { socket: id });
      proxy.restore();
      await back;

      assert.equal(b.socket.recovered, false);
      assert.notEqual(b.id, id);
      assert.deepEqual(await b.next("SESSIONLOST"), { code: "SESSION_LOST" });
      // No silent fresh run on that connection.
      b.skip("MATCHING");
      b.setupPublic();
      await b.next("SESSIONLOST");
      assert.deepEqual(b.pending("MATCHING"), []);
      assert.equal(srv.server.publicArena.has(b.id), false);
    } finally {
      a.close();
      b.close();
      proxy.close();
      await srv.close();
    }
  });

  it("private: the seat is kept (the room stays full), missed updates arrive, the match waits for its fighter", async () => {
    const srv = await startServer({ JANKEN_GRACE_MS: "20000", JANKEN_HAND_TIMEOUT_MS: String(HAND_TIMEOUT_MS) });
    const proxy = await FaultProxy.start(srv.port);
    const owner = await TestClient.connect(srv.url, "Owner");
    const b = await TestClient.resumable(proxy.url, "B");
    const late = await TestClient.connect(srv.url, "Late");
    try {
      owner.setupPrivate();
      const { roomId: code } = await owner.next<{ roomId: string }>("JOINED");
      b.setupPrivate("B", code);
      await b.next("JOINED");
      await b.next("UPDATE");

      const id = b.id;
      let back = b.reconnected();
      proxy.cut();
      await logged(srv, "room.away", { player: id });
      assert.deepEqual(await owner.next("PLAYERAWAY"), { id, name: "B", seconds: 20 });
      late.setupPrivate("Late", code);
      assert.deepEqual(await late.next("JKERROR"), { code: "ROOM_FULL" });
      b.skip("UPDATE");
      owner.emit(code, { type: "SETUP", turns: 3 });
      owner.emit(code, { type: "SETUP", turns: 1 });
      await owner.next("UPDATE");
      await owner.next("UPDATE");
      proxy.restore();
      await back;
      assert.deepEqual(await owner.next("PLAYERBACK"), { id });
      assert.equal(b.socket.recovered, true);
      assert.equal(b.id, id);
      assert.deepEqual(
        b.pending("UPDATE").map((u) => (u as { turns: number }).turns),
        [3, 1],
      );

      owner.emit(code, { type: "START" });
      await Promise.all([owner.next("MATCH"), b.next("MATCH")]);
      owner.emit(code, { type: "ATTACK", attack: 0 });
      await owner.settled();
      back = b.reconnected();
      proxy.cut();
      await logged(srv, "room.away", { player: id });
      await sleep(HAND_TIMEOUT_MS + 300);
      proxy.restore();
      await back;
      assert.equal(b.socket.recovered, true);
      assert.deepEqual(owner.pending("RESULTS"), []);
      b.emit(code, { type: "ATTACK", attack: 1 });
      const results = await owner.next<{ winner: string; players: { id: string; attack: number[] }[] }>("RESULTS");
      assert.equal(results.winner, id);
      assert.deepEqual(results.players.find((p) => p.id === id)?.attack, [1]);
      assert.deepEqual(await b.next("FINISH"), { winner: id });
    } finally {
      owner.close();
      b.close();
      late.close();
      proxy.close();
      await srv.close();
    }
  });
  it("one process keeps the last JANKEN_JOURNAL_LENGTH events of a dropped player, no more", async () => {
    const length = 8;
    const srv = await startServer({ JANKEN_GRACE_MS: "20000", JANKEN_JOURNAL_LENGTH: String(length) });
    const proxy = await FaultProxy.start(srv.port);
    const cases = [
      { missed: 3, recovered: true },
      { missed: length, recovered: true },
      { missed: length + 1, recovered: false },
    ];
    const clients = await Promise.all(cases.map((_, i) => TestClient.resumable(proxy.url, `P${i}`)));
    try {
      for (const client of clients) {
        client.setupPrivate();
        await client.next("UPDATE");
      }
      const ids = clients.map((c) => c.id);
      const back = clients.map((c) => c.reconnected());
      proxy.cut();
      for (const id of ids) await logged(srv, "room.away", { player: id });
      cases.forEach(({ missed }, i) => {
        for (let n = 1; n <= missed; n++) srv.server.io.to(ids[i] as string).emit("UPDATE", { n });
      });
      proxy.restore();
      await Promise.all(back);
      cases.forEach(({ missed, recovered }, i) => {
        const client = clients[i] as TestClient;
        assert.equal(client.socket.recovered, recovered, `missed ${missed}`);
        if (recovered) {
          assert.equal(client.id, ids[i]);
          assert.deepEqual(client.pending("UPDATE"), Array.from({ length: missed }, (_, k) => ({ n: k + 1 })));
        } else {
          assert.notEqual(client.id, ids[i]);
          assert.deepEqual(client.pending("UPDATE"), []);
        }
      });
      assert.deepEqual(await (clients[2] as TestClient).next("SESSIONLOST"), { code: "SESSION_LOST" });
    } finally {
      for (const client of clients) client.close();
      proxy.close();
      await srv.close();
    }
  });
});
