// The crowd keeps the countdown's beat, faster and higher towards the last second, and settles
// when the hands are called; it draws no random numbers, so every seeded run plays as before.
#include "engine/random.h"
#include "engine/render/sprite_renderer.h"
#include "fixture.h"
#include "staging/crowd_tempo.h"

namespace st {
namespace {

struct Bobbing {
  int bobs = 0;          ///< tops of a bob seen
  float stretch = 1;     ///< the tallest, over the spectator's height at rest
};

Bobbing Watch(SpriteRenderer* sr, float rest, float seconds) {
  Bobbing b;
  bool up = false;
  for (float t = 0; t < seconds; t += kDt) {
    App::Frame(kDt);
    float k = sr->size.y / rest;
    b.stretch = std::max(b.stretch, k);
    if (k > 1.01f && !up) ++b.bobs;
    up = k > 1.01f;
  }
  return b;
}

TEST_F(StagingTest, TheCrowdBobsToTheCountdownFasterTowardsTheLastSecond) {
  Build();
  auto* tempo = h.arena->GetComponent<CrowdTempo>();
  ASSERT_NE(tempo, nullptr);
  ASSERT_FALSE(tempo->spectators.empty());
  SpriteRenderer* sr = tempo->spectators[0].get();
  const float rest = sr->size.y;
  h.referee->Step(3);
  Bobbing first = Watch(sr, rest, 0.95f);
  h.referee->Step(1);
  Bobbing last = Watch(sr, rest, 0.95f);
  EXPECT_GE(first.bobs, 1);
  EXPECT_GT(last.bobs, first.bobs);
  EXPECT_GT(last.stretch, first.stretch);
  // The hands are called: the stands settle.
  h.referee->HideCountdown();
  RunSeconds(0.5f);
  for (auto& s : tempo->spectators) EXPECT_NEAR(s->size.y, rest, 1e-4);
}

TEST_F(StagingTest, TheCrowdsBeatDrawsNoRandomNumbers) {
  auto run = [&](bool withBeat) {
    Random::InitState(11);
    Build();
    h.arena->GetComponent<CrowdTempo>()->enabled = withBeat;
    for (int s = 3; s >= 1; --s) {
      h.referee->Step(s);
      RunSeconds(1);
    }
    int next = Random::Range(0, 1 << 30);
    TearDown();
    SetUp();
    return next;
  };
  EXPECT_EQ(run(true), run(false));
}

}  // namespace
}  // namespace st
