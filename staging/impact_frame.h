// The impact frame of a clash: the instant the hands meet, the fighters and the referee hold
// their poses for a few hundredths of a second (a hit-stop), a flash lights the meeting point
// and a burst of sparks in the winner's colour flies out of it. It only draws and holds poses:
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
  float contactTime = 0.07f;   ///< seconds into the punch when the fists are furthest out
  float hitStopTime = 0.09f;   ///< seconds the poses are held
  float flashTime = 0.2f;      ///< seconds the flash and the ring take to fade
  float flashSize = 3.2f;      ///< world units across at its widest (a strong hit: twice this, at most the pictures' own size)

  /// Starts the impact at `at` (world units) in `colour`; `held` are the animators that pause.
  /// A strong hit gets a wider flash and more sparks. Returns at once.
  void Strike(engine::Vec2 at, engine::Color colour, bool strong, std::vector<engine::Animator*> held);

  void RemapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& map) override;

 private:
  engine::Sequence Run(engine::Vec2 at, engine::Color colour, bool strong, std::vector<Ref<engine::Animator>> held);
  void Flash(engine::GameObject* model, engine::Vec2 at, engine::Color colour, float size, float fromScale);
};
