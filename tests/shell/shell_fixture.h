// A clean run for every shell test: no objects, sequences or tweens, a fresh data folder, the
// shell's run-long statics as at program start, a headless renderer for the screens.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/audio/audio.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/platform.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/render/input.h"
#include "engine/render/renderer.h"
#include "engine/scene.h"
#include "engine/sequence.h"
#include "engine/time.h"
#include "engine/tween.h"
#include "rules/game_service_reports.h"
#include "rules/unlocked_characters.h"
#include "shell/font_manager.h"
#include "shell/google_play_games_controller.h"
#include "shell/local_game_service.h"
#include "shell/localization_settings.h"
#include "shell/master_audio_player.h"
#include "shell/menu_controller.h"
#include "shell/scene_loader_manager.h"
#include "shell/transition_doors.h"

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SetLogQuiet(true);
    if (!engine::Renderer::Get().initialized()) {
      ASSERT_TRUE(engine::Renderer::Get().Init(nullptr, 640, 360));
    }
    engine::Audio::Init(false);
    dataDir_ = std::filesystem::temp_directory_path() /
               ("shell-test-" + std::to_string(::getpid()) + "-" + std::to_string(engine::Platform::WallClockMillis()) + "-" +
                std::to_string(counter_++));
    std::filesystem::create_directories(dataDir_);
    engine::Platform::SetDataPath(dataDir_.string());
    engine::Random::InitState(7);
    Reset();
    if (!LocalizationSettings::IsInitialized()) LocalizationSettings::Initialize();
    LocalizationSettings::SetSelectedLocale("en");
  }
  void TearDown() override {
    Reset();
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
  }
  static void Reset() {
    engine::SequenceScheduler::Get().Clear();
    engine::Tween::Clear();
    engine::World::Get().Clear();
    engine::SceneManager::Reset();
    engine::Time::Reset();
    engine::Input::Reset();
    engine::Platform::ResetQuit();
    SceneLoaderManager::ResetForTests();
    MenuController::ResetForTests();
    UnlockedCharacters::ForgetForTests();
    LocalGameService::ResetForTests();
    GameServiceReports::ClearHistory();
    TransitionDoors::screenSizeOverride = {0, 0};
  }
  /// One frame of the loop's behaviour (no drawing): input, physics steps, behaviour,
  /// sequences, tweens, audio, deferred destruction, scene activation.
  static void Frame(float dt = 0.02f) {
    engine::Input::BeginFrame();
    engine::Time::Advance(dt);
    engine::World::Get().FixedUpdateComponents();
    engine::World::Get().UpdateComponents();
    engine::SequenceScheduler::Get().Tick();
    engine::Tween::Tick();
    engine::Audio::Update(dt);
    engine::World::Get().FlushDestroyed();
    engine::SceneManager::Tick();
  }
  static void Frames(int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) Frame(dt);
  }
  /// Runs frames until `done` (at most `seconds` of frames); whether it came true.
  template <class F>
  static bool RunUntil(F done, float seconds = 10) {
    for (float t = 0; t < seconds; t += 0.02f) {
      if (done()) return true;
      Frame();
    }
    return done();
  }
  /// The navigation is idle and the scene's doors have opened.
  static bool Settled() {
    return !SceneLoaderManager::transitionInProgress && TransitionDoors::_this && TransitionDoors::_this->isOpen &&
           !TransitionDoors::_this->isOpening();
  }
  static SceneLoaderManager* Loader() { return engine::FindObjectOfType<SceneLoaderManager>(); }

  std::filesystem::path dataDir_;
  static inline int counter_ = 0;
};
