// The private room's status line follows the screen under it: below the players' list while the
// lobby shows, in the sky above the string of lights while a match does, since the bottom edge
// then holds the all-vs-all players' row.
#pragma once
#include "engine/math.h"
#include "engine/object.h"

class StatusLinePlacement : public engine::Component {
 public:
  ENGINE_CLONEABLE(StatusLinePlacement)
  engine::Ref<engine::GameObject> matchLayer;  ///< active while a match shows
  engine::Vec2 lobbyPosition{0, 0};            ///< anchored positions of the line
  engine::Vec2 matchPosition{0, 0};

  void OnEnable() override { Place(); }
  void LateUpdate() override { Place(); }
  /// Puts the line where the screen now shown wants it.
  void Place();
};
