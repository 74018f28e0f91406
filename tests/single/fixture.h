// Scene tests of the single mode: the real scenes built headless (arena, fighters, HUD, doors),
// driven frame by frame with a fixed frame time, a seeded random generator and a fresh data
// folder (saved game and preferences) for every test.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/app.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/physics/physics2d.h"
#include "engine/platform.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/sequence.h"
#include "engine/time.h"
#include "engine/tween.h"
#include "rules/duel.h"
#include "rules/game_controller.h"
#include "rules/players_preferences_controller.h"
#include "rules/single_mode_difficulty.h"
#include "rules/single_mode_session.h"
#include "rules/unlocked_characters.h"
#include "shell/scene_loader_manager.h"
#include "shell/shell_scenes.h"
#include "shell/transition_doors.h"
#include "single/single_mode_controller.h"
#include "single/single_scenes.h"
#include "staging/roster/character_pool.h"
#include "widgets/attack_options.h"
#include "widgets/shared_roster.h"

namespace sm {

using namespace engine;

inline constexpr float kDt = 0.02f;

/// What a climb starts from.
struct Climb {
  int floor = 1;
  bool lessonsDone = true;  ///< every tutorial floor already completed
  int difficulty = 0;       ///< saved difficulty level
  int coins = 0;            ///< coins in the saved game
  int controlPosition = 0;
  int lives = 3;
  bool goingUp = false;
  int magicWands = -1;      ///< -1 leaves the opening grant alone
  int zandokas = -1;
  uint64_t seed = 11;
};

class SingleSceneTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!App::IsInitialized()) {
      SetLogQuiet(true);
      AppOptions o;
      o.headless = true;
      o.width = 640;
      o.height = 360;
      o.fixedDt = kDt;
      o.dataDir = Fresh();
      ASSERT_TRUE(App::Init(o));
    }
    if (!SceneManager::IsRegistered("SingleMode")) {
      RegisterShellScenes();
      RegisterSingleScenes();
    }
  }
  void SetUp() override {
    dataDir = Fresh();
    Platform::SetDataPath(dataDir);
    Prefs::DeleteAll();
    Time::Reset();
    UnlockedCharacters::ForgetForTests();
    SceneLoaderManager::ResetForTests();
  }
  void TearDown() override {
    SequenceScheduler::Get().Clear();
    Tween::Clear();
    World::Get().Clear();
    Physics2D::Reset();
    Time::Reset();
    UnlockedCharacters::ForgetForTests();
    SceneLoaderManager::ResetForTests();
    std::filesystem::remove_all(dataDir);
  }

  static std::string Fresh() {
    static std::atomic<int> n{0};
    auto p = std::filesystem::temp_directory_path() /
             ("janken-single-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p.string();
  }

  static void Frames(int n) {
    for (int i = 0; i < n; ++i) App::Frame(kDt);
  }
  static void RunSeconds(float s) { Frames(static_cast<int>(s / kDt + 0.5f)); }
  /// No navigation under way and the doors open on the scene.
  static bool Settled() {
    return !SceneLoaderManager::transitionInProgress && TransitionDoors::_this && TransitionDoors::_this->isOpen &&
           !TransitionDoors::_this->isOpening();
  }
  static bool RunUntil(const std::function<bool()>& done, float timeout = 30) {
    return App::RunUntil(done, timeout);
  }

  /// Enters "SingleMode" as the selection scene leaves it: a session with the chosen fighter.
  SingleModeController* StartClimb(const Climb& c, const std::string& fighter = "boylee") {
    if (c.lessonsDone)
      for (int f : {0, 5, 6, 7, 9, 10}) StoredPreferences::SetTutorialDone(f);
    if (c.difficulty) GameController::SaveDifficultyLevel(c.difficulty);
    if (c.coins) GameController::Save(c.coins);
    Prefs::SetInt(PlayersPreferencesController::CONTROLPOSITIONKEY, c.controlPosition);
    Random::InitState(c.seed);
    auto* go = GameObject::Create("SingleModeSession");
    session = go->AddComponent<SingleModeSession>();
    session->SetPlayer(SharedCharacterPool()->Get(fighter));
    session->level = c.floor;
    session->lives = c.lives;
    session->isGoingUp = c.goingUp;
    if (c.magicWands >= 0) session->magicWand = c.magicWands;
    if (c.zandokas >= 0) session->zandoka = c.zandokas;
    SceneManager::LoadSceneImmediately("SingleMode");
    singleController = FindObjectOfType<SingleModeController>();
    EXPECT_TRUE(singleController);
    EXPECT_TRUE(RunUntil([this] { return singleController && singleController->isReady; }, 10)) << "the doors never opened";
    return singleController.get();
  }

  /// The hand that beats, loses to or ties with `a`.
  static int Beating(Attacks a) { return (static_cast<int>(a) + 1) % 3; }
  static int LosingTo(Attacks a) { return (static_cast<int>(a) + 2) % 3; }

  std::string dataDir;
  Ref<SingleModeSession> session;
  Ref<SingleModeController> singleController;
};

}  // namespace sm
