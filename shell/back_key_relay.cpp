/*
 * Carries a scripted back press over to the next frame through one shared flag, and plugs the
 * automation driver's hooks into input, text and screenshots.
 */
#include "shell/back_key_relay.h"

#include "engine/app.h"
#include "engine/automation.h"
#include "engine/render/input.h"
#include "engine/render/input_field.h"
#include "engine/render/text.h"

void BackKeyRelay::Update() {
  if (!pending) return;
  // Several marks before one update merge into a single press.
  pending = false;
  engine::Input::PressBack();
}

namespace shell {

void InstallBackKeyRelay() {
  static bool installed = false;
  // Too early a call leaves the flag unset, so a later one can still install.
  if (installed || !engine::App::IsInitialized()) return;
  installed = true;
  engine::Automation::Hooks hooks;
  hooks.tap = [](engine::GameObject* o) { engine::Input::Tap(o); };
  hooks.back = [] { BackKeyRelay::pending = true; };
  hooks.type = [](const std::string& text) {
    // Typed text is dropped when no field has focus.
    if (auto* field = engine::InputField::focused()) field->InsertText(text);
  };
  hooks.screenshot = [](const std::string& path) { return engine::App::Screenshot(path); };
  hooks.visibleTexts = [] {
    std::vector<std::string> out;
    for (auto* t : engine::FindObjectsOfType<engine::Text>())
      if (t->IsVisibleOnScreen() && !t->text.empty()) out.push_back(t->text);
    return out;
  };
  engine::Automation::SetHooks(std::move(hooks));
}

}  // namespace shell
