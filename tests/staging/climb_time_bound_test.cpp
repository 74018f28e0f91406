// The server refuses a climb of more levels than its time allows, at least
// "leastLevelSeconds" (server/src/service/climb_rules.json) a level: every staged level, a drawn one
// too, waits at least for the referee's verdict.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "staging/in_game_sequence.h"

TEST(ClimbTimeBound, NoLevelIsStagedFasterThanTheServerAllows) {
  std::string root = std::filesystem::exists("server/src") ? "." : JANKEN_SOURCE_DIR;
  std::ifstream in(root + "/server/src/service/climb_rules.json");
  auto rules = nlohmann::json::parse(in);
  InGameSequence staging;
  EXPECT_LE(rules["leastLevelSeconds"].get<double>(), staging.refereeResult);
}
