// A clean world for every test of the physics, animation and audio systems.
#pragma once
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/object.h"
#include "engine/physics/physics2d.h"
#include "engine/time.h"

class SystemsTest : public ::testing::Test {
 protected:
  // Frames here may be long on purpose (a frame that jumps over several events).
  void SetUp() override {
    Reset();
    engine::Time::maximumDeltaTime = 5.f;
  }
  void TearDown() override {
    Reset();
    engine::Time::maximumDeltaTime = 0.1f;
  }
  static void Reset() {
    engine::World::Get().Clear();
    engine::Audio::Shutdown();
    engine::AudioClip::ClearCache();
    engine::Physics2D::Reset();
    engine::Physics2D::gravity = {0, -9.81f};
    engine::Animation::Clear();
    engine::Time::Reset();
  }
  /// Physics steps of the default fixed time, with the behaviour that runs around them.
  static void Steps(int n) {
    for (int i = 0; i < n; ++i) {
      engine::World::Get().FixedUpdateComponents();
      engine::Physics2D::Step(engine::Time::fixedDeltaTime);
    }
  }
  /// One frame of behaviour and animation, `dt` seconds of real time.
  static void Frame(float dt) {
    engine::Time::Advance(dt);
    engine::World::Get().UpdateComponents();
    engine::Animation::Tick();
    engine::World::Get().FlushDestroyed();
  }
};
