// Keyboard (and gamepad) play: a key in `keys` taps this object where it shows, through the same
// hit testing as the mouse, so a covered, hidden or disabled button ignores its key just as it
// ignores a tap. The chip that names the key shows only once a keyboard has been used in this
// run: a touch-only player never sees keys drawn over the buttons.
#pragma once
#include <SDL_keycode.h>

#include <vector>

#include "engine/object.h"

namespace engine {

class KeyShortcut : public Component {
 public:
  ENGINE_CLONEABLE(KeyShortcut)

  std::vector<SDL_Keycode> keys;
  Ref<GameObject> chip;  ///< the picture naming the key, if any

  void Update() override;
};

}  // namespace engine
