// A clean world for every test: no objects, sequences or tweens left over, time at zero.
#pragma once
#include <gtest/gtest.h>

#include "engine/object.h"
#include "engine/scene.h"
#include "engine/sequence.h"
#include "engine/time.h"
#include "engine/tween.h"

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    engine::SequenceScheduler::Get().Clear();
    engine::Tween::Clear();
    engine::World::Get().Clear();
    engine::SceneManager::Reset();
    engine::Time::Reset();
  }
  /// One frame of the loop's behaviour part, without drawing.
  static void Frame(float dt = 0.02f) {
    engine::Time::Advance(dt);
    engine::World::Get().UpdateComponents();
    engine::SequenceScheduler::Get().Tick();
    engine::Tween::Tick();
    engine::World::Get().FlushDestroyed();
    engine::SceneManager::Tick();
  }
  static void Frames(int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) Frame(dt);
  }
};
