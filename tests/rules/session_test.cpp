/*
 * Checks the session behind the single-player climb: its stock of coins and powers, floors and
 * lives, combos and streaks, score, records, and character unlocks with their achievements. Tests
 * usually set public fields to reach a state, take one step such as Win, Lose or CheckForLives,
 * and compare getters, the save file or what the fakes recorded. The session works with the
 * difficulty, controller and lives display present in the world, so creating such an object
 * connects it and leaving it out tests the fallback. Where stored coins or records matter, they
 * are saved before the session is created.
 */
#include "engine/prefs.h"
#include "fakes.h"
#include "rules/game_controller.h"
#include "rules/game_service_ids.h"
#include "rules/players_preferences_controller.h"
#include "rules/single_mode_difficulty.h"
#include "rules/single_mode_session.h"
#include "rules_fixture.h"

namespace {

class SessionTest : public RulesTest {
 protected:
  // The world holds the object and the fixture clears it after the test, so callers do not delete
  // the pointer.
  SingleModeSession* MakeSession() {
    return engine::GameObject::Create("Session")->AddComponent<SingleModeSession>();
  }
  // The level is set after the component is added. Its Start reads the saved level and replaces
  // this value, so a test that runs a Frame has to set it again.
  SingleModeDifficulty* MakeDifficulty(int level) {
    auto* d = engine::GameObject::Create("Controller")->AddComponent<SingleModeDifficulty>();
    d->level = level;
    return d;
  }
};

// ---- The ledger common to all modes -------------------------------------------------------------

TEST_F(SessionTest, CoinsAndChargesAreSpentOnlyWhenInStock) {
  GameController::Save(40);
  auto* s = engine::GameObject::Create("Session")->AddComponent<JankenSession>();
  EXPECT_EQ(s->GetCoins(), 40);
  EXPECT_EQ(s->GetSessionCoins(), 0);
  EXPECT_TRUE(s->SpendCoins(6));
  // Session coins are the change since the start, 34 - 40 = -6, and may be negative.
  EXPECT_EQ(s->GetSessionCoins(), -6);
  // The exact price is enough and leaves 0; one coin less is refused and the stock stays
  // untouched.
  s->coins = 6;
  EXPECT_TRUE(s->SpendCoins(6));
  EXPECT_EQ(s->GetCoins(), 0);
  s->coins = 5;
  EXPECT_FALSE(s->SpendCoins(6));
  EXPECT_EQ(s->GetCoins(), 5);
  EXPECT_FALSE(s->SpendMagicWand());
  EXPECT_EQ(s->GetMagicWand(), 0);
  s->zandoka = 1;
  EXPECT_TRUE(s->SpendZandoka());
  EXPECT_FALSE(s->SpendZandoka());
  // Spending is never saved.
  EXPECT_EQ(GameController::Load().coins, 40);
}

TEST_F(SessionTest, ASecondSessionRemovesItselfAndTheOlderOneSurvives) {
  auto* older = MakeSession();
  older->level = 12;
  EXPECT_TRUE(older->gameObject()->dontDestroyOnLoad);
  // An online session counts too: there is one session of any kind.
  auto* newer = engine::GameObject::Create("Session")->AddComponent<JankenSession>();
  EXPECT_TRUE(newer->IsDuplicate());
  EXPECT_FALSE(newer->gameObject()->dontDestroyOnLoad);
  // The duplicate is marked at once, but destruction is deferred, so a frame must pass before it
  // is gone.
  Frame();
  engine::World::Get().DestroySceneObjects();  // the scene changes
  // The search by base class also finds derived sessions, so a single result means one session of
  // either kind.
  auto all = engine::FindObjectsOfType<JankenSession>(true);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0], older);
  EXPECT_EQ(older->GetLevel(), 12);
}

// ---- The climb ------------------------------------------------------------------------------------

TEST_F(SessionTest, FloorsSkipFourAndGoOnIntoTheBasement) {
  // There is no floor 4: a win on 3 leads to 5 and a loss on 5 leads to 3, while below 0 the
  // floors simply go on. A loss costs a life only if isGoingUp was set beforehand, so 5 lost while
  // going up leaves 2 lives and 5 lost while going down leaves 3.
  struct Case {
    int floor;
    bool goingUp;
    bool win;
    int floorAfter;
    int livesAfter;
  } cases[] = {
      {3, false, true, 5, 3}, {5, true, false, 3, 2},    {5, false, false, 3, 3}, {2, false, true, 3, 3},
      {6, true, false, 5, 2}, {0, false, false, -1, 3},  {0, true, false, -1, 2}, {-1, false, true, 0, 3},
      {1, true, false, 0, 2}, {-7, false, false, -8, 3}, {0, false, true, 1, 3},
  };
  auto* s = MakeSession();
  for (const auto& c : cases) {
    s->level = c.floor;
    s->isGoingUp = c.goingUp;
    s->lives = 3;
    if (c.win)
      s->Win();
    else
      s->Lose();
    EXPECT_EQ(s->GetLevel(), c.floorAfter) << "from " << c.floor;
    EXPECT_EQ(s->GetLives(), c.livesAfter) << "from " << c.floor;
    // The direction is taken from the latest result, which is what decides the price of the next
    // loss.
    EXPECT_EQ(s->IsGoingUp(), c.win);
  }
}

TEST_F(SessionTest, OnlyALossAfterAWinCostsALife) {
  auto* s = MakeSession();
  // Each pair goes up to floor 1 and back to 0, and each loss directly follows a win, so three
  // pairs use up all three lives.
  for (int i = 0; i < 3; ++i) {
    s->Win();
    s->Lose();
  }
  EXPECT_EQ(s->GetLevel(), 0);
  EXPECT_EQ(s->GetLives(), 0);
  EXPECT_EQ(s->GetVictories(), 3);
  EXPECT_EQ(s->GetDefeats(), 3);

  auto* fresh = s;
  // Reset keeps isGoingUp, which the last loss set to false. That is why none of the six losses
  // below costs a life.
  fresh->Reset();
  for (int i = 0; i < 6; ++i) fresh->Lose();
  EXPECT_EQ(fresh->GetLevel(), -6);
  EXPECT_EQ(fresh->GetLives(), 3);
  // Lives never go below 0.
  fresh->lives = 0;
  fresh->isGoingUp = true;
  fresh->Lose();
  EXPECT_EQ(fresh->GetLives(), 0);
}

TEST_F(SessionTest, ATieKeepsFloorLivesAndStreakButClosesTheCombo) {
  auto* s = MakeSession();
  s->Win();
  s->Win();
  s->IncreaseCombo();
  s->IncreaseCombo();
  s->IncreaseCombo();
  s->Draw();
  s->FinishCombo();
  EXPECT_EQ(s->GetLevel(), 2);
  EXPECT_EQ(s->GetLives(), 3);
  EXPECT_EQ(s->currentWinsStreak, 2);
  EXPECT_EQ(s->GetTies(), 1);
  // The three combo steps end up as one entry of 150, 50 points each. The running combo restarts
  // at 0 while the maximum remembers 3.
  EXPECT_EQ(s->combos, std::vector<int32_t>{150});
  EXPECT_EQ(s->GetCurrentCombo(), 0);
  EXPECT_EQ(s->GetMaxCombo(), 3);
}

// The amount depends on the floor reached, not the one left: 3 on floors 5, 10 and -5, and 1 on
// the other floors in the table. A win pays it twice and a loss takes it once.
TEST_F(SessionTest, CoinsOfTheFloorReached) {
  struct Case {
    int floor;
    bool win;
    int coinsBefore;
    int coinsAfter;
  } cases[] = {
      {3, true, 0, 6},    // into 5: twice 3
      {6, false, 10, 7},  // into 5: 3, not doubled
      {6, false, 2, 0},   // and never below 0
      {0, true, 0, 2},    // into 1
      {3, false, 10, 9},  // into 2
      {9, true, 0, 6},    // into 10
      {1, false, 5, 4},   // into 0: floor 0 is ordinary
      {-4, false, 5, 2},  // into -5: special in the basement too
  };
  auto* s = MakeSession();
  // Needed for the winning rows, since a win pays nothing when no difficulty object exists.
  MakeDifficulty(0);
  for (const auto& c : cases) {
    s->level = c.floor;
    s->coins = c.coinsBefore;
    if (c.win)
      s->Win();
    else
      s->Lose();
    EXPECT_EQ(s->GetCoins(), c.coinsAfter) << "from floor " << c.floor;
  }
}

TEST_F(SessionTest, WithoutDifficultyWinsEarnNoCoinsAndNoBonus) {
  auto* s = MakeSession();
  s->coins = 4;
  // The win leads to floor 5, which would otherwise pay 6 coins.
  s->level = 3;
  s->Win();
  EXPECT_EQ(s->GetCoins(), 4);
  EXPECT_EQ(s->currentExtraPoints, 0);
  // A loss lifts a negative stock to 0 even without a difficulty.
  s->coins = -3;
  s->Lose();
  EXPECT_EQ(s->GetCoins(), 0);
  // Ten wins exceed the longest streak asked for, 5, yet without a difficulty no reward is given
  // and the streak is not used up.
  s->currentWinsStreak = 10;
  s->CheckForLives();
  EXPECT_EQ(s->currentWinsStreak, 10);
}

TEST_F(SessionTest, BonusPointsForWinsOnlyFromFloorZeroUp) {
  auto* s = MakeSession();
  MakeDifficulty(3);
  s->level = 0;
  s->Win();
  // The bonus is 50 points per difficulty level, here 3 * 50. The later win from floor -1 adds
  // nothing although it reaches floor 0.
  EXPECT_EQ(s->currentExtraPoints, 150);
  s->level = -1;
  s->Win();
  EXPECT_EQ(s->currentExtraPoints, 150);
}

// The floor part is (victories - defeats - ties / 2) * floor, cut toward zero. To it come the
// closed combos, 50 for each step of the running combo, and the extra points. In the second row
// -17.5 becomes -17, where rounding down would give -18.
TEST_F(SessionTest, ScoreIsTruncatedSinglePrecisionFloorPointsPlusCombos) {
  auto* s = MakeSession();
  struct Case {
    int victories, defeats, ties, floor, combo, extra;
    std::vector<int32_t> combos;
    int expected;
  } cases[] = {
      {4, 1, 1, 7, 2, 0, {}, 117},              // trunc(2.5 * 7) = 17, + 100
      {4, 1, 1, -7, 0, 0, {}, -17},             // truncated toward zero
      {1, 0, 3, 3, 0, 0, {}, -1},               // (1 - 1.5) * 3 = -1.5
      {2, 0, 0, 5, 1, 300, {100, 0, 50}, 510},  // 150 + 10 + 50 + 300
  };
  for (const auto& c : cases) {
    s->victories = c.victories;
    s->defeats = c.defeats;
    s->ties = c.ties;
    s->level = c.floor;
    s->currentCombo = c.combo;
    s->currentExtraPoints = c.extra;
    s->combos = c.combos;
    EXPECT_EQ(s->GetScore(), c.expected);
  }
}

// ---- Streak rewards -------------------------------------------------------------------------------

TEST_F(SessionTest, StreakLengthDependsOnTheDifficulty) {
  // Difficulties 0 to 3 need five wins in a row, 4 to 6 four, and 7 to 9 three; a level outside
  // these bands, such as 12, needs five again. The rows sit on the edges of the bands.
  struct Case {
    int difficulty, threshold;
  } cases[] = {{0, 5}, {3, 5}, {4, 4}, {6, 4}, {7, 3}, {9, 3}, {12, 5}};
  auto* s = MakeSession();
  auto* d = MakeDifficulty(0);
  auto* lives = engine::GameObject::Create("Lives")->AddComponent<FakeLives>();
  for (const auto& c : cases) {
    d->level = c.difficulty;
    // Below the full 3 lives, so the reward is a life and not a super power.
    s->lives = 2;
    s->currentWinsStreak = c.threshold - 1;
    s->CheckForLives();
    EXPECT_EQ(s->GetLives(), 2) << "difficulty " << c.difficulty;
    // The display is given the streak needed and the streak so far, even when no reward is due.
    EXPECT_EQ(lives->charges.back(), std::make_pair(c.threshold, c.threshold - 1));
    s->currentWinsStreak = c.threshold;
    s->CheckForLives();
    EXPECT_EQ(s->GetLives(), 3) << "difficulty " << c.difficulty;
    EXPECT_EQ(s->currentWinsStreak, 0);
  }
}

TEST_F(SessionTest, AStreakGivesALifeBack) {
  auto* s = MakeSession();
  MakeDifficulty(2);
  auto* lives = engine::GameObject::Create("Lives")->AddComponent<FakeLives>();
  s->lives = 1;
  s->currentWinsStreak = 5;
  // The powers are compared as a sum, to show that a streak paid with a life adds no charge of any
  // kind.
  const int stock = s->GetTimeMaster() + s->GetMagicWand() + s->GetZandoka();
  s->CheckForLives();
  EXPECT_EQ(s->GetLives(), 2);
  EXPECT_EQ(s->currentExtraPoints, 100);
  EXPECT_EQ(lives->lifeUps, std::vector<int>{2});
  EXPECT_EQ(s->GetTimeMaster() + s->GetMagicWand() + s->GetZandoka(), stock);
  Frame();
  EXPECT_EQ(lives->finished, 1);
}

TEST_F(SessionTest, AStreakWithFullLivesGivesASuperPowerInstead) {
  // With this tutorial done the power is drawn from all three kinds, so the checks below count the
  // sum and not one kind.
  StoredPreferences::SetTutorialDone(7);
  auto* s = MakeSession();
  auto* d = MakeDifficulty(5);
  auto* controller = engine::GameObject::Create("SingleMode")->AddComponent<FakeController>();
  auto* lives = engine::GameObject::Create("Lives")->AddComponent<FakeLives>();
  // Clears the opening grant of three magic wands, so that the sum below is just the reward.
  s->timeMaster = s->magicWand = s->zandoka = 0;
  // Difficulty 5 asks for four wins in a row; the bonus checked below is 5 * 50 = 250.
  s->currentWinsStreak = 4;
  s->CheckForLives();
  EXPECT_EQ(s->GetLives(), 3);
  EXPECT_EQ(s->currentWinsStreak, 0);
  EXPECT_EQ(s->currentExtraPoints, 250);
  EXPECT_EQ(s->GetTimeMaster() + s->GetMagicWand() + s->GetZandoka(), 1);
  ASSERT_EQ(controller->shown.size(), 1u);
  EXPECT_TRUE(lives->lifeUps.empty());
  EXPECT_EQ(lives->fullCharges, 1);

  // Without a lives display or a controller the power is still granted.
  engine::Destroy(lives->gameObject());
  engine::Destroy(controller->gameObject());
  // Carries out the two deferred destructions; before it the fakes would still be in the world.
  Frame();
  d->level = 5;  // its Start read the saved level
  s->currentWinsStreak = 4;
  s->CheckForLives();
  EXPECT_EQ(s->GetTimeMaster() + s->GetMagicWand() + s->GetZandoka(), 2);
}

// ---- Super powers ---------------------------------------------------------------------------------

TEST_F(SessionTest, BeforeTheFloorSevenTutorialEveryPowerIsAMagicWand) {
  auto* s = MakeSession();
  EXPECT_EQ(s->GetMagicWand(), 3);  // the opening grant
  EXPECT_EQ(s->GetTimeMaster() + s->GetZandoka(), 0);
  // The kind asked for is ignored until the tutorial is done, so three requests raise the wands
  // from 3 to 6.
  for (int asked : {-1, 0, 2}) EXPECT_EQ(s->GetSuperPower(asked), SuperPowers::MagicWand);
  EXPECT_EQ(s->GetMagicWand(), 6);

  engine::Prefs::SetInt("TutorialLevel_7", 2);  // only 1 means done
  EXPECT_EQ(s->GetSuperPower(2), SuperPowers::MagicWand);
  StoredPreferences::SetTutorialDone(7);
  EXPECT_EQ(s->GetSuperPower(2), SuperPowers::Zandoka);
  EXPECT_EQ(s->GetSuperPower(0), SuperPowers::TimeMaster);
  int seen[3] = {};
  // -1 asks for a random kind. An even draw gives about 100 of each in 300, well above the 50
  // required, and the fixture's fixed seed makes the outcome repeatable.
  for (int i = 0; i < 300; ++i) seen[static_cast<int>(s->GetSuperPower(-1))]++;
  for (int k = 0; k < 3; ++k) EXPECT_GT(seen[k], 50);
}

TEST_F(SessionTest, ResetStartsANewClimbWithANewGrant) {
  GameController::Save(25);
  auto* s = MakeSession();
  s->level = 9;
  s->lives = 1;
  s->currentCombo = 4;
  s->maxCombo = 6;
  s->combos = {50};
  s->currentExtraPoints = 80;
  s->currentWinsStreak = 2;
  s->isGoingUp = true;
  s->magicWand = 9;
  s->coins = 99;
  s->AddResultsSequence(1);
  // Coins are read from the save again, so the unsaved 99 gives way to 25. The opening grant
  // replaces the nine wands rather than adding to them.
  s->Reset();
  EXPECT_EQ(s->GetLevel(), 0);
  EXPECT_EQ(s->GetLives(), 3);
  EXPECT_EQ(s->GetCurrentCombo(), 0);
  EXPECT_EQ(s->GetMaxCombo(), 0);
  EXPECT_TRUE(s->combos.empty());
  EXPECT_EQ(s->currentExtraPoints, 0);
  EXPECT_EQ(s->GetMagicWand(), 3);
  EXPECT_EQ(s->GetCoins(), 25);
  EXPECT_TRUE(s->GetResultsSequence().empty());
  // Kept across a retry.
  EXPECT_EQ(s->currentWinsStreak, 2);
  EXPECT_TRUE(s->IsGoingUp());
  // Asking changes the answer: the first call after a reset returns true and clears the mark, so
  // the order of these two lines matters.
  EXPECT_TRUE(s->IsFirstLevel());
  EXPECT_FALSE(s->IsFirstLevel());
}

// ---- Records --------------------------------------------------------------------------------------

TEST_F(SessionTest, RecordsAreReadOnceAndOnlyBeatenOnesAreSaved) {
  Save stored;
  stored.levelRecord = 8;
  stored.comboRecord = 3;
  stored.scoreRecord = 500;
  GameController::Save(stored);
  auto* s = MakeSession();
  s->level = 8;
  EXPECT_FALSE(s->IsNewLevelRecord());  // equal is no record
  EXPECT_EQ(s->levelRecord, 8);
  // The record is cached: a change of the file is not seen again.
  GameController::SaveLevelRecord(100);
  s->level = 9;
  // Compared with the cached 8 and not the 100 now in the file, so 9 counts as a record and
  // overwrites the 100.
  EXPECT_TRUE(s->IsNewLevelRecord());
  EXPECT_EQ(GameController::Load().levelRecord, 9);

  s->currentCombo = 3;
  EXPECT_FALSE(s->IsNewComboRecord());
  s->currentCombo = 4;
  EXPECT_TRUE(s->IsNewComboRecord());
  EXPECT_EQ(GameController::Load().comboRecord, 4);

  s->currentExtraPoints = 600;
  // With no victories the floor part is 0, so the score is 4 * 50 + 600 = 800, above the stored
  // 500. Saving it also updates the cached record, and the second question is answered with no.
  EXPECT_TRUE(s->IsNewScoreRecord());
  EXPECT_EQ(GameController::Load().scoreRecord, s->GetScore());
  EXPECT_FALSE(s->IsNewScoreRecord());
}

// ---- Character rules and achievements -------------------------------------------------------------

struct RuleCase {
  const char* what;
  // Runs on a new session and controller just before the rules are checked.
  std::function<void(SingleModeSession&, FakeController&)> setUp;
  std::vector<std::string> unlocked;  ///< newly unlocked characters, in order
  std::vector<std::string> reported;  ///< achievements, in order
};

TEST_F(SessionTest, CharacterRulesUnlockAndReportInTheirOrder) {
  using A = Attacks;
  // Results are written as 1 won, 0 tied and -1 lost. Where a case meets several rules, its lists
  // also pin the order in which the rules are applied.
  const RuleCase cases[] = {
      {"boymask at -50",
       [](auto& s, auto&) { s.level = -50; },
       {"boymask"},
       {GPGSIds::achievement_welcome_to_hell}},
      {"the refuge of -33",
       [](auto& s, auto&) { s.level = -33; },
       {},
       {GPGSIds::achievement_estamos_bien_en_el_refugio_los_33}},
      {"girltwo, youngman and youngwoman on floor 7 with a combo of 10",
       [](auto& s, auto& c) {
         s.level = 7;
         s.currentCombo = 10;
         s.resultsSequence = {-1, 1, 1};
         s.attackSequence = {A::Paper, A::Rock, A::Rock};
         c.illuminati = true;
       },
       {"girltwo", "youngman", "youngwoman"},
       {GPGSIds::achievement_school_time, GPGSIds::achievement_illuminati, GPGSIds::achievement_rockrock,
        GPGSIds::achievement_combo_x_10}},
      {"no youngman on a first-time tutorial level",
       [](auto& s, auto& c) {
         // The illuminati flag is set as in the case above; showingTuto alone holds the unlock
         // back.
         s.level = 2;
         s.resultsSequence = {1};
         c.illuminati = true;
         c.showingTuto = true;
       },
       {},
       {}},
      {"no youngwoman with only two results",
       [](auto& s, auto&) {
         // Three rocks were played but only two results are recorded, so the rule has to check the
         // length of both sequences.
         s.level = 2;
         s.resultsSequence = {1, 1};
         s.attackSequence = {A::Rock, A::Rock, A::Rock};
       },
       {},
       {}},
      {"adultman on 30",
       [](auto& s, auto&) { s.level = 30; },
       {"adultman"},
       {GPGSIds::achievement_bigboy, GPGSIds::achievement_floor_30}},
      {"adultwoman on 20 without a lost or tied turn",
       [](auto& s, auto&) {
         s.level = 20;
         s.parcialResultsSequence = {1, 1, 1};
       },
       {"adultwoman"},
       {GPGSIds::achievement_im_proud, GPGSIds::achievement_floor_20}},
      {"no adultwoman after a tied turn",
       [](auto& s, auto&) {
         s.level = 20;
         s.parcialResultsSequence = {1, 0, 1};
       },
       {},
       {GPGSIds::achievement_floor_20}},
      {"oldman on a Triple 41 with three won turns",
       [](auto& s, auto& c) {
         // The lost first turn does no harm: three won turns are enough on a Triple floor. The
         // next case wins three as well and fails on the floor type.
         s.level = 41;
         s.parcialResultsSequence = {-1, 1, 1, 1};
         c.levelType = LevelType::Type::Triple;
       },
       {"oldman"},
       {GPGSIds::achievement_wisdom}},
      {"no oldman on a Destiny 41",
       [](auto& s, auto& c) {
         s.level = 41;
         s.parcialResultsSequence = {1, 1, 1};
         c.levelType = LevelType::Type::Destiny;
       },
       {},
       {}},
      {"oldwoman after losing three turns to her",
       [](auto& s, auto& c) {
         s.level = 2;
         s.resultsSequence = {-1};
         c.turns = 3;
         c.cpu = "oldwoman";
       },
       {"oldwoman"},
       {GPGSIds::achievement_sweet_heart}},
      {"a combo of 15 has no achievement",
       [](auto& s, auto&) {
         s.currentCombo = 15;
         s.level = 11;
       },
       {},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous session must go first, or the new one would find it and remove itself as a
    // duplicate.
    engine::World::Get().Clear();
    UnlockedCharacters::ForgetForTests();
    // Unlocked characters are stored in the save, so a file left by an earlier case would make
    // them old ones and not newly unlocked.
    std::filesystem::remove(SavePath());
    reported.clear();
    PlugReporter();
    auto* s = MakeSession();
    auto* controller = engine::GameObject::Create("SingleMode")->AddComponent<FakeController>();
    c.setUp(*s, *controller);
    s->CheckCompleteRules();
    EXPECT_EQ(UnlockedCharacters::GetNewUnlockedCharacters(), c.unlocked);
    EXPECT_EQ(reported, c.reported);
    for (float p : progresses) EXPECT_EQ(p, 100.f);
  }
}

TEST_F(SessionTest, ARuleReportsEveryTimeButUnlocksOnce) {
  PlugReporter();
  auto* s = MakeSession();
  s->level = 6;
  s->Win();  // floor 7
  // Put back by hand so that floor 7 is reached a second time. The achievement is reported again,
  // while the character is already unlocked and is not added twice.
  s->level = 6;
  s->Win();
  EXPECT_EQ(reported,
            (std::vector<std::string>{GPGSIds::achievement_school_time, GPGSIds::achievement_school_time}));
  EXPECT_EQ(UnlockedCharacters::GetNewUnlockedCharacters(), std::vector<std::string>{"girltwo"});
  EXPECT_EQ(GameController::Load().unlockedCharacters,
            (std::vector<std::string>{"boylee", "girlsan", "girltwo"}));
}

TEST_F(SessionTest, WithoutControllerOrServiceUnlocksStillHappen) {
  auto* s = MakeSession();
  s->level = 9;
  s->resultsSequence = {1};
  s->Lose();  // floor 8
  s->level = 6;
  s->Win();  // floor 7, nobody to report to
  // Without a reporter the achievement is not entered in the history either, but the unlock above
  // it still takes place.
  EXPECT_TRUE(GameServiceReports::History().empty());
  EXPECT_EQ(UnlockedCharacters::GetNewUnlockedCharacters(), std::vector<std::string>{"girltwo"});
  EXPECT_TRUE(UnlockedCharacters::AreThereNewCharacters());
}

TEST_F(SessionTest, FloorTenReportedEachTimeItIsReached) {
  PlugReporter();
  auto* s = MakeSession();
  s->level = 9;
  // The floors run 10, 9, 8, 9, 10, 11. Floor 10 is reached twice, and passing 9 on the way down
  // or up reports nothing.
  s->Win();
  s->Lose();
  s->Lose();
  s->Win();
  s->Win();
  s->Win();  // 11: nothing
  EXPECT_EQ(reported,
            (std::vector<std::string>{GPGSIds::achievement_floor_10, GPGSIds::achievement_floor_10}));
}

}  // namespace
