// What a single-mode climb of a given number of levels can produce under the game's rules, and
// the check of a finished climb against it. The rule numbers are in climb_rules.json, which the
// game's own rule tests read too, so the two cannot drift apart.

import rules from "./climb_rules.json";

export interface ClimbResult {
  floor: number;
  score: number;
  combo: number;
  levels: number;
}

export interface ClimbLimits {
  minFloor: number;
  maxFloor: number;
  maxCombo: number;
  minScore: number;
  maxScore: number;
}

/** Most levels a climb may hold, whatever the clock says (a day of non-stop play is far below it). */
export const MAX_LEVELS = 100_000;

/**
 * The extremes of a climb of `levels` levels (ties included: each is staged and counts):
 * - the floor moves one step per decided level, two where it skips floor 4 on the way up;
 * - every won turn adds one to the combo, at most `maxTurnsPerLevel` turns a level;
 * - the score is the closed and open combos (`comboFactor` a won turn), plus
 *   (victories - defeats - ties / 2) x floor, plus the bonus of every won level and every streak
 *   reward, each at most `maxDifficulty` x its delta, a reward at most every `shortestRewardStreak` wins.
 */
export function climbLimits(levels: number): ClimbLimits {
  const n = levels;
  const maxFloor = n + (n >= rules.skippedFloor ? 1 : 0);
  const minFloor = -n;
  const maxCombo = n * rules.maxTurnsPerLevel;
  const floorTerm = n * Math.max(maxFloor, -minFloor);
  const bonus =
    n * rules.maxDifficulty * rules.difficultyExtraPointsDelta +
    Math.floor(n / rules.shortestRewardStreak) * rules.maxDifficulty * rules.streakExtraPointsDelta;
  return {
    minFloor,
    maxFloor,
    maxCombo,
    minScore: -floorTerm,
    maxScore: maxCombo * rules.comboFactor + floorTerm + bonus,
  };
}

/** Most levels that can have been staged in `elapsedMs` (a level waits at least for the verdict). */
export function mostLevelsIn(elapsedMs: number): number {
  return Math.min(MAX_LEVELS, Math.floor(Math.max(0, elapsedMs) / (rules.leastLevelSeconds * 1000)) + 1);
}

/** Why a finished climb cannot be, or undefined when the rules can produce it. */
export function refuseClimb(result: ClimbResult, elapsedMs: number): string | undefined {
  const { floor, score, combo, levels } = result;
  if (levels < 1 || levels > MAX_LEVELS) return "LEVELS_OUT_OF_RANGE";
  if (levels > mostLevelsIn(elapsedMs)) return "TOO_FAST";
  const limits = climbLimits(levels);
  if (floor < limits.minFloor || floor > limits.maxFloor || floor === rules.skippedFloor) return "FLOOR_OUT_OF_RANGE";
  if (combo < 0 || combo > limits.maxCombo) return "COMBO_OUT_OF_RANGE";
  if (score < limits.minScore || score > limits.maxScore) return "SCORE_OUT_OF_RANGE";
  return undefined;
}
