// The server's bounds on a finished climb come from the rule numbers in
// server/src/service/climb_rules.json. These tests hold those numbers to the game's own rules,
// and run climbs with the game's own session through the server's check.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "rules/attacks.h"
#include "rules/single_mode_difficulty.h"
#include "rules/single_mode_session.h"
#include "rules_fixture.h"

namespace {

// Paths to the server's files are relative, so a run from the repository root uses "."; from
// elsewhere the source directory compiled into the test is used.
std::string Root() { return std::filesystem::exists("server/src") ? "." : JANKEN_SOURCE_DIR; }

// Reads the file anew at each call. If it can't be opened, the parse of the empty stream throws,
// so the test fails instead of comparing against nothing.
nlohmann::json ClimbRules() {
  std::ifstream in(Root() + "/server/src/service/climb_rules.json");
  return nlohmann::json::parse(in);
}

class ClimbBoundsTest : public RulesTest {};

TEST_F(ClimbBoundsTest, TheServersRuleNumbersAreTheGames) {
  auto rules = ClimbRules();
  auto* s = engine::GameObject::Create("Session")->AddComponent<SingleModeSession>();
  auto* d = engine::GameObject::Create("Controller")->AddComponent<SingleModeDifficulty>();
  EXPECT_EQ(rules["comboFactor"], s->comboFactor);
  EXPECT_EQ(rules["difficultyExtraPointsDelta"], s->difficultyExtraPointsDelta);
  EXPECT_EQ(rules["streakExtraPointsDelta"], s->streakExtraPointsDelta);
  // The session has three reward strides, one per band of levels, while the server keeps a single
  // number: the smallest, which rewards soonest. Raising one stride changes nothing here unless it
  // was the smallest.
  EXPECT_EQ(rules["shortestRewardStreak"], std::min({s->eachLevels03, s->eachLevels46, s->eachLevels79}));
  EXPECT_EQ(rules["maxDifficulty"], d->maxLevel);
  EXPECT_EQ(rules["maxTurnsPerLevel"], LevelType::Triple::turns);
}

/// What the server's check says of a result ("" when it accepts it).
std::string ServerVerdict(int floor, long long score, int combo, int levels, long long elapsedMs) {
  // The check runs the server's built JavaScript, not its sources, so a stale build judges by old
  // rules. Without a build the returned message matches no expected verdict and the test fails
  // with the advice in it.
  std::string script = Root() + "/server/dist/service/climb_bounds.js";
  if (!std::filesystem::exists(script)) return "no " + script + ": build the server";
  std::ostringstream cmd;
  cmd << "node -e 'const b = require(\"" << script << "\"); process.stdout.write(String(b.refuseClimb({floor: "
      << floor << ", score: " << score << ", combo: " << combo << ", levels: " << levels << "}, " << elapsedMs
      << ") ?? \"\"))'";
  std::string out;
  if (FILE* p = popen(cmd.str().c_str(), "r")) {
    // The buffer has no terminating zero, so exactly the n bytes read are appended; a read of 0
    // bytes ends the loop.
    char buffer[256];
    while (size_t n = fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

TEST_F(ClimbBoundsTest, TheGamesOwnBestAndWorstClimbsPassTheServersCheck) {
  struct Climb {
    const char* what;
    bool win;
    int levels;
  } climbs[] = {{"every level a three-turn win at the top difficulty", true, 40},
                {"every level lost, down into the basement", false, 40}};
  for (const auto& c : climbs) {
    // Removes the previous climb's session and controller, so the losing climb starts from a fresh
    // score, floor and combo.
    engine::World::Get().Clear();
    auto* s = engine::GameObject::Create("Session")->AddComponent<SingleModeSession>();
    auto* d = engine::GameObject::Create("Controller")->AddComponent<SingleModeDifficulty>();
    d->level = d->maxLevel;
    for (int i = 0; i < c.levels; ++i) {
      if (c.win) {
        // Each won level counts all its turns as won in a row, and no loss comes between levels:
        // 40 levels make 40 times the turns of a triple level in combo steps.
        for (int turn = 0; turn < LevelType::Triple::turns; ++turn) s->IncreaseCombo();
        s->Win();
        s->CheckForLives();
      } else {
        s->Lose();
      }
    }
    int floor = s->GetLevel(), combo = s->GetMaxCombo();
    long long score = s->GetScore();
    // Three seconds a level: 40 levels give 120000 ms. The elapsed time is part of what the server
    // judges, so a much smaller figure here could change the verdict.
    long long ms = static_cast<long long>(c.levels) * 3000;
    EXPECT_EQ(ServerVerdict(floor, score, combo, c.levels, ms), "") << c.what << ": floor " << floor << ", score "
                                                                    << score << ", combo " << combo;
    // The best climb is the bound itself: a point more is refused.
    if (c.win) EXPECT_EQ(ServerVerdict(floor, score + 1, combo, c.levels, ms), "SCORE_OUT_OF_RANGE") << c.what;
  }
}

}  // namespace
