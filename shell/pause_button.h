// The pause button widget: it has no behaviour of its own; its button calls the scene's pause.
#pragma once
#include "engine/object.h"

class PauseButton : public engine::Component {
 public:
  ENGINE_CLONEABLE(PauseButton)
  void Start() override {}
};
