#include "shell/key_focus.h"

#include <SDL_keycode.h>

#include "engine/render/input.h"
#include "engine/render/key_shortcut.h"
#include "shell/ui_kit.h"

void KeyFocus::Add(engine::Component* button) {
  // The kit's key chip, shown here only on the focused button (its shortcut keys stay empty).
  ui::KeyHint(button, "Enter", {});
  auto* shortcut = button->gameObject()->GetComponent<engine::KeyShortcut>();
  engine::GameObject* chip = shortcut ? shortcut->chip.get() : nullptr;
  if (shortcut) shortcut->chip = engine::Ref<engine::GameObject>();
  if (chip) chip->SetActive(false);
  buttons.emplace_back(button->gameObject());
  chips.emplace_back(chip);
}

void KeyFocus::Update() {
  int n = static_cast<int>(buttons.size());
  if (n == 0) return;
  focused = (focused % n + n) % n;
  using engine::Input;
  // Covered (a pop-up, shut doors): the keys are left to whatever lies over the buttons.
  bool reachable = buttons[focused] && Input::TapPoint(buttons[focused].get());
  if (reachable) {
    int step = 0;
    if (Input::GetKeyDown(SDLK_DOWN) || Input::GetKeyDown(SDLK_RIGHT)) step = 1;
    else if (Input::GetKeyDown(SDLK_UP) || Input::GetKeyDown(SDLK_LEFT)) step = -1;
    for (SDL_Keycode k : {SDLK_DOWN, SDLK_RIGHT, SDLK_UP, SDLK_LEFT}) Input::TakeKeyDown(k);
    focused = ((focused + step) % n + n) % n;
    for (SDL_Keycode k : {SDLK_RETURN, SDLK_KP_ENTER, SDLK_SPACE}) {
      if (!Input::TakeKeyDown(k)) continue;
      if (buttons[focused]) Input::Tap(buttons[focused].get());
      break;
    }
  }
  for (int i = 0; i < n; ++i)
    if (chips[i]) {
      bool show = Input::KeyboardUsed() && i == focused;
      if (chips[i]->activeSelf() != show) chips[i]->SetActive(show);
    }
}
