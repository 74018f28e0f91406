#include "staging/crowd_tempo.h"

#include <algorithm>
#include <cmath>

#include "engine/render/sprite_renderer.h"
#include "engine/time.h"
#include "staging/referee.h"

namespace {
// 0 until the last two seconds, 1 at the last: the countdown's own tension.
float Tension(int step) { return step >= 3 ? 0.f : step == 2 ? 0.5f : 1.f; }
}  // namespace

float CrowdTempo::Beat() const {
  int step = referee ? referee->CountdownStep() : 0;
  return step > 0 ? calmBeat + (lastBeat - calmBeat) * Tension(step) : 0.f;
}

void CrowdTempo::LateUpdate() {
  if (rest_.size() != spectators.size()) {
    rest_.clear();
    for (auto& s : spectators) rest_.push_back(s ? s->size : engine::Vec2{});
  }
  const int step = referee ? referee->CountdownStep() : 0;
  const float beat = Beat();
  clock_ += engine::Time::deltaTime * beat;
  // Between counts the bob dies away in a fifth of a second.
  settle_ = step > 0 ? 1.f : std::max(0.f, settle_ - engine::Time::deltaTime * 5);
  const float lift = (calmLift + (lastLift - calmLift) * Tension(std::max(step, 1))) * settle_;
  for (size_t i = 0; i < spectators.size(); ++i) {
    auto* sr = spectators[i].get();
    if (!sr) continue;
    // Each a little after the one before, so the stands ripple rather than jump as one.
    float bob = std::max(0.f, std::sin(6.2831853f * (clock_ + 0.23f * static_cast<float>(i))));
    float k = lift * bob;
    sr->size = {rest_[i].x * (1 - k / 2), rest_[i].y * (1 + k)};
  }
}
