// The end of a climb: the last life, the unlock presentation when characters wait, the results
// with their figures and saved coins, Retry and Home.
#include "engine/automation.h"
#include "engine/render/button.h"
#include "engine/render/input.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "fixture.h"
#include "shell/master_audio_player.h"
#include "single/unlocked_character_controller.h"
#include "staging/character_in_game_controller.h"
#include "staging/roster/character_configuration.h"
#include "staging/roster/fighter_rig.h"

namespace sm {
namespace {

/// Nothing of a hand shows on a figure outside a fight: no copy of a hand drifting from its
/// fist, no hand picture in it.
void ExpectHoldsNoHand(GameObject* figure) {
  ASSERT_NE(figure, nullptr);
  for (auto* child : figure->transform.children())
    EXPECT_FALSE(child->gameObject()->name == "AttackCopy" && child->gameObject()->activeSelf()) << "a hand drifts off";
  for (const char* hand : {"HandRock", "HandPaper", "HandScissors"}) {
    auto* t = figure->transform.Find(std::string("Torso/ArmFront/") + hand);
    ASSERT_NE(t, nullptr) << hand;
    EXPECT_EQ(t->gameObject()->GetComponent<SpriteRenderer>()->color.a, 0.f) << hand << " shows in the fist";
  }
}

class ClimbEnd : public SingleSceneTest {
 protected:
  /// Loses the current level on purpose.
  void LoseLevel() {
    ASSERT_TRUE(RunUntil([this] { return singleController && singleController->CanTakePicks() && singleController->refereeFirstShoutReady; }, 15));
    while (singleController->CanTakePicks()) singleController->SelectOption(LosingTo(singleController->cpuAttack));
  }
};

TEST_F(ClimbEnd, TheLastLifeLostWithCharactersWaitingGoesThroughTheUnlockScene) {
  StartClimb({.floor = 1, .lives = 1, .goingUp = true});
  UnlockedCharacters::NewUnlock("oldman");
  ASSERT_TRUE(UnlockedCharacters::AreThereNewCharacters());
  LoseLevel();
  ASSERT_TRUE(RunUntil([] { return SceneManager::ActiveSceneName() == "UnlockedCharacter"; }, 20));
  EXPECT_EQ(session->GetLives(), 0);
  // "A new challenger" stands and cheers, then the results follow.
  const std::string name = roster::DisplayName("oldman");
  ASSERT_TRUE(RunUntil([&] { return Automation::AnyVisibleTextContains(name); }, 5)) << name;
  // The climb's in-game loop ends with it: the presentation has the menu music.
  auto* music = MasterAudioPlayer::_player;
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(music->audioSourceA->clip, music->menuMusic);
  EXPECT_FALSE(music->audioSourceB->isPlaying());
  RunSeconds(1.2f);
  // The presented fighter cheers with nothing in its fist.
  auto* presentation = FindObjectOfType<UnlockedCharacterController>();
  ASSERT_TRUE(presentation);
  ASSERT_TRUE(RunUntil([&] {
    auto* f = presentation->characterInGameController.get();
    return f && f->GetState() == InGameStates::Win;
  }, 10));
  RunSeconds(0.4f);
  ExpectHoldsNoHand(presentation->characterInGameController->gameObject());
  // For review: the presentation, written under the build folder's shots/.
  auto shots = std::filesystem::path(JANKEN_BINARY_DIR) / "shots";
  std::filesystem::create_directories(shots);
  App::Frame(kDt);
  EXPECT_TRUE(App::Screenshot((shots / "single_unlocked_character.png").string()));
  ASSERT_TRUE(RunUntil([] { return SceneManager::ActiveSceneName() == "SingleModeResults"; }, 20));
  EXPECT_FALSE(UnlockedCharacters::AreThereNewCharacters());
}

TEST_F(ClimbEnd, WithoutWaitingCharactersTheResultsFollowAndKeepTheCoins) {
  StartClimb({.floor = 1, .coins = 10, .lives = 1});
  // Win two floors (coins), then lose twice: the first loss after a win costs the last life.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(RunUntil([this] { return singleController->CanTakePicks() && singleController->refereeFirstShoutReady; }, 15));
    singleController->SelectOption(Beating(singleController->cpuAttack));
    ASSERT_TRUE(RunUntil([this] { return !singleController->CanTakePicks(); }, 5));
  }
  LoseLevel();
  // The game-over beat comes first, and a pause holds it.
  ASSERT_TRUE(RunUntil([] { return Automation::AnyVisibleTextContains("Game over!"); }, 15));
  ASSERT_EQ(Automation::Tap("Pause"), "");
  RunSeconds(3);
  EXPECT_EQ(SceneManager::ActiveSceneName(), "SingleMode");
  EXPECT_TRUE(Automation::AnyVisibleTextContains("Game over!"));
  ASSERT_EQ(Automation::Tap("Resume"), "");
  ASSERT_TRUE(RunUntil([] { return SceneManager::ActiveSceneName() == "SingleModeResults"; }, 30));
  RunSeconds(0.5f);
  // The climb's fighter beside the board cheers the new score record with nothing in its fist.
  auto* shown = World::Get().Find("ResultsFighter");
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->GetComponent<CharacterInGameController>()->GetState(), InGameStates::Win);
  ExpectHoldsNoHand(shown);
  RunSeconds(1.f);
  // The board's title and the climb's fighter beside it.
  EXPECT_TRUE(Automation::AnyVisibleTextContains("Results"));
  EXPECT_EQ(shown->GetComponent<CharacterConfiguration>()->GetIdentifier(),
            session->GetPlayer()->GetComponent<CharacterConfiguration>()->GetIdentifier());
  int won = session->GetSessionCoins();
  EXPECT_GT(won, 0);
  EXPECT_EQ(GameController::Load().coins, session->GetCoins()) << "the results store the coins";
  EXPECT_TRUE(Automation::AnyVisibleTextContains("+" + std::to_string(won)));
  EXPECT_TRUE(Automation::AnyVisibleTextContains(std::to_string(session->GetLevel())));
  // Retry keeps the session and its fighter, on a fresh climb.
  auto* fighter = session->GetPlayer();
  ASSERT_EQ(Automation::Tap("Retry"), "");
  ASSERT_TRUE(RunUntil([] { return SceneManager::ActiveSceneName() == "SingleMode"; }, 10));
  ASSERT_TRUE(session);
  EXPECT_EQ(session->GetPlayer(), fighter);
  EXPECT_EQ(session->GetLevel(), 0);
  EXPECT_EQ(session->GetLives(), 3);
  EXPECT_EQ(session->GetCoins(), GameController::Load().coins);
}

TEST_F(ClimbEnd, AClimbLeftBeforeItsResultsKeepsItsCoinsAndScoreRecord) {
  enum class Way { BackDuringTheGameOverBeat, BackInALevel, GameClosedInALevel };
  struct Case {
    const char* name;
    Way way;
  };
  for (Case k : {Case{"pause, Back during the game-over beat", Way::BackDuringTheGameOverBeat},
                 Case{"pause, Back in the next level", Way::BackInALevel},
                 Case{"the game closed in the next level", Way::GameClosedInALevel}}) {
    SCOPED_TRACE(k.name);
    StartClimb({.floor = 1, .coins = 10, .lives = 1});
    SceneLoaderManager::EnteredFirstScene("SingleMode", "SingleModeSelection");  // as the selection leaves it
    ASSERT_TRUE(RunUntil([this] { return singleController->CanTakePicks() && singleController->refereeFirstShoutReady; }, 15));
    singleController->SelectOption(Beating(singleController->cpuAttack));
    ASSERT_TRUE(RunUntil([this] { return session->GetLevel() == 2; }, 15));
    if (k.way == Way::BackDuringTheGameOverBeat) {
      LoseLevel();
      ASSERT_TRUE(RunUntil([] { return Automation::AnyVisibleTextContains("Game over!"); }, 15));
    } else {
      ASSERT_TRUE(RunUntil([this] { return singleController->CanTakePicks() && singleController->refereeFirstShoutReady; }, 15));
    }
    const int coins = session->GetCoins(), score = session->GetScore();
    ASSERT_GT(coins, 10) << "the won level brought coins";
    ASSERT_GT(score, 0);
    if (k.way == Way::GameClosedInALevel) {
      // What the game's shutdown does with the objects of a run.
      SequenceScheduler::Get().Clear();
      Tween::Clear();
      World::Get().Clear();
    } else {
      ASSERT_EQ(Automation::Tap("Pause"), "");
      ASSERT_EQ(Automation::Tap("Back"), "");
      ASSERT_TRUE(RunUntil([] { return SceneManager::ActiveSceneName() == "SingleModeSelection"; }, 10))
          << SceneManager::ActiveSceneName();
    }
    EXPECT_EQ(GameController::Load().coins, coins);
    EXPECT_EQ(GameController::Load().scoreRecord, score);
    TearDown();
    SetUp();
  }
}

TEST_F(ClimbEnd, AHiddenWindowBooksTheClimbSoFarAndItsEndOnlyTheRest) {
  // A hidden game may be closed for good (a closed browser tab never ends the scene).
  StartClimb({.floor = 1, .coins = 10, .lives = 1});
  auto winLevel = [this] {
    const int floor = session->GetLevel();
    ASSERT_TRUE(RunUntil([this] { return singleController->CanTakePicks() && singleController->refereeFirstShoutReady; }, 15));
    singleController->SelectOption(Beating(singleController->cpuAttack));
    ASSERT_TRUE(RunUntil([&] { return session->GetLevel() != floor; }, 15));
  };
  winLevel();
  ASSERT_TRUE(RunUntil([this] { return singleController->CanTakePicks() && singleController->refereeFirstShoutReady; }, 15));
  const int earlyCoins = session->GetCoins();
  ASSERT_GT(earlyCoins, 10);
  SDL_Event hidden{};
  hidden.type = SDL_WINDOWEVENT;
  hidden.window.event = SDL_WINDOWEVENT_HIDDEN;
  SDL_PushEvent(&hidden);
  Frames(1);
  ASSERT_EQ(Time::timeScale, 0);
  EXPECT_EQ(GameController::Load().coins, earlyCoins) << "booked while hidden";
  EXPECT_EQ(GameController::Load().scoreRecord, session->GetScore());
  // The player comes back: the climb goes on, earns more and ends; the saved coins are the
  // climb's total once, not the hidden booking and the whole climb again.
  ASSERT_EQ(Automation::Tap("Resume"), "");
  winLevel();
  ASSERT_GT(session->GetCoins(), earlyCoins);
  LoseLevel();
  ASSERT_TRUE(RunUntil([] { return SceneManager::ActiveSceneName() == "SingleModeResults"; }, 30));
  EXPECT_EQ(GameController::Load().coins, session->GetCoins());
  EXPECT_EQ(GameController::Load().coins, 10 + session->GetSessionCoins());
  EXPECT_EQ(GameController::Load().scoreRecord, session->GetScore());
}

TEST_F(ClimbEnd, HomeEndsTheClimbForGood) {
  StartClimb({.floor = 1, .lives = 1, .goingUp = true});
  LoseLevel();
  ASSERT_TRUE(RunUntil([] { return SceneManager::ActiveSceneName() == "SingleModeResults"; }, 20));
  RunSeconds(1.5f);
  ASSERT_EQ(Automation::Tap("Home"), "");
  ASSERT_TRUE(RunUntil([] { return SceneManager::ActiveSceneName() == "Menu"; }, 10));
  Frames(2);
  EXPECT_FALSE(session);
  EXPECT_FALSE(FindObjectOfType<SingleModeSession>());
}

}  // namespace
}  // namespace sm

namespace sm {
namespace {

class PauseMenu : public SingleSceneTest {};

TEST_F(PauseMenu, OptionsComeBackToTheSameClimbAndBackLeavesIt) {
  StartClimb({.floor = 3});
  ASSERT_TRUE(RunUntil([this] { return singleController->CanTakePicks() && singleController->refereeFirstShoutReady; }, 10));
  ASSERT_EQ(Automation::Tap("Pause"), "");
  ASSERT_EQ(Automation::Tap("OpenOptions"), "");
  EXPECT_EQ(Time::timeScale, 1) << "leaving the paused scene unpauses";
  ASSERT_TRUE(RunUntil([] { return SceneManager::ActiveSceneName() == "Options"; }, 10));
  RunSeconds(1);
  Input::PressBack();
  ASSERT_TRUE(RunUntil([] { return SceneManager::ActiveSceneName() == "SingleMode"; }, 10));
  singleController = FindObjectOfType<SingleModeController>();
  ASSERT_TRUE(RunUntil([this] { return singleController && singleController->CanTakePicks(); }, 10));
  EXPECT_EQ(session->GetLevel(), 3) << "the same climb";
  // Once a hand is picked the options are closed to the level; Back leaves the climb.
  singleController->SelectOption(Beating(singleController->cpuAttack));
  singleController->Pause();
  EXPECT_FALSE(singleController->pauseUIOptionsButton->interactable);
  singleController->OpenOptions();
  ASSERT_EQ(Automation::Tap("Back"), "");
  EXPECT_EQ(Time::timeScale, 1);
  ASSERT_TRUE(RunUntil([] { return SceneManager::ActiveSceneName() == "SingleModeSelection"; }, 10));
}

}  // namespace
}  // namespace sm
