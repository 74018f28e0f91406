// Character identifiers: how characters are named in the saved game's unlocked list, in online
// messages and in achievements.
#pragma once
#include <string>

#include "rules/game_service_ids.h"

struct Characters {
  static constexpr const char* BOYLEE = "boylee";
  static constexpr const char* BOYMASK = "boymask";
  static constexpr const char* GIRLSAN = "girlsan";
  static constexpr const char* GIRLTWO = "girltwo";
  static constexpr const char* YOUNGMAN = "youngman";
  static constexpr const char* YOUNGWOMAN = "youngwoman";
  static constexpr const char* ADULTMAN = "adultman";
  static constexpr const char* ADULTWOMAN = "adultwoman";
  static constexpr const char* OLDMAN = "oldman";
  static constexpr const char* OLDWOMAN = "oldwoman";
  static constexpr const char* REFEREE = "referee";  ///< the secret character

  /// The achievement of each unlockable character (the two of a fresh game have none).
  struct achievements {
    static constexpr const char* BOYMASK = GPGSIds::achievement_welcome_to_hell;
    static constexpr const char* GIRLTWO = GPGSIds::achievement_school_time;
    static constexpr const char* YOUNGMAN = GPGSIds::achievement_illuminati;
    static constexpr const char* YOUNGWOMAN = GPGSIds::achievement_rockrock;
    static constexpr const char* ADULTMAN = GPGSIds::achievement_bigboy;
    static constexpr const char* ADULTWOMAN = GPGSIds::achievement_im_proud;
    static constexpr const char* OLDMAN = GPGSIds::achievement_wisdom;
    static constexpr const char* OLDWOMAN = GPGSIds::achievement_sweet_heart;
    static constexpr const char* REFEREE = GPGSIds::achievement__jan_zandoka;
    /// The achievement identifier of `character`, "" for any other identifier.
    static std::string GetAchievementId(const std::string& character);
  };
};
