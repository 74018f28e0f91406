// Inputs that come while something else lasts: the back key during a pause, super powers and
// reveals while a lesson panel waits to hide itself, a reveal while the doors open onto a floor,
// and both results buttons pressed together.
#include "engine/automation.h"
#include "engine/render/input.h"
#include "fixture.h"
#include "single/tutorial.h"
#include "widgets/attack_options.h"

namespace sm {
namespace {

class Overlaps : public SingleSceneTest {
 protected:
  void WaitForPicks() { ASSERT_TRUE(RunUntil([this] { return smc->CanTakePicks() && smc->refereeFirstShoutReady; }, 15)); }
  static void PressBack() {
    Input::PressBack();
    Frames(2);
  }
};

TEST_F(Overlaps, BackInALevelPausesAndASecondBackLeavesThroughThePauseMenu) {
  StartClimb({.floor = 3});
  SceneLoaderManager::previousScene = "SingleModeSelection";  // as the selection left it
  WaitForPicks();
  PressBack();
  EXPECT_EQ(Time::timeScale, 0) << "the back key opens the pause menu, as the pause button does";
  EXPECT_TRUE(smc->pauseUI->activeSelf());
  EXPECT_FALSE(SceneLoaderManager::TransitionRunning());
  ASSERT_TRUE(session) << "the climb goes on";
  EXPECT_EQ(session->GetLevel(), 3);
  // Resumed, the level goes on where it was.
  ASSERT_EQ(Automation::Tap("Resume"), "");
  EXPECT_EQ(Time::timeScale, 1);
  EXPECT_TRUE(smc->CanTakePicks());
  // Back, and Back again: the second leaves through the pause menu's own Back.
  PressBack();
  ASSERT_EQ(Time::timeScale, 0);
  PressBack();
  ASSERT_TRUE(RunUntil([] { return SceneManager::ActiveSceneName() == "SingleModeSelection"; }, 10));
  EXPECT_EQ(Time::timeScale, 1);
}

TEST_F(Overlaps, AHiddenWindowComesBackToThePauseMenu) {
  StartClimb({.floor = 3});
  WaitForPicks();
  SDL_Event hidden{};
  hidden.type = SDL_WINDOWEVENT;
  hidden.window.event = SDL_WINDOWEVENT_HIDDEN;
  SDL_PushEvent(&hidden);
  Frames(1);
  EXPECT_EQ(Time::timeScale, 0);
  EXPECT_TRUE(smc->pauseUI->activeSelf());
  // Hidden again while paused: the pause stays.
  SDL_PushEvent(&hidden);
  Frames(1);
  EXPECT_EQ(Time::timeScale, 0);
}

TEST_F(Overlaps, NoPauseOnceTheSceneIsBeingLeft) {
  // The last life lost: the doors close towards the results. A pause now would stop them.
  StartClimb({.floor = 1, .lives = 1, .goingUp = true});
  WaitForPicks();
  while (smc->CanTakePicks()) smc->SelectOption(LosingTo(smc->cpuAttack));
  ASSERT_TRUE(RunUntil([] { return SceneLoaderManager::TransitionRunning(); }, 20));
  smc->Pause();
  EXPECT_EQ(Time::timeScale, 1);
  EXPECT_FALSE(smc->pauseUI->activeSelf());
  ASSERT_TRUE(RunUntil([] { return SceneManager::ActiveSceneName() == "SingleModeResults"; }, 10));
}

TEST_F(Overlaps, BackDuringTheSlowDownWaitsForNormalTime) {
  StoredPreferences::SetTutorialDone(7);
  StartClimb({.floor = 12});
  SceneLoaderManager::previousScene = "SingleModeSelection";
  WaitForPicks();
  session->timeMaster = 1;
  smc->attackOptions->UpdateUI();
  ASSERT_EQ(Automation::Tap("TimeMaster"), "");
  RunSeconds(0.3f);
  ASSERT_LT(Time::timeScale, 1);
  PressBack();
  EXPECT_EQ(SceneManager::ActiveSceneName(), "SingleMode");
  EXPECT_FALSE(SceneLoaderManager::TransitionRunning()) << "no doors started on slowed time";
  ASSERT_TRUE(RunUntil([] { return Time::timeScale == 1; }, 5));
  ASSERT_TRUE(session);
}

TEST_F(Overlaps, ASceneLeftDuringTheSlowDownGivesTheNextOneNormalTime) {
  StoredPreferences::SetTutorialDone(7);
  StartClimb({.floor = 12});
  WaitForPicks();
  session->timeMaster = 1;
  smc->attackOptions->UpdateUI();
  ASSERT_EQ(Automation::Tap("TimeMaster"), "");
  RunSeconds(0.2f);
  // Left from outside the player's hands (as a lost connection leaves an online match).
  FindObjectOfType<SceneLoaderManager>()->Menu();
  ASSERT_TRUE(RunUntil([] { return SceneManager::ActiveSceneName() == "Menu"; }, 15));
  Frames(2);
  EXPECT_EQ(Time::timeScale, 1);
}

// A self-hiding lesson panel (floors 9 and 10) counts down once it has hidden itself. Whatever
// ends the level first (a super attack, the last pick after a reveal or a slow-down) leaves no
// countdown behind for the next floor.
TEST_F(Overlaps, WhateverEndsALessonLevelFirstLeavesNoSecondCountdown) {
  struct Case {
    const char* what;
    int floor;
    const char* power;  ///< tapped while the panel waits; then the level's pick (none after Zandoka)
  };
  for (Case k : {Case{"super attack", 10, "Zandoka"}, Case{"time master", 10, "TimeMaster"},
                 Case{"reveal", 9, "DestroyIlluminati"}}) {
    SCOPED_TRACE(k.what);
    StoredPreferences::SetTutorialDone(7);
    StartClimb({.floor = k.floor, .lessonsDone = false, .coins = 6, .goingUp = true, .zandokas = 1});
    for (int f : {0, 5, 6, 7, 9, 10})
      if (f != k.floor) StoredPreferences::SetTutorialDone(f);
    session->timeMaster = 1;
    smc->attackOptions->UpdateUI();
    ASSERT_TRUE(RunUntil([this] { return smc->CanTakePicks(); }, 10));
    ASSERT_TRUE(smc->IsShowingTuto());
    RunSeconds(1);
    ASSERT_EQ(Automation::Tap(k.power), "");
    if (std::string(k.power) != "Zandoka") {
      RunSeconds(0.5f);
      smc->SelectOption(Beating(smc->cpuAttack));
    }
    // Through the staging and the doors no pick window opens by itself.
    bool picksDuringStaging = false;
    ASSERT_TRUE(RunUntil([&] {
      picksDuringStaging = picksDuringStaging || (smc->CanTakePicks() && session->GetLevel() == k.floor);
      return session->GetLevel() == k.floor + 1 && smc->CanTakePicks();
    }, 20));
    EXPECT_FALSE(picksDuringStaging);
    EXPECT_EQ(session->GetVictories(), 1);
    // The next floor's one countdown is the full one: no early random pick.
    RunSeconds(static_cast<float>(smc->steps) - 1.5f);
    EXPECT_EQ(smc->currentTurn, 0);
    EXPECT_EQ(session->GetDefeats(), 0);
    TearDown();
    SetUp();
  }
}

TEST_F(Overlaps, TheRevealAndTheSuperPowersWorkOnlyWhileTheLevelTakesPicks) {
  // Win floor 8; floor 9's CPU hides its hand. Tapped while the doors open onto it, nothing is
  // paid and the floor starts as any other.
  StartClimb({.floor = 8, .coins = 20, .goingUp = true, .zandokas = 1});
  session->timeMaster = 1;
  WaitForPicks();
  smc->SelectOption(Beating(smc->cpuAttack));
  // Set up behind the shut doors, floor 9 waits for them to open.
  ASSERT_TRUE(RunUntil([this] { return smc->illuminati; }, 20));
  ASSERT_FALSE(smc->CanTakePicks());
  int coins = session->GetCoins();
  // The super powers likewise.
  for (int i = 0; i < 1500 && !smc->CanTakePicks(); ++i) {
    for (const char* what : {"DestroyIlluminati", "TimeMaster", "Zandoka"}) Automation::TapRaw(what);
    Frames(1);
  }
  ASSERT_TRUE(smc->CanTakePicks());
  EXPECT_EQ(session->GetTimeMaster(), 1);
  EXPECT_EQ(session->GetZandoka(), 1);
  EXPECT_EQ(Time::timeScale, 1);
  EXPECT_EQ(session->GetCoins(), coins);
  EXPECT_TRUE(smc->illuminati);
  EXPECT_TRUE(smc->cpuController->illuminati);
  // Within the pick window it is paid for.
  WaitForPicks();
  ASSERT_EQ(Automation::Tap("DestroyIlluminati"), "");
  EXPECT_EQ(session->GetCoins(), coins - smc->illuminatiCost);
  EXPECT_FALSE(smc->illuminati);
}

// Retry and Home on the results, in every order, in one frame and in consecutive frames: the
// first accepted one decides, the other changes nothing.
TEST_F(Overlaps, TwoResultsButtonsTogetherLeaveThroughTheFirst) {
  struct Case {
    const char* first;
    const char* second;
    int framesBetween;
  };
  std::vector<Case> cases;
  for (int gap : {0, 1, 5})
    for (auto [a, b] : {std::pair{"Retry", "Home"}, {"Home", "Retry"}, {"Retry", "Retry"}, {"Home", "Home"}})
      cases.push_back({a, b, gap});
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.first) + " then " + k.second + " after " + std::to_string(k.framesBetween) + " frames");
    StartClimb({.floor = 1, .lives = 1, .goingUp = true});
    WaitForPicks();
    while (smc->CanTakePicks()) smc->SelectOption(LosingTo(smc->cpuAttack));
    ASSERT_TRUE(RunUntil([] { return SceneManager::ActiveSceneName() == "SingleModeResults"; }, 20));
    ASSERT_TRUE(RunUntil([] { return !SceneLoaderManager::TransitionRunning(); }, 5));
    auto* fighter = session->GetPlayer();
    ASSERT_EQ(Automation::Tap(k.first), "");
    Frames(k.framesBetween);
    Automation::Tap(k.second);  // may find it covered by the closing doors: a player could not tap it either
    bool retry = std::string(k.first) == "Retry";
    const char* target = retry ? "SingleMode" : "Menu";
    ASSERT_TRUE(RunUntil([&] { return SceneManager::ActiveSceneName() == target; }, 10));
    Frames(2);
    if (retry) {
      ASSERT_TRUE(session) << "the climb's session survives";
      EXPECT_EQ(session->GetPlayer(), fighter);
      EXPECT_EQ(session->GetLives(), 3);
      smc = FindObjectOfType<SingleModeController>();
      ASSERT_TRUE(RunUntil([this] { return smc && smc->CanTakePicks(); }, 10));
      EXPECT_TRUE(smc->player && smc->cpu) << "both fighters stand";
    } else {
      EXPECT_FALSE(FindObjectOfType<SingleModeSession>());
    }
    TearDown();
    SetUp();
  }
}

}  // namespace
}  // namespace sm
