import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { CpuNames } from "../src/public_seats";
import { startServer, TestClient, type Running } from "./helpers";

type Open = {
  room: string;
  turns: number;
  players: { id: string; name: string; lives: number; streak: number; identifier: string }[];
  superPowers: { magicWand: number; zandoka: number };
};
type Results = Record<string, unknown> & { winner: string | null; ko: number };
type Totals = { victories: number; defeats: number; ties: number; floor: number; kos: number };

function entry(open: Open, id: string) {
  const found = open.players.find((p) => p.id === id);
  assert.ok(found, `player ${id} in OPEN`);
  return found;
}

/** Reads the players-online counts until one equals `count`. */
async function untilPlayers(client: TestClient, count: number): Promise<void> {
  for (;;) {
    const update = await client.next<{ players: number }>("UPDATEPLAYERS");
    if (update.players === count) return;
  }
}

/** Both clients get the same new room; returns each one's OPEN. */
async function opened(a: TestClient, b: TestClient): Promise<[Open, Open]> {
  const [oa, ob] = await Promise.all([a.next<Open>("OPEN"), b.next<Open>("OPEN")]);
  assert.equal(oa.room, ob.room);
  assert.deepEqual(oa.players, ob.players);
  return [oa, ob];
}

/** Sends each side's hands on the room's event and returns the RESULTS both received. */
async function round(room: string, a: TestClient, handsA: number[], b: TestClient, handsB: number[]): Promise<Results> {
  for (const h of handsA) a.emit(room, { attack: h });
  for (const h of handsB) b.emit(room, { attack: h });
  const [ra, rb] = await Promise.all([a.next<Results>("RESULTS"), b.next<Results>("RESULTS")]);
  assert.deepEqual(ra, rb);
  return ra;
}

describe("public play between two clients", () => {
  let srv: Running;
  let a: TestClient;
  let b: TestClient;
  before(async () => {
    srv = await startServer({ JANKEN_CPU_WAIT_MS: "800" });
    a = await TestClient.connect(srv.url, "A");
    b = await TestClient.connect(srv.url, "B");
  });
  after(async () => {
    a.close();
    b.close();
    await srv.close();
  });

  it("ties replay the room, super powers spend stock, three wins knock out and end the session", async () => {
    a.setupPublic("  Alice  ", "oldman");
    b.setupPublic("Bob", "no-such-fighter");
    await Promise.all([a.next("MATCHING"), b.next("MATCHING")]);
    const first = await a.next<{ ranking: number; total: number }>("UPDATERANKING");
    assert.equal(first.ranking, 1);
    await untilPlayers(b, 2);

    let [oa, ob] = await opened(a, b);
    const room = oa.room;
    assert.equal(oa.turns, 1);
    a.skip("UPDATERANKING");
    b.skip("UPDATERANKING");
    assert.deepEqual(entry(oa, a.id), { id: a.id, name: "Alice", lives: 3, streak: 0, identifier: "oldman" });
    assert.deepEqual(entry(oa, b.id), { id: b.id, name: "Bob", lives: 3, streak: 0, identifier: "boylee" });
    assert.deepEqual(oa.superPowers, { magicWand: 1, zandoka: 1 });
    assert.deepEqual(ob.superPowers, { magicWand: 1, zandoka: 1 });

    // A tie: no winner, the same room plays again, nobody is sent back to matching.
    let r = await round(room, a, [0], b, [0]);
    assert.deepEqual(r, { winner: null, ko: 0, [a.id]: [0], [b.id]: [0] });

    // Two super attacks tie; both charges are spent.
    r = await round(room, a, [4], b, [4]);
    assert.deepEqual(r, { winner: null, ko: 0, [a.id]: [4], [b.id]: [4] });
    assert.equal(a.pending("MATCHING").length, 0);

    // B has no super attack left: its 4 is ignored and its Rock loses to A's magic wand.
    r = await round(room, a, [3], b, [4, 0]);
    assert.deepEqual(r, { winner: a.id, ko: 0, [a.id]: [3], [b.id]: [0] });
    assert.deepEqual(await a.next("UPDATERANKING"), { ranking: 1, total: 2 });
    assert.deepEqual(await b.next("UPDATERANKING"), { ranking: 2, total: 2 });
    await Promise.all([a.next("MATCHING"), b.next("MATCHING")]);

    // Second game: A has no magic wand left, so its 3 is ignored and its Paper counts.
    [oa, ob] = await opened(a, b);
    assert.notEqual(oa.room, room);
    assert.deepEqual(oa.superPowers, { magicWand: 0, zandoka: 0 });
    assert.deepEqual(ob.superPowers, { magicWand: 1, zandoka: 0 });
    assert.equal(entry(oa, a.id).streak, 1);
    assert.equal(entry(oa, b.id).lives, 2);
    r = await round(oa.room, a, [3, 1], b, [0]);
    assert.deepEqual(r, { winner: a.id, ko: 0, [a.id]: [1], [b.id]: [0] });

    // Third win in a row: B reaches 0 lives (a knockout), A at full lives earns a super power.
    [oa] = await opened(a, b);
    assert.equal(entry(oa, b.id).lives, 1);
    r = await round(oa.room, a, [2], b, [1]);
    assert.deepEqual(r, { winner: a.id, ko: 1, [a.id]: [2], [b.id]: [1] });
    assert.deepEqual(await b.next<Totals>("ENDSESSION"), { victories: 0, defeats: 3, ties: 2, floor: -3, kos: 0 });

    // A, alone now, gets the computer after the wait; the reward shows in its stock.
    await a.next("MATCHING");
    const cpuOpen = await a.next<Open>("OPEN", 3000);
    const cpu = cpuOpen.players.find((p) => p.id !== a.id);
    assert.ok(cpu && CpuNames.includes(cpu.name), `the computer has a player's name, not ${cpu?.name}`);
    assert.equal(cpuOpen.superPowers.magicWand + cpuOpen.superPowers.zandoka, 1);
    assert.deepEqual(entry(cpuOpen, a.id), { id: a.id, name: "Alice", lives: 3, streak: 0, identifier: "oldman" });

    // Leaving in the middle of a game loses it: one more defeat, floor 3 -> 2.
    a.emit("ENDSESSION");
    assert.deepEqual(await a.next<Totals>("ENDSESSION"), { victories: 3, defeats: 1, ties: 2, floor: 2, kos: 1 });
    assert.equal(a.pending("RESULTS").length, 0, "the leaver is not sent the game it forfeited");
  });
});

describe("public play: super attack, life back, triple games", () => {
  it("a super attack wins at once; three wins give a life back", async () => {
    const srv = await startServer({ JANKEN_CPU_WAIT_MS: "600" });
    const c = await TestClient.connect(srv.url, "C");
    const d = await TestClient.connect(srv.url, "D");
    try {
      c.setupPublic();
      d.setupPublic();
      let [oc] = await opened(c, d);
      // D launches its super attack before anybody has played a hand.
      d.emit(oc.room, { attack: 4 });
      let r = await c.next<Results>("RESULTS");
      assert.deepEqual(r, { winner: d.id, ko: 0, [c.id]: [], [d.id]: [4] });
      await d.next("RESULTS");

      for (let game = 0; game < 3; game++) {
        [oc] = await opened(c, d);
        r = await round(oc.room, c, [1], d, [0]);
        assert.equal(r.winner, c.id);
      }
      assert.equal(r.ko, 1);
      await d.next("ENDSESSION");
      const cpuOpen = await c.next<Open>("OPEN", 3000);
      assert.deepEqual(
        { lives: entry(cpuOpen, c.id).lives, streak: entry(cpuOpen, c.id).streak },
        { lives: 3, streak: 0 },
        "the third win in a row gave the lost life back",
      );
    } finally {
      c.close();
      d.close();
      await srv.close();
    }
  });

  it("a triple game is the sum of its turns; a tied one replays, a fourth hand is ignored", async () => {
    const srv = await startServer({ JANKEN_TRIPLE_CHANCE: "1" });
    const e = await TestClient.connect(srv.url, "E");
    const f = await TestClient.connect(srv.url, "F");
    try {
      e.setupPublic();
      f.setupPublic();
      const [oe] = await opened(e, f);
      assert.equal(oe.turns, 3);
      // Win, tie, loss: a tie.
      let r = await round(oe.room, e, [0, 1, 2], f, [2, 1, 0]);
      assert.deepEqual(r, { winner: null, ko: 0, [e.id]: [0, 1, 2], [f.id]: [2, 1, 0] });
      // Win, tie, tie: a win; the extra hand is not part of the game.
      r = await round(oe.room, e, [0, 0, 0, 1], f, [2, 0, 0]);
      assert.deepEqual(r, { winner: e.id, ko: 0, [e.id]: [0, 0, 0], [f.id]: [2, 0, 0] });
    } finally {
      e.close();
      f.close();
      await srv.close();
    }
  });
});

describe("public play: the computer, lost turns, leavers, idle players", () => {
  it("a lone player is paired with a computer opponent", async () => {
    const srv = await startServer({ JANKEN_CPU_WAIT_MS: "100" });
    const k = await TestClient.connect(srv.url, "K");
    try {
      k.setupPublic();
      await k.next("MATCHING");
      const open = await k.next<Open>("OPEN");
      const cpu = open.players.find((p) => p.id !== k.id);
      assert.ok(cpu);
      assert.match(cpu.id, /^cpu-/);
      assert.ok(CpuNames.includes(cpu.name), cpu.name);
      assert.notEqual(cpu.name, "K");
      assert.equal(cpu.lives, 3);
      k.emit(open.room, { attack: 0 });
      const r = await k.next<Results>("RESULTS");
      const cpuHands = r[cpu.id] as number[];
      assert.equal(cpuHands.length, 1);
      assert.ok([0, 1, 2].includes(cpuHands[0] as number));
      assert.deepEqual(r[k.id], [0]);
    } finally {
      k.close();
      await srv.close();
    }
  });

  it("missing hands are lost turns; a disconnect loses the game in progress", async () => {
    const srv = await startServer({ JANKEN_HAND_TIMEOUT_MS: "300" });
    const g = await TestClient.connect(srv.url, "G");
    const h = await TestClient.connect(srv.url, "H");
    try {
      g.setupPublic();
      h.setupPublic();
      const [og] = await opened(g, h);
      g.emit(og.room, { attack: 2 });
      const r = await g.next<Results>("RESULTS", 2000);
      assert.deepEqual(r, { winner: g.id, ko: 0, [g.id]: [2], [h.id]: [-1] });

      await opened(g, h);
      const leaver = h.id;
      h.close();
      const left = await g.next<Results>("RESULTS", 2000);
      assert.deepEqual(left, { winner: g.id, ko: 0, [g.id]: [-1], [leaver]: [-1] });
      await g.next("MATCHING");
      await untilPlayers(g, 2);
      await untilPlayers(g, 1);
    } finally {
      g.close();
      h.close();
      await srv.close();
    }
  });

  it("two players who never play end their runs instead of tying for ever", async () => {
    const srv = await startServer({ JANKEN_HAND_TIMEOUT_MS: "50", JANKEN_IDLE_GAMES: "2" });
    const i = await TestClient.connect(srv.url, "I");
    const j = await TestClient.connect(srv.url, "J");
    try {
      i.setupPublic();
      j.setupPublic();
      await opened(i, j);
      const totals = await i.next<Totals>("ENDSESSION", 2000);
      assert.deepEqual(totals, { victories: 0, defeats: 0, ties: 2, floor: 0, kos: 0 });
      await j.next("ENDSESSION");
      assert.equal(srv.server.publicArena.playerCount, 0);
    } finally {
      i.close();
      j.close();
      await srv.close();
    }
  });
});
