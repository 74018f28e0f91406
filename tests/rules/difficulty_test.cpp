/*
 * Checks how the single-mode difficulty moves with the player's record, and what the current
 * difficulty and floor decide: speed, countdown, level type, hidden opponent, coins and shuffling.
 * The fixture puts a session, which holds the results and the floor, beside the difficulty object.
 * No test hands one to the other: a test sets fields on both and then calls the rule. Two numbers
 * are both called level: the session's is the floor, the difficulty's runs from 0 to 9. Random
 * rules are judged by counting many draws against wide bounds.
 */
#include "engine/prefs.h"
#include "rules/game_controller.h"
#include "rules/players_preferences_controller.h"
#include "rules/single_mode_difficulty.h"
#include "rules/single_mode_session.h"
#include "rules_fixture.h"

namespace {

using T = LevelType::Type;

class DifficultyTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    session = engine::GameObject::Create("Session")->AddComponent<SingleModeSession>();
    difficulty = engine::GameObject::Create("SingleMode")->AddComponent<SingleModeDifficulty>();
  }
  SingleModeSession* session = nullptr;
  SingleModeDifficulty* difficulty = nullptr;
};

// A review moves the level one step and keeps it within 0 to 9. Four wins in five raise it above
// ground but lower it on floor 0 and below; four losses do the opposite. A mixed record steps as
// losses do (5 to 4 upstairs, 5 to 6 on floor -3), unless the last review made a change: then the
// level stays and the change mark returns to 0. The saved number is one below the new level but
// not under 0, so 4 saves 3 and 0 saves 0.
TEST_F(DifficultyTest, ReviewAtTheFifthDecidedLevel) {
  struct Case {
    const char* what;
    std::vector<int32_t> results;
    int floor, levelBefore, lastChange;
    int levelAfter, saved, lastAfter;  // saved -1: nothing written
  } cases[] = {
      {"four wins upstairs", {1, 1, -1, 1, 1}, 3, 3, 0, 4, 3, 1},
      {"four wins in the basement", {1, 1, -1, 1, 1}, 0, 3, 0, 2, 1, -1},
      {"four losses upstairs", {-1, -1, 1, -1, -1}, 2, 3, 0, 2, 1, -1},
      {"four losses in the basement", {-1, -1, 1, -1, -1}, -2, 3, 0, 4, 3, 1},
      {"winning at the top", {1, 1, 1, 1, 1}, 8, 9, 0, 9, 8, 1},
      {"losing at the bottom", {-1, -1, -1, -1, -1}, 8, 0, 0, 0, 0, -1},
      {"mixed right after a change", {1, -1, 1, -1, 1}, 8, 5, 1, 5, -1, 0},
      {"mixed after no change", {1, -1, 1, -1, 1}, 8, 5, 0, 4, 3, -1},
      {"mixed after no change, basement", {1, -1, 1, -1, 1}, -3, 5, 0, 6, 5, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one save file. Without this removal, the case that expects no write would
    // find the file left by the cases before it.
    std::filesystem::remove(SavePath());
    session->resultsSequence = c.results;
    session->level = c.floor;
    difficulty->level = c.levelBefore;
    difficulty->lastChangeDificulty = c.lastChange;
    difficulty->CalcDifficulty();
    EXPECT_EQ(difficulty->level, c.levelAfter);
    EXPECT_EQ(difficulty->lastChangeDificulty, c.lastAfter);
    if (c.saved < 0)
      EXPECT_FALSE(SaveExists());
    else
      EXPECT_EQ(GameController::Load().difficultyLevel, c.saved);
  }
}

// Starting from 5, the first mixed review steps down to 4, the second only clears the change mark,
// and the third steps down to 3, which is saved as 2.
TEST_F(DifficultyTest, MixedRecordsAtFiveTenAndFifteenAlternate) {
  session->level = 12;
  difficulty->level = 5;
  const std::vector<int32_t> mixed = {1, -1, 1, 1, -1};
  std::vector<int> levels;
  for (int review = 0; review < 3; ++review) {
    // Four more levels: no review in between.
    for (int i = 0; i < 4; ++i) {
      session->AddResultsSequence(mixed[i]);
      // Called after every level, as only the length of the record decides whether a review
      // happens.
      difficulty->CalcDifficulty();
    }
    session->AddResultsSequence(mixed[4]);
    difficulty->CalcDifficulty();
    levels.push_back(difficulty->level);
  }
  EXPECT_EQ(levels, (std::vector<int>{4, 4, 3}));
  EXPECT_EQ(GameController::Load().difficultyLevel, 2);
}

TEST_F(DifficultyTest, OnlyMultiplesOfFiveAreReviewed) {
  session->level = 3;
  difficulty->level = 3;
  // Every result is a win on an upper floor, so an unwanted review would show as a 4. An empty
  // record must not count as a multiple of five.
  for (size_t n : {0u, 4u, 6u, 9u, 11u}) {
    session->resultsSequence.assign(n, 1);
    difficulty->CalcDifficulty();
    EXPECT_EQ(difficulty->level, 3) << n;
  }
  session->resultsSequence.assign(10, 1);
  difficulty->CalcDifficulty();
  EXPECT_EQ(difficulty->level, 4);
}

TEST_F(DifficultyTest, AnUnsetLevelIsReadFromTheSavedGame) {
  GameController::SaveDifficultyLevel(6);
  difficulty->level = -1;
  EXPECT_EQ(difficulty->GetDifficultyLevel(), 6);
  Frame();  // Start reads it too
  EXPECT_EQ(difficulty->level, 6);
}

TEST_F(DifficultyTest, WithoutSessionNothingIsReviewed) {
  engine::Destroy(session->gameObject());
  Frame();
  // Set after the frame, so that nothing Start loads can replace the 3 being checked.
  difficulty->level = 3;
  difficulty->CalcDifficulty();
  EXPECT_EQ(difficulty->level, 3);
  EXPECT_FALSE(SaveExists());
}

TEST_F(DifficultyTest, SpeedAndCountdownFollowTheLevel) {
  // Level 0 gives -1 instead of following the formula below. The comma sets the level before the
  // speed is read.
  EXPECT_EQ((difficulty->level = 0, difficulty->GetSpeed()), -1.f);
  for (int level = 1; level <= 9; ++level) {
    difficulty->level = level;
    // The floor of 0.3 takes hold only at level 9: level 8 still gives 0.36, while 9 would give
    // 0.18. The comparison is exact, so this must stay the same float arithmetic as the rule's.
    float expected = std::max(0.3f, 1.8f - 0.18f * static_cast<float>(level));
    EXPECT_EQ(difficulty->GetSpeed(), expected) << level;
  }
  difficulty->level = 1;
  EXPECT_NEAR(difficulty->GetSpeed(), 1.62f, 1e-6);
  difficulty->level = 9;
  EXPECT_EQ(difficulty->GetSpeed(), 0.3f);

  const int countdowns[] = {9, 6, 3, 3, 3, 3, 3, 3, 3, 3};
  for (int level = 0; level <= 9; ++level) {
    difficulty->level = level;
    EXPECT_EQ(difficulty->GetCountdown(), countdowns[level]) << level;
  }
}

TEST_F(DifficultyTest, LevelTypesOfAFreshInstall) {
  EXPECT_EQ(difficulty->GetType(0), T::Normal);
  EXPECT_EQ(difficulty->GetType(16), T::Normal);
  EXPECT_EQ(difficulty->GetType(3), T::Normal);
  EXPECT_EQ(difficulty->GetType(5), T::Triple);
  EXPECT_EQ(difficulty->GetType(10), T::Destiny);
  // Multiples of five on either side of the ground, 0 excepted, are special floors. An even draw
  // would give about 100 of each kind in 200, so more than 50 leaves ample room for chance.
  for (int floor : {15, -5, -10, 20}) {
    int seen[3] = {};
    for (int i = 0; i < 200; ++i) seen[static_cast<int>(difficulty->GetType(floor))]++;
    EXPECT_EQ(seen[0], 0) << floor;
    EXPECT_GT(seen[1], 50) << floor;
    EXPECT_GT(seen[2], 50) << floor;
  }
  // Taught floors draw at random like any other special floor; any stored value but 0 counts.
  StoredPreferences::SetTutorialDone(5);
  engine::Prefs::SetInt("TutorialLevel_10", 2);
  for (int floor : {5, 10}) {
    int seen[3] = {};
    for (int i = 0; i < 200; ++i) seen[static_cast<int>(difficulty->GetType(floor))]++;
    EXPECT_GT(seen[1], 50) << floor;
    EXPECT_GT(seen[2], 50) << floor;
  }
}

TEST_F(DifficultyTest, IlluminatiOnFloorNineAlwaysAndFromLevelFourByChance) {
  difficulty->level = 0;
  EXPECT_TRUE(difficulty->Illuminati(9));
  EXPECT_TRUE(difficulty->Illuminati(-9));
  for (int i = 0; i < 50; ++i) EXPECT_FALSE(difficulty->Illuminati(8));
  difficulty->level = 3;
  for (int i = 0; i < 50; ++i) EXPECT_FALSE(difficulty->Illuminati(12));
  difficulty->level = 4;
  int hidden = 0;
  // Each true adds one. The bounds lie 60 either side of 200, the count an even chance would give.
  for (int i = 0; i < 400; ++i) hidden += difficulty->Illuminati(12);
  EXPECT_GT(hidden, 140);
  EXPECT_LT(hidden, 260);
}

TEST_F(DifficultyTest, CoinsAndShuffle) {
  struct Case {
    // Three coins on multiples of five, basement included, and one elsewhere; floor 0 pays one
    // although it divides by five.
    int floor, coins;
  } cases[] = {{0, 1}, {1, 1}, {4, 1}, {5, 3}, {10, 3}, {-5, 3}, {-6, 1}, {15, 3}, {16, 1}};
  for (const auto& c : cases) EXPECT_EQ(difficulty->GetCoinsPerLevel(c.floor), c.coins) << c.floor;
  difficulty->level = 3;
  EXPECT_FALSE(difficulty->ShuffleAttacks());
  difficulty->level = 4;
  EXPECT_TRUE(difficulty->ShuffleAttacks());
}

}  // namespace
