import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { TestClient } from "./helpers";
import { call, climb, newPlayer, openStoreUnderTest, startServiceServer, type ServiceServer, type StoreUnderTest } from "./service_harness";

type Entries = { entries: { rank: number; playerId: string; name: string; score: number }[] };
const board = (id: string, query = "") => `/api/v1/leaderboards/${id}${query}`;

// The same API, answer for answer, on both stores.
for (const kind of ["sqlite", "redis"] as const) {
  describe(`game service on ${kind}`, () => {
    let under: StoreUnderTest;
    let service: ServiceServer;
    let url: string;
    before(async () => {
      under = await openStoreUnderTest(kind);
      service = await startServiceServer(under.store);
      url = service.url;
    });
    after(async () => {
      await service.close();
      await under.remove();
    });

    it("creates anonymous accounts whose token the store holds only as a hash; bad tokens are 401", async () => {
      const created = await call<{ playerId: string; token: string }>(url, "POST", "/api/v1/players", { body: { name: " \u202eMal\u0007lory  " } });
      assert.equal(created.status, 201);
      const { playerId, token } = created.body;
      assert.match(token, /^[A-Za-z0-9_-]{43}$/);
      const me = await call(url, "GET", "/api/v1/players/me", { token });
      assert.deepEqual(me.body, { playerId, name: "Mallory", achievements: [] });
      const long = await newPlayer(url, "x".repeat(60));
      assert.equal((await call(url, "GET", "/api/v1/players/me", { token: long.token })).body.name, "x".repeat(20));

      assert.ok(!(await under.dump()).includes(token), "the token is not in the store in the clear");
      const unauthorized: [string, string, string | undefined][] = [
        ["GET", "/api/v1/players/me", undefined],
        ["GET", "/api/v1/players/me", "A".repeat(43)],
        ["GET", "/api/v1/players/me", "not a token"],
        ["POST", "/api/v1/players/me/transfer-code", undefined],
        ["POST", "/api/v1/climbs", "B".repeat(43)],
        ["PUT", "/api/v1/players/me/achievements/achievement_floor_10", undefined],
        ["GET", board("leaderboard_floor_master", "?around=me"), "C".repeat(43)],
      ];
      for (const [method, path, bad] of unauthorized) {
        const answer = await call(url, method, path, bad === undefined ? {} : { token: bad });
        assert.equal(answer.status, 401, `${method} ${path}`);
        assert.equal((answer.body.error as { code: string }).code, "UNAUTHORIZED");
        assert.equal(answer.headers.get("www-authenticate"), "Bearer");
      }
    });

    it("moves a player with a one-use transfer code and merges the device's achievements", async () => {
      const phone = await newPlayer(url, "Ana");
      await call(url, "PUT", "/api/v1/players/me/achievements/achievement_floor_10", { token: phone.token });
      const desktop = await newPlayer(url, "Ana on desktop");
      await call(url, "PUT", "/api/v1/players/me/achievements/achievement_combo_x_20", { token: desktop.token });

      const issued = await call<{ code: string; expiresAt: number }>(url, "POST", "/api/v1/players/me/transfer-code", { token: phone.token });
      assert.equal(issued.status, 201);
      assert.match(issued.body.code, /^[A-Z2-9]{8}$/);
      assert.equal(issued.body.expiresAt, service.clock.now + 600_000);
      // Typed in lower case with a space: still the code.
      const typed = `${issued.body.code.slice(0, 4).toLowerCase()} ${issued.body.code.slice(4)}`;
      const claimed = await call<{ playerId: string; token: string; achievements: string[] }>(url, "POST", "/api/v1/players/claim", {
        token: desktop.token, body: { code: typed },
      });
      assert.equal(claimed.status, 200);
      assert.equal(claimed.body.playerId, phone.playerId);
      assert.notEqual(claimed.body.token, phone.token);
      assert.deepEqual(claimed.body.achievements.sort(), ["achievement_combo_x_20", "achievement_floor_10"]);
      // Both devices now speak for the same player.
      for (const token of [phone.token, claimed.body.token]) {
        assert.equal((await call(url, "GET", "/api/v1/players/me", { token })).body.playerId, phone.playerId);
      }
      assert.equal((await call(url, "POST", "/api/v1/players/claim", { body: { code: issued.body.code } })).status, 404, "used up");

      const late = await call<{ code: string }>(url, "POST", "/api/v1/players/me/transfer-code", { token: phone.token });
      service.clock.now += 600_001;
      const expired = await call(url, "POST", "/api/v1/players/claim", { body: { code: late.body.code } });
      assert.equal(expired.status, 404);
      assert.equal((expired.body.error as { code: string }).code, "CODE_UNKNOWN");
      assert.ok(!(await under.dump()).includes(late.body.code), "codes are kept as hashes too");
    });

    it("keeps each player's best per board, all-time and weekly, earlier first on ties, with around-me", async () => {
      const names = ["Kai", "Lea", "Mo", "Noa", "Oli"];
      const players = [];
      for (const name of names) players.push(await newPlayer(url, name));
      const [kai, lea, mo, noa, oli] = players as [typeof players[0], typeof players[0], typeof players[0], typeof players[0], typeof players[0]];
      // Floors: Lea 12, Kai 9 then a worse 3 (kept 9), Mo 9 after Kai (tie: Kai first), Noa -7, Oli 0.
      assert.equal((await climb(service, lea.token, { floor: 12, score: 900, combo: 5, levels: 20 })).status, 200);
      await climb(service, kai.token, { floor: 9, score: 700, combo: 8, levels: 15 });
      await climb(service, kai.token, { floor: 3, score: 100, combo: 1, levels: 5 });
      await climb(service, mo.token, { floor: 9, score: 650, combo: 3, levels: 12 });
      await climb(service, noa.token, { floor: -7, score: 40, combo: 2, levels: 9 });
      await climb(service, oli.token, { floor: 0, score: 0, combo: 0, levels: 1 });

      const top = await call<Entries>(url, "GET", board("leaderboard_floor_master", "?period=all&limit=4"));
      assert.deepEqual(top.body.entries.map((e) => [e.rank, e.name, e.score]), [[1, "Lea", 12], [2, "Kai", 9], [3, "Mo", 9], [4, "Oli", 0]]);
      const deepest = await call<Entries>(url, "GET", board("leaderboard_intraterrestrial", "?limit=2"));
      assert.deepEqual(deepest.body.entries.map((e) => [e.name, e.score]), [["Noa", -7], ["Oli", 0]]);
      const combos = await call<Entries>(url, "GET", board("leaderboard_combo_master", "?limit=1"));
      assert.deepEqual(combos.body.entries.map((e) => [e.playerId, e.score]), [[kai.playerId, 8]]);

      const around = await call<Entries>(url, "GET", board("leaderboard_floor_master", "?around=me&limit=3"), { token: mo.token });
      assert.deepEqual(around.body.entries.map((e) => [e.rank, e.name]), [[2, "Kai"], [3, "Mo"], [4, "Oli"]]);
      const first = await call<Entries>(url, "GET", board("leaderboard_floor_master", "?around=me&limit=3"), { token: lea.token });
      assert.deepEqual(first.body.entries.map((e) => e.rank), [1, 2, 3]);
      const none = await call<Entries>(url, "GET", board("leaderboard_knockouts_online", "?around=me"), { token: lea.token });
      assert.deepEqual(none.body.entries, []);

      // The next Monday opens an empty week; the all-time board keeps everything.
      service.clock.now = Date.parse("2027-01-11T00:00:01Z");
      assert.deepEqual((await call<Entries>(url, "GET", board("leaderboard_floor_master", "?period=week"))).body.entries, []);
      await climb(service, oli.token, { floor: 2, score: 60, combo: 1, levels: 3 });
      const week = await call<Entries>(url, "GET", board("leaderboard_floor_master", "?period=week"));
      assert.deepEqual(week.body.entries.map((e) => [e.rank, e.name, e.score]), [[1, "Oli", 2]]);
      assert.equal((await call<Entries>(url, "GET", board("leaderboard_floor_master", "?limit=100"))).body.entries.length >= 5, true);

      const bad: [string, number, string][] = [
        [board("leaderboard_nope"), 404, "BOARD_UNKNOWN"],
        [board("leaderboard_floor_master", "?period=month"), 400, "BAD_QUERY"],
        [board("leaderboard_floor_master", "?limit=0"), 400, "BAD_QUERY"],
        [board("leaderboard_floor_master", "?limit=101"), 400, "BAD_QUERY"],
        [board("leaderboard_floor_master", "?around=you"), 400, "BAD_QUERY"],
      ];
      for (const [path, status, code] of bad) {
        const answer = await call(url, "GET", path);
        assert.deepEqual([answer.status, (answer.body.error as { code: string }).code], [status, code], path);
      }
    });

    it("refuses with 422 a climb result the rules cannot produce, a replay and another account's finish", async () => {
      const eve = await newPlayer(url, "Eve");
      const other = await newPlayer(url, "Other");
      const cases: [Record<string, number>, number, number, string | undefined][] = [
        // result, seconds since the climb opened, status, code
        [{ floor: 2, score: 120, combo: 2, levels: 3 }, 60, 200, undefined],
        [{ floor: 10, score: 500, combo: 4, levels: 10 }, 2, 422, "TOO_FAST"],
        [{ floor: 3, score: 100_000, combo: 3, levels: 4 }, 600, 422, "SCORE_OUT_OF_RANGE"],
        [{ floor: 3, score: 100, combo: 13, levels: 4 }, 600, 422, "COMBO_OUT_OF_RANGE"],
        [{ floor: 9, score: 100, combo: 3, levels: 4 }, 600, 422, "FLOOR_OUT_OF_RANGE"],
        [{ floor: 4, score: 100, combo: 3, levels: 6 }, 600, 422, "FLOOR_OUT_OF_RANGE"],
        [{ floor: 0, score: 0, combo: 0, levels: 0 }, 600, 422, "LEVELS_OUT_OF_RANGE"],
        [{ floor: 1.5, score: 0, combo: 0, levels: 2 }, 600, 400, "BAD_BODY"],
      ];
      for (const [result, seconds, status, code] of cases) {
        const answer = await climb(service, eve.token, result as never, seconds);
        assert.equal(answer.status, status, JSON.stringify(result));
        if (code) assert.equal((answer.body.error as { code: string }).code, code, JSON.stringify(result));
      }
      const opened = await call<{ climbId: string }>(url, "POST", "/api/v1/climbs", { token: eve.token });
      service.clock.now += 60_000;
      const finish = `/api/v1/climbs/${opened.body.climbId}/finish`;
      const result = { floor: 1, score: 50, combo: 1, levels: 2 };
      const theirs = await call(url, "POST", finish, { token: other.token, body: result });
      assert.deepEqual([theirs.status, (theirs.body.error as { code: string }).code], [422, "CLIMB_NOT_YOURS"]);
      assert.equal((await call(url, "POST", finish, { token: eve.token, body: result })).status, 200);
      const twice = await call(url, "POST", finish, { token: eve.token, body: result });
      assert.deepEqual([twice.status, (twice.body.error as { code: string }).code], [422, "CLIMB_FINISHED"]);
      const unknown = await call(url, "POST", "/api/v1/climbs/no-such-climb/finish", { token: eve.token, body: result });
      assert.equal(unknown.status, 404);
    });

    it("holds reported achievements once each; the knock-out ones only the server grants", async () => {
      const zoe = await newPlayer(url, "Zoe");
      const cases: [string, number][] = [
        ["achievement_floor_20", 200],
        ["achievement_floor_20", 200],
        ["achievement__jan_zandoka", 200],
        ["achievement_first_ko", 404],
        ["achievement_made_up", 404],
      ];
      for (const [id, status] of cases) {
        assert.equal((await call(url, "PUT", `/api/v1/players/me/achievements/${id}`, { token: zoe.token })).status, status, id);
      }
      const me = await call<{ achievements: string[] }>(url, "GET", "/api/v1/players/me", { token: zoe.token });
      assert.deepEqual(me.body.achievements.sort(), ["achievement__jan_zandoka", "achievement_floor_20"]);
    });

    it("writes the online boards and knock-out achievements at the end of a signed-in public run", async () => {
      const winner = await newPlayer(url, "Winner");
      const a = await TestClient.connect(url, "A");
      const b = await TestClient.connect(url, "B");
      try {
        a.emit("SETUP", { name: "Winner", character: "boylee", connectionType: "PUBLIC", token: winner.token });
        b.emit("SETUP", { name: "Guest", character: "boylee", connectionType: "PUBLIC", token: "D".repeat(43) });
        for (let game = 0; game < 3; game++) {
          const [open] = await Promise.all([a.next<{ room: string }>("OPEN"), b.next("OPEN")]);
          a.emit(open.room, { attack: 0 });
          b.emit(open.room, { attack: 2 });
          await Promise.all([a.next("RESULTS"), b.next("RESULTS")]);
        }
        await b.next("ENDSESSION");
        a.emit("ENDSESSION");
        await a.next("ENDSESSION");
        // The end of the run is booked right after ENDSESSION; read until it shows.
        let kos: Entries["entries"] = [];
        for (let i = 0; i < 100 && kos.length === 0; i++) {
          kos = (await call<Entries>(url, "GET", board("leaderboard_knockouts_online", "?around=me"), { token: winner.token })).body.entries;
        }
        assert.deepEqual(kos.map((e) => [e.playerId, e.score]), [[winner.playerId, 1]]);
        const floors = await call<Entries>(url, "GET", board("leaderboard_world_class_player_online", "?period=week"));
        assert.deepEqual(floors.body.entries.map((e) => [e.name, e.score]), [["Winner", 3]]);
        const me = await call<{ achievements: string[] }>(url, "GET", "/api/v1/players/me", { token: winner.token });
        assert.deepEqual(me.body.achievements, ["achievement_first_ko"]);
        assert.ok(!JSON.stringify(service.srv.logs).includes(winner.token), "the token is never logged");
      } finally {
        a.close();
        b.close();
      }
    });

    it("keeps every accepted score across a restart of the store", async () => {
      const ida = await newPlayer(url, "Ida");
      assert.equal((await climb(service, ida.token, { floor: 7, score: 321, combo: 4, levels: 9 })).status, 200);
      await service.close();
      const store = await under.reopen();
      service = await startServiceServer(store);
      url = service.url;
      const scores = await call<Entries>(url, "GET", board("leaderboard_score_breaker", "?around=me&limit=1"), { token: ida.token });
      assert.deepEqual(scores.body.entries.map((e) => [e.name, e.score]), [["Ida", 321]]);
    });
  });
}

describe("game service abuse limits", () => {
  let under: StoreUnderTest;
  let service: ServiceServer;
  before(async () => {
    under = await openStoreUnderTest("sqlite");
    service = await startServiceServer(under.store, {
      JANKEN_API_TOKEN_BURST: "3", JANKEN_API_TOKEN_PER_MIN: "0.01",
      JANKEN_API_ACCOUNTS_BURST: "4", JANKEN_API_ACCOUNTS_PER_HOUR: "0.01",
      JANKEN_GAME_ORIGINS: "https://janken.example",
    });
  });
  after(async () => {
    await service.close();
    await under.remove();
  });

  it("limits writes per token and new accounts per address, with JSON errors", async () => {
    const { token } = await newPlayer(service.url, "Rae");
    const statuses = [];
    for (let i = 0; i < 5; i++) statuses.push((await call(service.url, "POST", "/api/v1/climbs", { token })).status);
    assert.deepEqual(statuses, [201, 201, 201, 429, 429]);
    const limited = await call(service.url, "POST", "/api/v1/climbs", { token });
    assert.equal((limited.body.error as { code: string }).code, "RATE_LIMITED");
    assert.ok(limited.headers.get("retry-after"));
    // Reads are not writes.
    assert.equal((await call(service.url, "GET", "/api/v1/players/me", { token })).status, 200);
    const creations = [];
    for (let i = 0; i < 4; i++) creations.push((await call(service.url, "POST", "/api/v1/players", { body: { name: "n" } })).status);
    assert.deepEqual(creations, [201, 201, 201, 429]);
  });

  it("bounds and checks bodies, answers unknown paths in JSON, allows only the game's origins", async () => {
    const cases: [string, string, { body?: string; headers?: Record<string, string> }, number, string][] = [
      ["POST", "/api/v1/players/claim", { body: JSON.stringify({ code: "x".repeat(5000) }) }, 413, "BODY_TOO_LARGE"],
      ["POST", "/api/v1/players/claim", { body: "{not json" }, 400, "BAD_JSON"],
      ["POST", "/api/v1/players/claim", { body: "code=ABCD", headers: { "content-type": "text/plain" } }, 415, "NOT_JSON"],
      ["POST", "/api/v1/players/claim", { body: JSON.stringify([1]) }, 400, "BAD_BODY"],
      ["POST", "/api/v1/players/claim", { body: JSON.stringify({ code: "ZZZZ9999" }) }, 404, "CODE_UNKNOWN"],
      ["DELETE", "/api/v1/players/me", {}, 401, "UNAUTHORIZED"],
      ["GET", "/api/v1/nothing", {}, 404, "NOT_FOUND"],
      ["GET", "/api/v1/leaderboards/leaderboard_floor_master", { headers: { origin: "https://evil.example" } }, 403, "ORIGIN_REFUSED"],
    ];
    for (const [method, path, options, status, code] of cases) {
      const answer = await call(service.url, method, path, options);
      assert.deepEqual([answer.status, (answer.body.error as { code: string }).code], [status, code], `${method} ${path} ${options.body?.slice(0, 20)}`);
      assert.match(answer.headers.get("content-type") ?? "", /^application\/json/);
    }
    const preflight = await fetch(`${service.url}/api/v1/climbs`, {
      method: "OPTIONS",
      headers: { origin: "https://janken.example", "access-control-request-method": "POST", "access-control-request-headers": "authorization" },
    });
    assert.equal(preflight.status, 204);
    assert.equal(preflight.headers.get("access-control-allow-origin"), "https://janken.example");
    assert.match(preflight.headers.get("access-control-allow-headers") ?? "", /Authorization/);
    const read = await call(service.url, "GET", board("leaderboard_floor_master"), { headers: { origin: "https://janken.example" } });
    assert.equal(read.status, 200);
    assert.equal(read.headers.get("access-control-allow-origin"), "https://janken.example");
  });
});
