// Two fighters of the same character on the stage (a mirror match): the one standing on the
// right wears the character's second outfit, so the two read apart; in any other pairing every
// fighter wears its own colours.
#pragma once
#include "engine/object.h"

class MirrorMatchColours : public engine::Component {
 public:
  ENGINE_CLONEABLE(MirrorMatchColours)
  /// After every frame's moves, so a fighter placed or swapped this frame is dressed before it
  /// is drawn.
  void LateUpdate() override;
};
