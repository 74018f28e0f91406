#include "engine/render/key_shortcut.h"

#include "engine/render/input.h"

namespace engine {

void KeyShortcut::Update() {
  if (chip && chip->activeSelf() != Input::KeyboardUsed()) chip->SetActive(Input::KeyboardUsed());
  for (SDL_Keycode key : keys) {
    if (!Input::GetKeyDown(key)) continue;
    // A covered or hidden button leaves the press to whatever else the key is bound to.
    if (!Input::TapPoint(gameObject())) continue;
    Input::TakeKeyDown(key);
    Input::Tap(gameObject());
    return;
  }
}

}  // namespace engine
