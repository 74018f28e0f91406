// The turn loop as a player meets it: countdowns that run out, drawn three-turn levels, the
// super attack in the middle of a three-turn level, and a lesson lost on its first visit.
#include "fixture.h"
#include "single/tutorial.h"
#include "widgets/attack_stack.h"

namespace sm {
namespace {

class TurnLoop : public SingleSceneTest {
 protected:
  /// A climb on `floor` whose level type is `type` (special floors draw theirs at random, so
  /// seeds are tried until one gives it).
  SingleModeController* StartOnType(Climb c, LevelType::Type type) {
    for (uint64_t seed = 1; seed < 60; ++seed) {
      c.seed = seed;
      StartClimb(c);
      if (singleController && singleController->levelType == type) return singleController.get();
      TearDown();
      SetUp();
    }
    ADD_FAILURE() << "no seed gives that level type";
    return nullptr;
  }
  /// Waits until the player may pick (after the doors and any announcement).
  void WaitForPicks() { ASSERT_TRUE(RunUntil([this] { return singleController->CanTakePicks() && singleController->refereeFirstShoutReady; }, 15)); }
};

TEST_F(TurnLoop, ACountdownThatRunsOutPicksARandomOrdinaryHand) {
  StartClimb({.floor = 1});
  WaitForPicks();
  ASSERT_EQ(singleController->steps, 9);  // difficulty 0
  RunSeconds(8.5f);
  EXPECT_EQ(singleController->currentTurn, 0) << "picked before the count ended";
  RunSeconds(1.f);
  ASSERT_EQ(singleController->currentTurn, 1);
  Attacks picked = singleController->turnsAttacks[0][0];
  EXPECT_NE(picked, Attacks::MagicWand);
  EXPECT_NE(picked, Attacks::Zandoka);
}

// The countdown's beat keeps the count's order and lengths: one number a second, from the
// level's steps down to 1, one at a time; the number on show goes the frame the player picks.
TEST_F(TurnLoop, TheCountdownBeatsOnceASecondAndGoesTheMomentThePlayerPicks) {
  StartClimb({.floor = 1});
  WaitForPicks();
  std::vector<std::pair<int, double>> landed;  // each number and when it came
  int most = 0;
  auto numbers = [] {
    std::vector<std::string> names;
    for (auto& o : World::Get().objects())
      if (!o->IsDestroyed() && o->activeInHierarchy() && o->name.rfind("Bubble", 0) == 0) names.push_back(o->name);
    return names;
  };
  const double t0 = Time::time;
  while (Time::time - t0 < singleController->steps - 1.5) {
    Frames(1);
    auto on = numbers();
    most = std::max(most, static_cast<int>(on.size()));
    for (auto& n : on) {
      int k = std::stoi(n.substr(6));
      if (landed.empty() || landed.back().first != k) landed.emplace_back(k, Time::time);
    }
  }
  ASSERT_GE(landed.size(), 3u);
  EXPECT_EQ(most, 1) << "one number at a time";
  for (size_t i = 1; i < landed.size(); ++i) {
    EXPECT_EQ(landed[i].first, landed[i - 1].first - 1);
    // The first number may have come before the watch began.
    if (i > 1) {
      EXPECT_NEAR(landed[i].second - landed[i - 1].second, 1.0, kDt / 2) << "at " << landed[i].first;
    }
  }
  EXPECT_EQ(landed.front().first, singleController->steps);
  ASSERT_FALSE(numbers().empty());
  singleController->SelectOption(Beating(singleController->cpuAttack));
  Frames(1);
  EXPECT_TRUE(numbers().empty()) << "a number stayed after the pick";
}

TEST_F(TurnLoop, OnADestinyLevelARunOutCountdownAlwaysLoses) {
  // Floor 10's first visit is a Destiny lesson whose panel hides itself and starts the count:
  // a lesson is won by any pick, but not by a count that ran out.
  Climb c{.floor = 10, .lessonsDone = false};
  StartClimb(c);
  ASSERT_EQ(singleController->levelType, LevelType::Type::Destiny);
  ASSERT_EQ(singleController->steps, 1);
  ASSERT_TRUE(RunUntil([this] { return singleController->currentTurn == 1; }, 10));
  auto hands = singleController->turnsAttacks[0];
  EXPECT_EQ(Duel::Compare(hands[0], hands[1]), -1) << "the CPU's hand must beat the player's";
  // Losing a first-time lesson books nothing; the lesson starts again.
  ASSERT_TRUE(RunUntil([this] { return singleController->currentTurn == 0 && singleController->CanTakePicks(); }, 15));
  EXPECT_EQ(session->GetDefeats(), 0);
  EXPECT_EQ(session->GetLevel(), 10);
  EXPECT_EQ(session->GetLives(), 3);
  EXPECT_EQ(StoredPreferences::TutorialLevel(10), 0);
}

TEST_F(TurnLoop, ADrawnThreeTurnLevelIsReplayedAgainstTheSameCPU) {
  Climb c{.floor = 5};
  StartOnType(c, LevelType::Type::Triple);
  ASSERT_TRUE(singleController);
  WaitForPicks();
  auto* cpu = singleController->cpu.get();
  // Win, lose, tie: a drawn level.
  singleController->SelectOption(Beating(singleController->cpuAttack));
  singleController->SelectOption(LosingTo(singleController->cpuAttack));
  singleController->SelectOption(static_cast<int>(singleController->cpuAttack));
  ASSERT_EQ(singleController->currentTurn, 3);
  ASSERT_TRUE(RunUntil([this] { return singleController->currentTurn == 0 && singleController->CanTakePicks(); }, 15));
  EXPECT_EQ(session->GetTies(), 1);
  EXPECT_EQ(session->GetVictories() + session->GetDefeats(), 0);
  EXPECT_EQ(session->GetLevel(), 5) << "a draw stays on the floor";
  EXPECT_EQ(singleController->cpu.get(), cpu) << "the same opponent";
  EXPECT_EQ(session->GetCurrentCombo(), 0) << "the lost and tied turns closed the combo";
  RunSeconds(0.3f);
  for (int k = 0; k < 3; ++k) {
    EXPECT_FALSE(singleController->PlayerStack()->IsFilled(k)) << k;
    EXPECT_FALSE(singleController->CpuStack()->IsFilled(k)) << k;
  }
}

TEST_F(TurnLoop, TheSuperAttackOnTheSecondTurnOfATripleLevelWinsAtOnce) {
  Climb c{.floor = 5, .zandokas = 1};
  StartOnType(c, LevelType::Type::Triple);
  ASSERT_TRUE(singleController);
  WaitForPicks();
  singleController->SelectOption(LosingTo(singleController->cpuAttack));
  ASSERT_EQ(singleController->currentTurn, 1);
  size_t results = session->GetResultsSequence().size();
  singleController->attackOptions->Zandoka();
  EXPECT_EQ(session->GetZandoka(), 0);
  ASSERT_TRUE(RunUntil([this] { return session->GetLevel() == 6; }, 15));
  EXPECT_EQ(session->GetVictories(), 1);
  EXPECT_EQ(session->GetDefeats(), 0);
  ASSERT_EQ(session->GetResultsSequence().size(), results + 1);
  EXPECT_EQ(session->GetResultsSequence().back(), 1);
  // The remaining turns were never played: the next floor starts from its first turn.
  ASSERT_TRUE(RunUntil([this] { return singleController->CanTakePicks(); }, 15));
  EXPECT_EQ(singleController->currentTurn, 0);
  EXPECT_EQ(session->GetLevel(), 6);
}

TEST_F(TurnLoop, LosingALessonOnItsFirstVisitBooksNothing) {
  StartClimb({.floor = 0, .lessonsDone = false});
  ASSERT_TRUE(RunUntil([this] { return singleController->CanTakePicks(); }, 10));
  ASSERT_TRUE(singleController->IsShowingTuto());
  EXPECT_TRUE(singleController->tutorial->activeSelf());
  EXPECT_EQ(singleController->cpuAttack, Attacks::Rock);
  singleController->SelectOption(static_cast<int>(Attacks::Scissors));
  ASSERT_TRUE(RunUntil([this] { return singleController->currentTurn == 0 && singleController->CanTakePicks(); }, 15));
  EXPECT_EQ(session->GetDefeats(), 0);
  EXPECT_EQ(session->GetLevel(), 0);
  EXPECT_EQ(session->GetLives(), 3);
  EXPECT_EQ(StoredPreferences::TutorialLevel(0), 0);
  EXPECT_TRUE(singleController->tutorial->activeSelf()) << "the lesson is shown again";
  // Won, it is stored and the climb goes on.
  singleController->SelectOption(static_cast<int>(Attacks::Paper));
  ASSERT_TRUE(RunUntil([this] { return session->GetLevel() == 1; }, 15));
  EXPECT_EQ(StoredPreferences::TutorialLevel(0), 1);
}

TEST_F(TurnLoop, TapsBetweenFloorsAreNotPicks) {
  StartClimb({.floor = 1});
  WaitForPicks();
  singleController->SelectOption(Beating(singleController->cpuAttack));
  ASSERT_TRUE(RunUntil([this] { return session->GetLevel() == 2; }, 15));
  // Behind the closing doors and during the staging nothing is taken.
  for (int i = 0; i < 200 && !singleController->CanTakePicks(); ++i) {
    singleController->SelectOption(0);
    Frames(1);
  }
  ASSERT_TRUE(RunUntil([this] { return singleController->CanTakePicks(); }, 10));
  EXPECT_EQ(singleController->currentTurn, 0);
  EXPECT_EQ(session->GetVictories(), 1);
}

}  // namespace
}  // namespace sm

namespace sm {
namespace {

class Banners : public SingleSceneTest {
 protected:
  /// Plays `n` levels, winning or losing each; true when `banner` showed on the way (a shot of
  /// the first sighting goes under the build folder's shots/ for review).
  bool PlayLevels(int n, bool win, GameObject* banner) {
    bool shown = false;
    for (int i = 0; i < n; ++i) {
      if (!RunUntil([this] { return singleController->CanTakePicks() && singleController->refereeFirstShoutReady; }, 20)) return false;
      while (singleController->CanTakePicks()) singleController->SelectOption(win ? Beating(singleController->cpuAttack) : LosingTo(singleController->cpuAttack));
      RunUntil([&] {
        if (banner->activeSelf() && !shown) {
          shown = true;
          RunSeconds(0.3f);
          auto dir = std::filesystem::path(JANKEN_BINARY_DIR) / "shots";
          std::filesystem::create_directories(dir);
          App::Screenshot((dir / ("single_banner_" + banner->name + ".png")).string());
        }
        return singleController->CanTakePicks();
      }, 20);
    }
    return shown;
  }
};

TEST_F(Banners, AFasterCPUIsAnnouncedHarderAndASlowerOneEasier) {
  // Five won levels make the game harder upstairs and easier in the basement.
  struct Case {
    int floor, difficulty;
    bool harder;
  };
  for (Case k : {Case{1, 0, true}, Case{-8, 1, false}}) {
    SCOPED_TRACE(k.floor);
    StartClimb({.floor = k.floor, .difficulty = k.difficulty});
    float before = singleController->difficultySpeed;
    auto* banner = (k.harder ? singleController->harderUI : singleController->easierUI).get();
    auto* other = (k.harder ? singleController->easierUI : singleController->harderUI).get();
    EXPECT_TRUE(PlayLevels(5, true, banner));
    EXPECT_NE(singleController->difficultySpeed, before);
    EXPECT_FALSE(other->activeSelf());
    TearDown();
    SetUp();
  }
}

TEST_F(TurnLoop, TheSceneOpenedWithoutAClimbStillPlaysItsTurns) {
  // No session and no difficulty (the scene opened on its own, as `--scene SingleMode` does):
  // nothing is booked, but a run-out countdown must still stage its turn.
  SceneManager::LoadSceneImmediately("SingleMode");
  singleController = FindObjectOfType<SingleModeController>();
  ASSERT_TRUE(singleController);
  ASSERT_TRUE(RunUntil([this] { return singleController && singleController->isReady; }, 10));
  ASSERT_TRUE(RunUntil([this] { return singleController->currentTurn == 1; }, 20)) << "the countdown never picked";
  RunSeconds(5);
  EXPECT_TRUE(singleController) << "the scene is still running";
}

}  // namespace
}  // namespace sm
