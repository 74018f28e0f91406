/*
 * Steps tweens by hand through Frame() and Frames() and checks what their setters and end
 * callbacks left in local variables. A tween starts on an owner object under a key, and the handle
 * it returns takes an end callback, a follow-up, a stop or real-time running. The callbacks
 * capture locals by reference, so no tween may be stepped once its test body has returned.
 */
#include "fixture.h"

using namespace engine;

TEST_F(EngineTest, TweenReachesItsEndWithEasingAndCompletes) {
  auto* o = GameObject::Create("o");
  float v = -1;
  bool done = false;
  Tween::Float(o, "k", 0, 10, 0.1f, Ease::OutQuad, [&](float x) { v = x; }).OnComplete([&] { done = true; });
  Frame(0.02f);
  // 0.02 s of 0.1 s is t = 0.2, and ease-out gives 1 - (1 - 0.2)² = 0.36, so 3.6 of 10.
  EXPECT_NEAR(v, 3.6f, 1e-4);
  Frame(0.03f);
  EXPECT_NEAR(v, 7.5f, 1e-4) << "ease-out at half time is 3/4 of the way";
  EXPECT_FALSE(done);
  Frame(0.05f);
  EXPECT_FLOAT_EQ(v, 10);
  EXPECT_TRUE(done);
}

TEST_F(EngineTest, NewTweenUnderRunningKeyReplacesItWithoutItsEnd) {
  auto* o = GameObject::Create("o");
  int firstEnds = 0, secondEnds = 0;
  float v = 0;
  std::string key = Tween::Key("Move{0}", o->GetInstanceID());
  EXPECT_EQ(key, "Move" + std::to_string(o->GetInstanceID()));
  auto first = Tween::Float(o, key, 0, 1, 1, Ease::Linear, [&](float x) { v = x; });
  first.OnComplete([&] { ++firstEnds; });
  Frames(3);
  Tween::Float(o, key, 5, 6, 0.1f, Ease::Linear, [&](float x) { v = x; }).OnComplete([&] { ++secondEnds; });
  EXPECT_FALSE(first.IsRunning());
  Frames(10);
  EXPECT_EQ(firstEnds, 0);
  EXPECT_EQ(secondEnds, 1);
  EXPECT_FLOAT_EQ(v, 6);
}

TEST_F(EngineTest, StoppedTweenRunsNoEndAndDeadOwnerStopsSteps) {
  auto* o = GameObject::Create("o");
  int ends = 0, steps = 0;
  auto t = Tween::Float(o, "a", 0, 1, 0.5f, Ease::Linear, [&](float) { ++steps; });
  t.OnComplete([&] { ++ends; });
  Frames(2);
  t.Stop();
  Frames(40);
  EXPECT_EQ(ends, 0);

  auto* gone = GameObject::Create("gone");
  int goneSteps = 0;
  Tween::Float(gone, "b", 0, 1, 0.5f, Ease::Linear, [&](float) { ++goneSteps; });
  Frame();
  Destroy(gone);
  Frame();
  // The baseline is read a frame after Destroy, so a step made during that frame does not count as
  // a failure.
  int before = goneSteps;
  Frames(40);
  EXPECT_EQ(goneSteps, before);
}

TEST_F(EngineTest, ChainedTweensAndRealtimeIgnoresPause) {
  auto* o = GameObject::Create("o");
  Color c;
  // The second tween is built inside the lambda, once the first has ended, so sharing the key "c"
  // does not cut the first one short.
  Tween::Colour(o, "c", Color::Clear(), Color::White(), 0.1f, Ease::OutQuad, [&](Color x) { c = x; })
      .Then([&] { return Tween::Colour(o, "c", Color::White(), Color::Clear(), 0.1f, Ease::OutQuad, [&](Color x) { c = x; }); });
  Frames(5);
  EXPECT_FLOAT_EQ(c.a, 1);
  Frames(5);
  EXPECT_FLOAT_EQ(c.a, 0) << "the chained tween ran after the first";

  Time::timeScale = 0;
  float v = 0;
  Tween::Float(o, "r", 0, 1, 0.1f, Ease::Linear, [&](float x) { v = x; }).SetRealtime();
  Frames(8);
  EXPECT_FLOAT_EQ(v, 1);
}
