// The automation driver presses back after the frame's behaviour has run, and the input layer
// forgets a press when the next frame begins, so a scripted "key back" never reached a scene
// controller. The relay keeps a scripted press until the next frame's behaviour: the driver's
// back hook marks it, and this component (on the first kept object, so it updates before any
// scene object) presses back again at the start of that frame.
#pragma once
#include "engine/object.h"

class BackKeyRelay : public engine::Component {
 public:
  static inline bool pending = false;
  void Update() override;
};

namespace shell {
/// Points the driver's back hook at the relay (the other hooks as the frame loop plugs them).
void InstallBackKeyRelay();
}  // namespace shell
