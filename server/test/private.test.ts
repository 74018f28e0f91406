import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { logged, startServer, TestClient, type Running } from "./helpers";

type PlayerRecord = { id: string; name: string; identifier: string; owner: boolean; enable: boolean; lives?: number };
type Update = { players: PlayerRecord[]; maxPlayers: number; gameType: number; turns: number };
type MatchMsg = {
  matches?: ({ players: { id: string }[]; winner?: string }[] | null)[];
  round?: string | null;
  match: { players: { id: string; lives?: number }[]; turns: number };
};
type ResultsMsg = { players: { id: string; attack: number[] }[]; winner: string | null; strong?: unknown };

async function host(srv: Running, label: string): Promise<{ owner: TestClient; code: string }> {
  const owner = await TestClient.connect(srv.url, label);
  owner.setupPrivate(label);
  const joined = await owner.next<{ roomId: string }>("JOINED");
  assert.match(joined.roomId, /^[A-Z2-9]{8}$/);
  await owner.next("UPDATE");
  return { owner, code: joined.roomId };
}

async function join(srv: Running, label: string, code: string): Promise<TestClient> {
  const client = await TestClient.connect(srv.url, label);
  client.setupPrivate(label, code);
  assert.deepEqual(await client.next("JOINED"), { roomId: code.toUpperCase() });
  return client;
}

/** Reads UPDATE messages until one satisfies `test`. */
async function untilUpdate(client: TestClient, test: (u: Update) => boolean): Promise<Update> {
  for (;;) {
    const update = await client.next<Update>("UPDATE");
    if (test(update)) return update;
  }
}

/**
 * Plays a client through a run the way the game does: fighters send one hand per turn (the first
 * listed fighter wins, except the very first round of the run, a tie); spectators sound a horn,
 * try to attack (which must be ignored) and, in an all-vs-all room, say READYTOMATCH after a
 * decided match.
 */
function autoplay(client: TestClient, code: string, opts: { allVsAll: boolean; readyDelayMs?: number; sendReady?: boolean }) {
  let matchesSeen = 0;
  let current: MatchMsg | undefined;
  /** For each READYTOMATCH: the index of the result it answers and the count received when sent. */
  const readySentAt: [number, number][] = [];
  const play = (tie: boolean): void => {
    if (!current) return;
    const ids = current.match.players.map((p) => p.id);
    const me = ids.indexOf(client.id);
    if (me < 0) return;
    const hand = tie ? 0 : me === 0 ? 1 : 0;
    for (let t = 0; t < current.match.turns; t++) client.emit(code, { type: "ATTACK", attack: hand });
  };
  client.socket.on("MATCH", (m: MatchMsg) => {
    matchesSeen += 1;
    current = m;
    const ids = m.match.players.map((p) => p.id);
    if (ids.includes(client.id)) {
      // A moment's thought, as a player would take: the spectators' horns land during the match.
      const tie = matchesSeen === 1;
      setTimeout(() => play(tie), 30);
    } else {
      client.emit(code, { type: "HORN", player: ids[0] });
      client.emit(code, { type: "ATTACK", attack: 2 });
    }
  });
  client.socket.on("RESULTS", (r: ResultsMsg) => {
    const ids = current?.match.players.map((p) => p.id) ?? [];
    if (r.winner === null) {
      play(false);
      return;
    }
    if (opts.allVsAll && !ids.includes(client.id) && opts.sendReady !== false) {
      const resultIndex = client.received.length - 1;
      setTimeout(() => {
        readySentAt.push([resultIndex, client.received.length]);
        client.emit(code, { type: "READYTOMATCH" });
      }, opts.readyDelayMs ?? 0);
    }
  });
  return { readySentAt };
}

describe("private rooms: lobby", () => {
  it("answers every room error", async () => {
    const srv = await startServer({ JANKEN_MAX_ROOMS: "1" });
    const { owner, code } = await host(srv, "Owner");
    const clients: TestClient[] = [owner];
    try {
      const cases: [string, unknown, string][] = [
        ["an unknown code", "ZZZZ2222", "ROOM_NO_EXISTS"],
        ["a code that is not text", 42, "ROOM_NO_EXISTS"],
        ["a code that is not a code", "../../etc", "ROOM_NO_EXISTS"],
        ["no code while the room limit is reached", undefined, "SERVER_FULL"],
      ];
      for (const [what, roomId, expected] of cases) {
        const c = await TestClient.connect(srv.url, what);
        clients.push(c);
        c.setupPrivate("x", roomId);
        assert.deepEqual(await c.next("JKERROR"), { code: expected }, what);
      }
      clients.push(await join(srv, "Second", code));
      const third = await TestClient.connect(srv.url, "Third");
      clients.push(third);
      third.setupPrivate("Third", code);
      assert.deepEqual(await third.next("JKERROR"), { code: "ROOM_FULL" });
      // After an error the same connection may still host or join.
      const ownerId = owner.id;
      owner.close();
      await logged(srv, "room.left", { player: ownerId });
      third.setupPrivate("Third", code);
      await third.next("JOINED");
    } finally {
      for (const c of clients) c.close();
      await srv.close();
    }
  });

  it("takes configuration from the owner only, within the lists, never below the players present", async () => {
    const srv = await startServer();
    const { owner, code } = await host(srv, "Owner");
    const b = await join(srv, "B", code.toLowerCase());
    try {
      let u = await untilUpdate(owner, (x) => x.players.length === 2);
      assert.deepEqual(u, {
        players: [
          { id: owner.id, name: "Owner", identifier: "girlsan", owner: true, enable: true },
          { id: b.id, name: "B", identifier: "girlsan", owner: false, enable: true },
        ],
        maxPlayers: 2, gameType: 0, turns: 1,
      });
      const room = (payload: unknown, from = owner) => from.emit(code, payload);

      // The other player's requests change nothing and get no answer.
      await untilUpdate(b, (x) => x.players.length === 2);
      room({ type: "SETUP", turns: 3 }, b);
      room({ type: "SETUP", match_type: 1 }, b);
      room({ type: "START" }, b);
      // Two keys at once, or a value off the lists: refused; the owner is told the room as it is.
      const refused: unknown[] = [
        { type: "SETUP", turns: 3, maxPlayers: 4 },
        { type: "SETUP", turns: 2 },
        { type: "SETUP", maxPlayers: 3 },
        { type: "SETUP", maxPlayers: "8" },
        { type: "SETUP", match_type: 2 },
      ];
      for (const payload of refused) room(payload);
      const answers: Update[] = [];
      for (let i = 0; i < 3; i++) answers.push(await owner.next<Update>("UPDATE"));
      for (const a of answers) assert.deepEqual([a.maxPlayers, a.gameType, a.turns], [2, 0, 1]);
      await Promise.all([owner.settled(), b.settled()]);
      assert.equal(b.pending("UPDATE").length, 0, "refused requests are answered to the owner only");
      assert.equal(owner.pending("MATCH").length + b.pending("MATCH").length, 0);

      const steps: [Record<string, unknown>, [number, number, number]][] = [
        [{ type: "SETUP", turns: 3 }, [2, 0, 3]],
        [{ type: "SETUP", match_type: 1 }, [2, 1, 3]],
        [{ type: "SETUP", maxPlayers: 5 }, [5, 1, 3]],
        [{ type: "SETUP", match_type: 0 }, [8, 0, 3]], // 5 is not a tournament size: raised to 8
        [{ type: "SETUP", match_type: 1 }, [8, 1, 3]],
        [{ type: "SETUP", maxPlayers: 3 }, [3, 1, 3]],
        [{ type: "SETUP", match_type: 0 }, [4, 0, 3]], // 3 becomes 4
        [{ type: "SETUP", maxPlayers: 2 }, [2, 0, 3]],
      ];
      for (const [payload, expected] of steps) {
        room(payload);
        u = await owner.next<Update>("UPDATE");
        assert.deepEqual([u.maxPlayers, u.gameType, u.turns], expected, JSON.stringify(payload));
        const seen = await b.next<Update>("UPDATE");
        assert.deepEqual(seen, u);
      }

      // The owner leaves: the room goes to the next player.
      owner.close();
      u = await untilUpdate(b, (x) => x.players.length === 1);
      assert.deepEqual(u.players, [{ id: b.id, name: "B", identifier: "girlsan", owner: true, enable: true }]);
      b.emit(code, { type: "SETUP", maxPlayers: 4 });
      u = await b.next<Update>("UPDATE");
      assert.equal(u.maxPlayers, 4);
      // A room cannot be made smaller than the players in it.
      const c = await join(srv, "C", code);
      const d = await join(srv, "D", code);
      await untilUpdate(b, (x) => x.players.length === 3);
      b.emit(code, { type: "SETUP", maxPlayers: 2 });
      u = await untilUpdate(b, () => true);
      assert.equal(u.maxPlayers, 4);
      c.close();
      d.close();
    } finally {
      owner.close();
      b.close();
      await srv.close();
    }
  });
});

describe("private rooms: runs of matches", () => {
  it("plays a tournament of 4 to its champion, with spectators' horns", async () => {
    const srv = await startServer({ JANKEN_HORN_COOLDOWN_MS: "0" });
    const { owner, code } = await host(srv, "Owner");
    const clients = [owner];
    try {
      owner.emit(code, { type: "SETUP", maxPlayers: 4 });
      owner.emit(code, { type: "SETUP", turns: 3 });
      for (const name of ["P1", "P2", "P3"]) clients.push(await join(srv, name, code));
      await untilUpdate(owner, (u) => u.players.length === 4 && u.turns === 3 && u.maxPlayers === 4);
      for (const c of clients) autoplay(c, code, { allVsAll: false });
      owner.emit(code, { type: "START" });
      await owner.next("MATCH");

      const late = await TestClient.connect(srv.url, "Late");
      late.setupPrivate("Late", code);
      assert.deepEqual(await late.next("JKERROR"), { code: "ROOM_FULL" }, "a running room takes nobody");
      late.close();

      const finishes = await Promise.all(clients.map((c) => c.next<{ winner: string }>("FINISH", 5000)));
      const champion = finishes[0]?.winner;
      for (const f of finishes) assert.equal(f.winner, champion);

      const matches = owner.received.filter((r) => r.event === "MATCH").map((r) => r.payload as MatchMsg);
      assert.deepEqual(matches.map((m) => m.round), ["SEMIFINALS", "SEMIFINALS", "FINAL"]);
      const [semi, , final] = matches as [MatchMsg, MatchMsg, MatchMsg];
      assert.equal(semi.matches?.length, 2);
      assert.equal(semi.matches?.[1], null, "the final is not drawn yet");
      const drawn = semi.matches?.[0] ?? [];
      assert.deepEqual(new Set(drawn.flatMap((m) => m.players.map((p) => p.id))), new Set(clients.map((c) => c.id)));
      assert.equal(semi.match.turns, 3);
      const semiWinners = (final.matches?.[0] ?? []).map((m) => m.winner);
      assert.deepEqual(final.match.players.map((p) => p.id), semiWinners);
      assert.deepEqual(final.matches?.[1]?.[0]?.players.map((p) => p.id), semiWinners);

      const results = owner.received.filter((r) => r.event === "RESULTS").map((r) => r.payload as ResultsMsg);
      assert.equal(results[0]?.winner, null, "the first round was a tie, replayed without a new MATCH");
      assert.deepEqual(results[0]?.players.map((p) => p.attack), [[0, 0, 0], [0, 0, 0]]);
      const decided = results.filter((r) => r.winner !== null);
      assert.equal(decided.length, 3);
      decided.forEach((r, i) => {
        assert.equal(r.winner, r.players[0]?.id, "the first listed fighter played Paper");
        assert.equal("strong" in r, i === 2, "only the final's result is a strong hit");
      });
      assert.equal(decided[2]?.winner, champion);
      for (const r of results) for (const p of r.players) assert.ok(!p.attack.includes(2), "spectators' attacks are ignored");

      // Horns go from the spectators to the others in the room, never back to the sender.
      for (const c of clients) {
        const horns = c.received.filter((r) => r.event === "HORN").map((r) => r.payload as { player: string });
        const expected = matches.reduce((n, m) => {
          const fighters = m.match.players.map((p) => p.id);
          const spectators = clients.filter((x) => !fighters.includes(x.id)).length;
          return n + (fighters.includes(c.id) ? spectators : spectators - 1);
        }, 0);
        assert.equal(horns.length, expected, c.label);
      }
      // Back to the lobby.
      const lobby = await untilUpdate(owner, (u) => u.players.length === 4);
      assert.equal(lobby.players.filter((p) => p.owner).length, 1);
    } finally {
      for (const c of clients) c.close();
      await srv.close();
    }
  });

  it("plays an all-vs-all of 3: lives, strong hits, READYTOMATCH before each next match", async () => {
    const srv = await startServer();
    const { owner, code } = await host(srv, "Owner");
    const clients = [owner];
    try {
      owner.emit(code, { type: "SETUP", match_type: 1 });
      owner.emit(code, { type: "SETUP", maxPlayers: 3 });
      for (const name of ["Q1", "Q2"]) clients.push(await join(srv, name, code));
      await untilUpdate(owner, (u) => u.players.length === 3 && u.gameType === 1 && u.maxPlayers === 3);
      const ready = clients.map((c) => autoplay(c, code, { allVsAll: true, readyDelayMs: 80 }));
      owner.emit(code, { type: "START" });
      const first = await owner.next<{ players: PlayerRecord[] }>("UPDATEDEATHMATCH");
      assert.deepEqual(first.players.map((p) => p.lives), [3, 3, 3]);
      const finishes = await Promise.all(clients.map((c) => c.next<{ winner: string }>("FINISH", 10_000)));
      const champion = finishes[0]?.winner;

      const deathmatch = owner.received.filter((r) => r.event === "UPDATEDEATHMATCH").map((r) => r.payload as { players: PlayerRecord[] });
      const lastLives = deathmatch[deathmatch.length - 1]?.players ?? [];
      assert.deepEqual(lastLives.filter((p) => (p.lives ?? 0) > 0).map((p) => p.id), [champion]);

      const results = owner.received.filter((r) => r.event === "RESULTS").map((r) => r.payload as ResultsMsg);
      assert.equal(results.filter((r) => "strong" in r).length, 2, "one strong hit per player knocked out");
      const matches = owner.received.filter((r) => r.event === "MATCH").map((r) => r.payload as MatchMsg);
      for (const m of matches) {
        assert.equal(m.matches, undefined);
        for (const p of m.match.players) assert.ok((p.lives ?? 0) > 0, "only the living fight");
      }
      assert.equal(matches.length, results.filter((r) => r.winner !== null).length);

      // Each spectator's READYTOMATCH came before the next MATCH reached it.
      let readyCount = 0;
      for (const [i, c] of clients.entries()) {
        for (const [resultIndex, sentAt] of ready[i]?.readySentAt ?? []) {
          readyCount += 1;
          const early = c.received.slice(resultIndex + 1, sentAt).filter((r) => r.event === "MATCH" || r.event === "FINISH");
          assert.equal(early.length, 0, `${c.label}: nothing started before its READYTOMATCH`);
        }
      }
      assert.ok(readyCount >= matches.length, "every decided match had a spectator");
    } finally {
      for (const c of clients) c.close();
      await srv.close();
    }
  });

  it("goes on without a spectator's READYTOMATCH after the wait", async () => {
    const srv = await startServer({ JANKEN_READY_TIMEOUT_MS: "150" });
    const { owner, code } = await host(srv, "Owner");
    const clients = [owner];
    try {
      owner.emit(code, { type: "SETUP", match_type: 1 });
      owner.emit(code, { type: "SETUP", maxPlayers: 3 });
      for (const name of ["R1", "R2"]) clients.push(await join(srv, name, code));
      await untilUpdate(owner, (u) => u.players.length === 3 && u.maxPlayers === 3);
      for (const c of clients) autoplay(c, code, { allVsAll: true, sendReady: false });
      owner.emit(code, { type: "START" });
      await Promise.all(clients.map((c) => c.next("FINISH", 10_000)));
    } finally {
      for (const c of clients) c.close();
      await srv.close();
    }
  });

  it("missing hands are lost turns; fighters who never play do not block the room", async () => {
    const srv = await startServer({ JANKEN_HAND_TIMEOUT_MS: "100", JANKEN_IDLE_GAMES: "2" });
    const { owner, code } = await host(srv, "Owner");
    const other = await join(srv, "Other", code);
    try {
      await untilUpdate(owner, (u) => u.players.length === 2);
      owner.emit(code, { type: "START" });
      await Promise.all([owner.next("MATCH"), other.next("MATCH")]);
      // Two silent rounds: ties of lost turns, then a coin toss decides.
      const ties = [await owner.next<ResultsMsg>("RESULTS"), await owner.next<ResultsMsg>("RESULTS")];
      assert.deepEqual(ties[0]?.players.map((p) => p.attack), [[-1], [-1]]);
      assert.equal(ties[0]?.winner, null);
      assert.ok(ties[1]?.winner === owner.id || ties[1]?.winner === other.id);
      await owner.next("FINISH");
      await untilUpdate(owner, () => true);
      // Back in the lobby, a second run: a hand beats a missing one.
      owner.emit(code, { type: "START" });
      await owner.next("MATCH");
      other.emit(code, { type: "ATTACK", attack: 0 });
      const r = await owner.next<ResultsMsg>("RESULTS");
      assert.equal(r.winner, other.id);
      assert.deepEqual(r.players.find((p) => p.id === owner.id)?.attack, [-1]);
    } finally {
      owner.close();
      other.close();
      await srv.close();
    }
  });

  it("a fighter who leaves loses the match in progress", async () => {
    const srv = await startServer();
    const { owner, code } = await host(srv, "Owner");
    const other = await join(srv, "Other", code);
    try {
      await untilUpdate(owner, (u) => u.players.length === 2);
      owner.emit(code, { type: "START" });
      await Promise.all([owner.next("MATCH"), other.next("MATCH")]);
      other.emit(code, { type: "ATTACK", attack: 1 });
      owner.close();
      const r = await other.next<ResultsMsg>("RESULTS");
      assert.equal(r.winner, other.id);
      assert.ok("strong" in r);
      assert.deepEqual(await other.next("FINISH"), { winner: other.id });
      const u = await untilUpdate(other, (x) => x.players.length === 1);
      assert.deepEqual(u.players.map((p) => [p.id, p.owner]), [[other.id, true]]);
    } finally {
      owner.close();
      other.close();
      await srv.close();
    }
  });
});
