// The colour of something drawn, as the animation system sees it. Drawing components (sprite
// renderers, images) implement it so that clips can animate a part's colour without the
// animation system knowing how the part is drawn.
#pragma once
#include "engine/math.h"

namespace engine {

class Tintable {
 public:
  virtual ~Tintable() = default;
  virtual Color GetTint() const = 0;
  virtual void SetTint(Color color) = 0;
};

}  // namespace engine
