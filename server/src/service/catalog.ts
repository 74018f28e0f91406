// The game service's identifiers: its six leaderboards (with their sort order) and its
// achievements, as the game reports them.

export type Order = "high" | "low";

export interface Board {
  id: string;
  /** "high": the highest score is the best; "low": the lowest (the deepest basement) is. */
  order: Order;
  /** Written by the server at the end of a public run; a client cannot post to it. */
  online: boolean;
}

export const Boards = {
  floorMaster: { id: "leaderboard_floor_master", order: "high", online: false },
  intraterrestrial: { id: "leaderboard_intraterrestrial", order: "low", online: false },
  scoreBreaker: { id: "leaderboard_score_breaker", order: "high", online: false },
  comboMaster: { id: "leaderboard_combo_master", order: "high", online: false },
  worldClass: { id: "leaderboard_world_class_player_online", order: "high", online: true },
  knockouts: { id: "leaderboard_knockouts_online", order: "high", online: true },
} as const satisfies Record<string, Board>;

export const AllBoards: readonly Board[] = Object.values(Boards);

export function boardById(id: string): Board | undefined {
  return AllBoards.find((board) => board.id === id);
}

/** The knock-out achievements by the count of a public run (1 to 5); the server grants them. */
export const KnockoutAchievements: readonly string[] = [
  "achievement_first_ko", "achievement_double_kill", "achievement_triple_kill", "achievement_quadra_kill", "achievement_penta_kill",
];

export const AchievementIds: ReadonlySet<string> = new Set([
  "achievement_floor_10", "achievement_floor_20", "achievement_floor_30", "achievement_floor_40", "achievement_floor_50",
  "achievement_todo_calza_pollo", "achievement_please_stop", "achievement_god_level",
  "achievement_estamos_bien_en_el_refugio_los_33",
  "achievement_combo_x_10", "achievement_combo_x_20", "achievement_combo_x_30", "achievement_combo_x_40", "achievement_combo_x_50",
  ...KnockoutAchievements,
  "achievement_welcome_to_hell", "achievement_school_time", "achievement_illuminati", "achievement_rockrock",
  "achievement_bigboy", "achievement_im_proud", "achievement_wisdom", "achievement_sweet_heart", "achievement__jan_zandoka",
]);

/** A knock-out achievement can only come from the server's own count. */
export function reportableByClient(id: string): boolean {
  return AchievementIds.has(id) && !KnockoutAchievements.includes(id);
}
