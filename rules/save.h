// The saved game record: a plain value holder. A new Save is the record of a fresh game.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "rules/characters.h"

class Save {
 public:
  int32_t coins = 0;            ///< the player's coin total
  std::string name;             ///< the player's name for online play
  int32_t difficultyLevel = 0;  ///< single-mode difficulty the next climb starts from
  int32_t levelRecord = 0;      ///< highest single-mode floor reached
  int32_t comboRecord = 0;      ///< best single-mode combo
  int32_t scoreRecord = 0;      ///< best single-mode score
  int32_t characterIndex = 0;   ///< roster position of the character last chosen
  std::vector<std::string> unlockedCharacters{Characters::BOYLEE, Characters::GIRLSAN};

  bool operator==(const Save&) const = default;
};
