// Identifiers of the online game service's achievements and leaderboards.
//
// The game speaks of achievements by these texts. Our service client (the shell's
// GooglePlayGamesController) hands them to the service as they are; a deployment that
// registered them under other names maps them there, so nothing below changes per deployment.
#pragma once
#include <string>

// Each constant's value repeats its own name. Use the constants rather than the texts: a misspelt
// constant does not compile, while a misspelt text would only show up when it is reported.
struct GPGSIds {
  static constexpr const char* achievement_floor_10 = "achievement_floor_10";
  static constexpr const char* achievement_floor_20 = "achievement_floor_20";
  static constexpr const char* achievement_floor_30 = "achievement_floor_30";
  static constexpr const char* achievement_floor_40 = "achievement_floor_40";
  static constexpr const char* achievement_floor_50 = "achievement_floor_50";
  // Returned by GetAchivementByLevel for exactly 33, between the ids for 30 and 40.
  static constexpr const char* achievement_todo_calza_pollo = "achievement_todo_calza_pollo";
  // Returned for level 75.
  static constexpr const char* achievement_please_stop = "achievement_please_stop";
  // Returned for level 100, the highest level that has an id.
  static constexpr const char* achievement_god_level = "achievement_god_level";
  // Returned for level -33, the only negative level that has an id.
  static constexpr const char* achievement_estamos_bien_en_el_refugio_los_33 =
      "achievement_estamos_bien_en_el_refugio_los_33";
  // The five combo ids answer GetAchivementByCombos at 10, 20, 30, 40 and 50.
  static constexpr const char* achievement_combo_x_10 = "achievement_combo_x_10";
  static constexpr const char* achievement_combo_x_20 = "achievement_combo_x_20";
  static constexpr const char* achievement_combo_x_30 = "achievement_combo_x_30";
  static constexpr const char* achievement_combo_x_40 = "achievement_combo_x_40";
  static constexpr const char* achievement_combo_x_50 = "achievement_combo_x_50";
  // This id and the next four answer GetAchivementByKOs for 1 to 5, in this order.
  static constexpr const char* achievement_first_ko = "achievement_first_ko";
  static constexpr const char* achievement_double_kill = "achievement_double_kill";
  static constexpr const char* achievement_triple_kill = "achievement_triple_kill";
  static constexpr const char* achievement_quadra_kill = "achievement_quadra_kill";
  static constexpr const char* achievement_penta_kill = "achievement_penta_kill";
  // From here to the last achievement, no id is returned by the three lookups in Achievements;
  // code that reports one has to pick it some other way.
  static constexpr const char* achievement_welcome_to_hell = "achievement_welcome_to_hell";
  static constexpr const char* achievement_school_time = "achievement_school_time";
  static constexpr const char* achievement_illuminati = "achievement_illuminati";
  static constexpr const char* achievement_rockrock = "achievement_rockrock";
  static constexpr const char* achievement_bigboy = "achievement_bigboy";
  static constexpr const char* achievement_im_proud = "achievement_im_proud";
  static constexpr const char* achievement_wisdom = "achievement_wisdom";
  static constexpr const char* achievement_sweet_heart = "achievement_sweet_heart";
  // The double underscore is part of the text as well as of the name.
  static constexpr const char* achievement__jan_zandoka = "achievement__jan_zandoka";

  static constexpr const char* leaderboard_floor_master = "leaderboard_floor_master";
  static constexpr const char* leaderboard_intraterrestrial = "leaderboard_intraterrestrial";
  static constexpr const char* leaderboard_score_breaker = "leaderboard_score_breaker";
  static constexpr const char* leaderboard_combo_master = "leaderboard_combo_master";
  static constexpr const char* leaderboard_world_class_player_online =
      "leaderboard_world_class_player_online";
  static constexpr const char* leaderboard_knockouts_online = "leaderboard_knockouts_online";
};

struct Leaderboards {
  // These are second names for the ids above, so a changed text in GPGSIds carries over. The names
  // do not follow the ids: MAXSCORE yields "leaderboard_score_breaker".
  static constexpr const char* FLOORMASTER = GPGSIds::leaderboard_floor_master;
  static constexpr const char* INTRATERRESTIAL = GPGSIds::leaderboard_intraterrestrial;
  static constexpr const char* MAXSCORE = GPGSIds::leaderboard_score_breaker;
  static constexpr const char* MAXCOMBO = GPGSIds::leaderboard_combo_master;
  static constexpr const char* WORLDCLASS = GPGSIds::leaderboard_world_class_player_online;
  static constexpr const char* GRIMREAPER = GPGSIds::leaderboard_knockouts_online;
};

/// Achievements earned by exact values (equality, not thresholds); "" when the value has none.
struct Achievements {
  // 50 has an id, 49 and 51 give "", so a caller that skips over a level also skips its
  // achievement.
  static std::string GetAchivementByLevel(int level);
  // Here `level` is the combo count.
  static std::string GetAchivementByCombos(int level);
  // A count of 6 gives "", not the id for 5.
  static std::string GetAchivementByKOs(int kos);
};
