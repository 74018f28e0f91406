// The crowd keeps the countdown's beat: while a number is up, every spectator bobs (a squash and
// stretch of its picture, feet on the stand), faster and higher as the last second nears, and
// settles when the hands are called. It only draws: the spectators' bodies, and the game's random
// numbers, are left alone.
#pragma once
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

class Referee;
namespace engine {
class SpriteRenderer;
}

class CrowdTempo : public engine::Component {
 public:
  ENGINE_CLONEABLE(CrowdTempo)
  engine::Ref<Referee> referee;
  std::vector<engine::Ref<engine::SpriteRenderer>> spectators;
  float calmBeat = 1.2f, lastBeat = 3.2f;     ///< bobs a second: from the first number to the last
  float calmLift = 0.03f, lastLift = 0.09f;   ///< stretch at the top of a bob

  /// Bobs a second now (0 when no number is up).
  float Beat() const;
  void LateUpdate() override;

 private:
  std::vector<engine::Vec2> rest_;
  float clock_ = 0, settle_ = 0;
};
