// The build-up of the super attack: the screen darkens under an overlay, the attacker alone is
// drawn above it, charges with particles and two shouts while the camera zooms in, and the
// overlay clears. Instantiated from a template for each super attack and removed with Finish().
#pragma once
#include "engine/math.h"
#include "engine/object.h"
#include "engine/render/image.h"
#include "engine/sequence.h"

class CharacterInGameController;

class SuperZandoka : public engine::Component {
 public:
  ENGINE_CLONEABLE(SuperZandoka)

  engine::Ref<engine::Image> overlay;                ///< on the child canvas "Overlay"
  engine::Color overlayColor{0.08f, 0.04f, 0.16f, 0.78f};
  float timeToFadeIn = 0.5f;   ///< overlay fades; pause before the charge
  float timeToPrepare = 1.f;   ///< the charge and the zoom
  float timeToExit = 0.5f;     ///< pause after the overlay starts to clear
  int spriteOverlayIndex = 25; ///< the attacker's drawing order during the build-up
  int spriteOriginalIndex = 0;

  /// Timed: the build-up for `character`; the camera zooms by `cameraResizeFactorOverride` steps.
  engine::Sequence Prepare(CharacterInGameController* character, int cameraResizeFactorOverride);
  void Finish();
  void RemapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& map) override;
};
