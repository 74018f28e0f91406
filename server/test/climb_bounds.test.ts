import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { climbLimits, refuseClimb } from "../src/service/climb_bounds";

describe("climb bounds", () => {
  it("accept what the rules can produce and refuse what they cannot", () => {
    const minute = 60_000;
    const cases: [{ floor: number; score: number; combo: number; levels: number }, number, string | undefined][] = [
      // The score of 4 wins, 1 loss and 1 tie on floor 7 with a combo of 2 open: 117.
      [{ floor: 7, score: 117, combo: 2, levels: 6 }, minute, undefined],
      // Every level a won three-turn level at the top difficulty, every third win a streak reward.
      [{ floor: 31, score: 90 * 50 + 30 * 31 + 30 * 450 + 10 * 450, combo: 90, levels: 30 }, 10 * minute, undefined],
      [{ floor: 31, score: 90 * 50 + 30 * 31 + 30 * 450 + 10 * 450 + 1, combo: 90, levels: 30 }, 10 * minute, "SCORE_OUT_OF_RANGE"],
      [{ floor: 31, score: 100, combo: 91, levels: 30 }, 10 * minute, "COMBO_OUT_OF_RANGE"],
      // Losing every level from the start: the basement, and a positive floor term.
      [{ floor: -30, score: 900, combo: 0, levels: 30 }, 10 * minute, undefined],
      [{ floor: -31, score: 0, combo: 0, levels: 30 }, 10 * minute, "FLOOR_OUT_OF_RANGE"],
      [{ floor: 32, score: 0, combo: 0, levels: 30 }, 10 * minute, "FLOOR_OUT_OF_RANGE"],
      [{ floor: 3, score: 0, combo: 0, levels: 3 }, minute, undefined],
      [{ floor: 5, score: 0, combo: 0, levels: 4 }, minute, undefined],
      [{ floor: 4, score: 0, combo: 0, levels: 8 }, minute, "FLOOR_OUT_OF_RANGE"],
      // Each level waits at least for the referee's verdict (half a second).
      [{ floor: 1, score: 0, combo: 0, levels: 21 }, 10_000, undefined],
      [{ floor: 1, score: 0, combo: 0, levels: 22 }, 10_000, "TOO_FAST"],
      [{ floor: 0, score: 0, combo: 0, levels: 0 }, minute, "LEVELS_OUT_OF_RANGE"],
    ];
    for (const [result, elapsed, expected] of cases) assert.equal(refuseClimb(result, elapsed), expected, JSON.stringify(result));
  });

  it("grow with the climb: a longer climb allows at least what a shorter one does", () => {
    for (let n = 1; n < 200; n++) {
      const [a, b] = [climbLimits(n), climbLimits(n + 1)];
      assert.ok(b.maxScore > a.maxScore && b.maxCombo > a.maxCombo && b.maxFloor > a.maxFloor && b.minFloor < a.minFloor, String(n));
    }
  });
});
