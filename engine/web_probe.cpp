// What the page's browser tests may ask the game (tests/web): where a named button shows in the
// page, which scene is active, which texts show. The tests then tap with the browser's own mouse
// or touch at that place, so every tap goes through the page, SDL and the game's hit testing.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/automation.h"
#include "engine/render/input.h"
#include "engine/render/renderer.h"
#include "engine/scene.h"

namespace {
std::string answer;  // lives until the next call; the page copies it at once
}

/// {"x":…, "y":…} in CSS pixels of the canvas where a tap reaches the named clickable object,
/// or {"why": "…"} when none does now.
extern "C" EMSCRIPTEN_KEEPALIVE const char* janken_probe_tap_point(const char* name) {
  std::string why;
  nlohmann::json out;
  engine::GameObject* object = engine::Automation::FindClickable(name, &why);
  std::optional<engine::Vec2> p;
  if (object) p = engine::Input::TapPoint(object, &why);
  if (p) {
    engine::Vec2 k = engine::Renderer::Get().WindowToOutputScale();
    out["x"] = p->x / k.x;
    out["y"] = (engine::Renderer::Get().ScreenSize().y - p->y) / k.y;
  } else {
    out["why"] = why.empty() ? "not found" : why;
  }
  answer = out.dump();
  return answer.c_str();
}

/// {"scene": "…", "texts": […], "output": [w, h]}: the active scene, every visible text, and the
/// size in pixels the game draws at.
extern "C" EMSCRIPTEN_KEEPALIVE const char* janken_probe_state() {
  nlohmann::json out;
  out["scene"] = engine::SceneManager::ActiveSceneName();
  out["texts"] = engine::Automation::VisibleTexts();
  engine::Vec2 size = engine::Renderer::Get().ScreenSize();
  out["output"] = {size.x, size.y};
  answer = out.dump();
  return answer.c_str();
}
#endif  // __EMSCRIPTEN__
