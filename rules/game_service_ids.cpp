/*
 * Translates game values and characters into achievement ids. The three value lookups are plain
 * switches, while characters go through a table. Nothing is kept between calls, and an empty
 * string tells the caller that there is no achievement to report.
 */
#include "rules/game_service_ids.h"

#include "rules/characters.h"

// The sign matters: 33 and -33 are separate cases with different ids.
std::string Achievements::GetAchivementByLevel(int level) {
  switch (level) {
    case -33:
      return GPGSIds::achievement_estamos_bien_en_el_refugio_los_33;
    case 10:
      return GPGSIds::achievement_floor_10;
    case 20:
      return GPGSIds::achievement_floor_20;
    case 30:
      return GPGSIds::achievement_floor_30;
    case 33:
      return GPGSIds::achievement_todo_calza_pollo;
    case 40:
      return GPGSIds::achievement_floor_40;
    case 50:
      return GPGSIds::achievement_floor_50;
    case 75:
      return GPGSIds::achievement_please_stop;
    case 100:
      return GPGSIds::achievement_god_level;
    default:
      return "";
  }
}

std::string Achievements::GetAchivementByCombos(int level) {
  switch (level) {
    case 10:
      return GPGSIds::achievement_combo_x_10;
    case 20:
      return GPGSIds::achievement_combo_x_20;
    case 30:
      return GPGSIds::achievement_combo_x_30;
    case 40:
      return GPGSIds::achievement_combo_x_40;
    case 50:
      return GPGSIds::achievement_combo_x_50;
    default:
      return "";
  }
}

std::string Achievements::GetAchivementByKOs(int kos) {
  switch (kos) {
    case 1:
      return GPGSIds::achievement_first_ko;
    case 2:
      return GPGSIds::achievement_double_kill;
    case 3:
      return GPGSIds::achievement_triple_kill;
    case 4:
      return GPGSIds::achievement_quadra_kill;
    case 5:
      return GPGSIds::achievement_penta_kill;
    default:
      return "";
  }
}

std::string Characters::achievements::GetAchievementId(const std::string& character) {
  struct Entry {
    const char* character;
    const char* achievement;
  };
  // The bare names on the right are looked up in `achievements` first, the scope of this function,
  // so the characters on the left need their `Characters::` prefix. A character without a row gets
  // the empty result.
  static const Entry table[] = {
      {Characters::BOYMASK, BOYMASK},   {Characters::GIRLTWO, GIRLTWO},
      {Characters::YOUNGMAN, YOUNGMAN}, {Characters::YOUNGWOMAN, YOUNGWOMAN},
      {Characters::ADULTMAN, ADULTMAN}, {Characters::ADULTWOMAN, ADULTWOMAN},
      {Characters::OLDMAN, OLDMAN},     {Characters::OLDWOMAN, OLDWOMAN},
      {Characters::REFEREE, REFEREE},
  };
  // `character` is a std::string, so == compares the text and not the pointers.
  for (const auto& e : table)
    if (character == e.character) return e.achievement;
  return "";
}
