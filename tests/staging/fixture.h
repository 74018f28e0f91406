// Scene tests of the fight staging: the real stage (arena, referee, two fighters) built headless,
// driven frame by frame with a fixed frame time and a seeded random generator.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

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
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/sequence.h"
#include "engine/time.h"
#include "engine/tween.h"
#include "rules/players_preferences_controller.h"
#include "staging/arena_builder.h"
#include "staging/arena_controller.h"
#include "staging/character_in_game_controller.h"
#include "staging/in_game_sequence.h"
#include "staging/particle_effects.h"
#include "staging/referee.h"
#include "staging/shake.h"

namespace st {

using namespace engine;

inline constexpr float kDt = 0.01f;

inline std::string TempDir(const std::string& what) {
  auto p = std::filesystem::temp_directory_path() / ("janken-staging-" + what + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p.string();
}

class StagingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (App::IsInitialized()) return;
    SetLogQuiet(true);
    AppOptions o;
    o.headless = true;
    o.width = 640;
    o.height = 360;
    o.fixedDt = kDt;
    o.dataDir = TempDir("data");
    ASSERT_TRUE(App::Init(o));
  }
  void SetUp() override {
    Time::Reset();
    Random::InitState(7);
    Prefs::DeleteAll();
  }
  void TearDown() override {
    SequenceScheduler::Get().Clear();
    Tween::Clear();
    World::Get().Clear();
    Physics2D::Reset();
    Time::Reset();
  }

  /// The test stage, settled: one frame for Start and the first physics steps.
  staging::StageHandles Build() {
    h = staging::BuildStagingTestScene(false);
    director = h.sequence->gameObject()->GetComponent<staging::StagingDirector>();
    Frames(3);
    return h;
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) App::Frame(kDt);
  }
  static void RunSeconds(float s) { Frames(static_cast<int>(s / kDt + 0.5f)); }
  /// Runs `seq` on `owner` until it ends; returns the game time it took. `each` runs after every frame.
  static double Run(Component* owner, Sequence seq, const std::function<void()>& each = {}, float limit = 30.f) {
    double t0 = Time::time;
    auto handle = owner->StartSequence(std::move(seq));
    while (handle.IsRunning() && Time::time - t0 < limit) {
      App::Frame(kDt);
      if (each) each();
    }
    return Time::time - t0;
  }
  static int Alive(const std::function<bool(GameObject*)>& pick) {
    int n = 0;
    for (auto& o : World::Get().objects())
      if (!o->IsDestroyed() && o->activeInHierarchy() && pick(o.get())) ++n;
    return n;
  }
  template <class T>
  static int AliveWith() {
    return Alive([](GameObject* o) { return o->GetComponent<T>() != nullptr; });
  }

  staging::StageHandles h;
  staging::StagingDirector* director = nullptr;
};

}  // namespace st
