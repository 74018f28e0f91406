// The impact frame of a clash: the instant the hands meet, the fighters and the referee hold
// their poses for a moment (a hit-stop you feel at 60 frames a second), the winner a little
// longer, a flash lights the meeting point and a burst of sparks in the winner's colour flies out
// of it, more and bigger the harder the blow; strong hits and super attacks punch the camera in.
// It only draws and holds poses:
// it runs inside the time the fight sequence already gives the clash, so the sequence's
// timeline, the rules and the online time line are left as they were.
#pragma once
#include <vector>

#include "engine/anim/animator.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/sequence.h"

class ImpactFrame : public engine::Component {
 public:
  ENGINE_CLONEABLE(ImpactFrame)
  template <class T> using Ref = engine::Ref<T>;

  Ref<engine::GameObject> burstTemplate;  ///< sparks (GeneralParticle), tinted with the winner's colour
  Ref<engine::GameObject> flashTemplate;  ///< a soft white disc (SpriteRenderer) that swells and fades
  Ref<engine::GameObject> ringTemplate;   ///< a shock ring (SpriteRenderer) in the winner's colour
  /// How hard the blow is: an ordinary turn, the strong finishing hit of a level, a super attack.
  enum class Weight { Normal, Strong, Super };

  float contactTime = 0.07f;   ///< seconds into the punch when the fists are furthest out
  float hitStopTime = 0.15f;   ///< seconds the poses are held
  float winnerHoldTime = 0.1f; ///< the winner holds its blow this much longer
  float flashTime = 0.2f;      ///< seconds the flash and the ring take to fade
  float flashSize = 3.2f;      ///< world units across at its widest (a strong hit: twice this, at most the pictures' own size)
  float punchZoom = 1.14f;     ///< the camera's magnification at a strong hit's contact (a super: a little more)
  float punchOutTime = 0.22f;  ///< seconds the camera takes to come back after the hit-stop

  /// Starts the impact at `at` (world units) in `colour`; `held` are the animators that pause,
  /// `winner` (one of them, or null) holds a little longer. Returns at once.
  void Strike(engine::Vec2 at, engine::Color colour, Weight weight, std::vector<engine::Animator*> held,
              engine::Animator* winner = nullptr);

  void RemapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& map) override;

 private:
  engine::Sequence Run(engine::Vec2 at, engine::Color colour, Weight weight, std::vector<Ref<engine::Animator>> held,
                       Ref<engine::Animator> winner);
  void PunchIn(float zoom);
  float restZoom_ = 1;
  void Flash(engine::GameObject* model, engine::Vec2 at, engine::Color colour, float size, float fromScale);
};
