import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { readConfig } from "../src/config";
import { floorDown, floorUp, judgeGame, judgeTurn, tournamentSizeFor } from "../src/rules";
import { parseRoomMessage, parseSetup } from "../src/validate";

describe("rules", () => {
  it("judges turns and games like a single-mode level", () => {
    const turns: [number, number, number][] = [
      [0, 2, 1], [0, 1, -1], [3, 2, 1], [0, 3, -1], [3, 3, 0], [-1, 0, -1], [2, -1, 1], [-1, -1, 0],
    ];
    for (const [a, b, expected] of turns) assert.equal(judgeTurn(a, b), expected, `${a} vs ${b}`);
    const games: [number[], number[], number][] = [
      [[0, 0, 0], [2, 0, 0], 1], // win, tie, tie
      [[0, 1, 0], [2, 2, 0], 0], // win, loss, tie
      [[0, 0, 0], [1, 1, 2], -1], // loss, loss, win
      [[1], [1], 0],
    ];
    for (const [a, b, expected] of games) assert.equal(judgeGame(a, b), expected, `${a.join()} vs ${b.join()}`);
  });

  it("skips floor 4 both ways and raises sizes to the next tournament size", () => {
    assert.deepEqual([floorUp(2), floorUp(3), floorUp(-1), floorDown(5), floorDown(0)], [3, 5, 0, 3, -1]);
    assert.deepEqual([2, 3, 4, 5, 6, 7, 8].map(tournamentSizeFor), [2, 4, 4, 8, 8, 8, 8]);
  });
});

describe("payloads", () => {
  it("reads SETUP: connection type required, codes normalised, a bad code is not hosting", () => {
    assert.equal(parseSetup({ name: "x" }, 20), null);
    assert.equal(parseSetup("SETUP", 20), null);
    const cases: [unknown, unknown][] = [
      [undefined, { kind: "create" }],
      [null, { kind: "create" }],
      [" abcd2345 ", { kind: "join", code: "ABCD2345" }],
      ["", { kind: "invalid" }],
      [42, { kind: "invalid" }],
      ["AB CD", { kind: "invalid" }],
    ];
    for (const [roomId, room] of cases) {
      assert.deepEqual(parseSetup({ name: "n", character: "boylee", connectionType: "PRIVATE", roomId }, 20)?.room, room, String(roomId));
    }
    assert.deepEqual(parseSetup({ connectionType: "PUBLIC", roomId: "X" }, 20)?.room, { kind: "create" });
  });

  it("reads room messages with exactly one configuration key and ordinary hands only", () => {
    const cases: [unknown, unknown][] = [
      [{ type: "START" }, { type: "START" }],
      [{ type: "SETUP", turns: 3 }, { type: "SETUP", key: "turns", value: 3 }],
      [{ type: "SETUP", turns: 3, match_type: 1 }, null],
      [{ type: "SETUP", maxPlayers: 2.5 }, null],
      [{ type: "ATTACK", attack: 2 }, { type: "ATTACK", attack: 2 }],
      [{ type: "ATTACK", attack: 3 }, null],
      [{ type: "HORN", player: "abc" }, { type: "HORN", player: "abc" }],
      [{ type: "HORN", player: "" }, null],
      [{ type: "start" }, null],
      [Object.create({ type: "START" }), null],
    ];
    for (const [payload, expected] of cases) assert.deepEqual(parseRoomMessage(payload), expected, JSON.stringify(payload));
  });

  it("reads settings with their defaults", () => {
    const config = readConfig({});
    assert.deepEqual(
      [config.host, config.port, config.path, config.cpuWaitMs, config.handTimeoutMs, config.readyTimeoutMs],
      ["127.0.0.1", 7355, "/socket.io/", 8000, 20_000, 10_000],
    );
    assert.throws(() => readConfig({ JANKEN_TRIPLE_CHANCE: "2" }), /JANKEN_TRIPLE_CHANCE/);
  });
});
