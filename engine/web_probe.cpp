// What the page's browser tests may ask the game (tests/web): where a named button shows in the
// page, which scene is active, which texts show. The tests then tap with the browser's own mouse
// or touch at that place, so every tap goes through the page, SDL and the game's hit testing.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <nlohmann/json.hpp>
#include <algorithm>
#include <string>

#include "engine/automation.h"
#include "engine/render/input.h"
#include "engine/render/rect_transform.h"
#include "engine/render/renderer.h"
#include "engine/scene.h"
#include "engine/time.h"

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
    // Window units to CSS pixels: they differ while the page draws below the device's ratio.
    engine::Vec2 k = engine::Renderer::Get().WindowToOutputScale();
    double css = EM_ASM_DOUBLE({ return Module.canvas.getBoundingClientRect().width; });
    double window = engine::Renderer::Get().ScreenSize().x / k.x;
    double toCss = window > 0 && css > 0 ? css / window : 1;
    out["x"] = p->x / k.x * toCss;
    out["y"] = (engine::Renderer::Get().ScreenSize().y - p->y) / k.y * toCss;
  } else {
    out["why"] = why.empty() ? "not found" : why;
  }
  answer = out.dump();
  return answer.c_str();
}

/// [{"name", "w", "h", "x", "y"}, …]: every control a tap reaches now, with the size of its area on
/// screen and its centre, in CSS pixels of the canvas (the page's own units).
extern "C" EMSCRIPTEN_KEEPALIVE const char* janken_probe_tappables() {
  nlohmann::json out = nlohmann::json::array();
  engine::Vec2 k = engine::Renderer::Get().WindowToOutputScale();
  double css = EM_ASM_DOUBLE({ return Module.canvas.getBoundingClientRect().width; });
  double window = engine::Renderer::Get().ScreenSize().x / k.x;
  double toCss = window > 0 ? css / window : 1;
  for (auto& o : engine::World::Get().objects()) {
    if (o->IsDestroyed() || !o->activeInHierarchy()) continue;
    bool handles = false;
    for (auto& c : o->components())
      if (c->AcceptsClicks()) handles = true;
    auto* rt = o->GetComponent<engine::RectTransform>();
    if (!handles || !rt || !engine::Input::TapPoint(o.get())) continue;
    engine::Vec2 c[4];
    if (!rt->GetScreenCorners(c)) continue;
    float w = std::max({c[0].x, c[1].x, c[2].x, c[3].x}) - std::min({c[0].x, c[1].x, c[2].x, c[3].x});
    float h = std::max({c[0].y, c[1].y, c[2].y, c[3].y}) - std::min({c[0].y, c[1].y, c[2].y, c[3].y});
    float cx = (c[0].x + c[1].x + c[2].x + c[3].x) / 4, cy = (c[0].y + c[1].y + c[2].y + c[3].y) / 4;
    float screenH = engine::Renderer::Get().ScreenSize().y;
    out.push_back({{"name", o->name}, {"w", w / k.x * toCss}, {"h", h / k.y * toCss}, {"x", cx / k.x * toCss},
                   {"y", (screenH - cy) / k.y * toCss}});
  }
  answer = out.dump();
  return answer.c_str();
}

/// The name of the object a tap at (x, y), CSS pixels of the canvas, reaches now; "" for none.
extern "C" EMSCRIPTEN_KEEPALIVE const char* janken_probe_hit(double x, double y) {
  engine::Vec2 k = engine::Renderer::Get().WindowToOutputScale();
  double css = EM_ASM_DOUBLE({ return Module.canvas.getBoundingClientRect().width; });
  double window = engine::Renderer::Get().ScreenSize().x / k.x;
  double toWindow = css > 0 ? window / css : 1;
  engine::Vec2 p{static_cast<float>(x * toWindow * k.x),
                 engine::Renderer::Get().ScreenSize().y - static_cast<float>(y * toWindow * k.y)};
  engine::GameObject* hit = engine::Input::HitTest(p);
  answer = hit ? hit->name : "";
  return answer.c_str();
}

/// {"scene": "…", "changing": b, "texts": […], "output": [w, h], "window": [w, h], "keyChips": n,
/// "paused": b}: the active scene, whether the screen is changing (its doors moving: a tap that
/// asks for another screen is not taken), every visible text, the size drawn at (pixels) and the
/// window's (SDL's units), how many key chips show, and whether game time stands still.
extern "C" EMSCRIPTEN_KEEPALIVE const char* janken_probe_state() {
  nlohmann::json out;
  out["scene"] = engine::SceneManager::ActiveSceneName();
  out["changing"] = engine::Automation::ScreenChanging();
  out["texts"] = engine::Automation::VisibleTexts();
  engine::Vec2 size = engine::Renderer::Get().ScreenSize();
  engine::Vec2 k = engine::Renderer::Get().WindowToOutputScale();
  out["output"] = {size.x, size.y};
  out["window"] = {size.x / k.x, size.y / k.y};
  int chips = 0;
  for (auto& o : engine::World::Get().objects())
    if (o->name == "KeyHint" && !o->IsDestroyed() && o->activeInHierarchy()) ++chips;
  out["keyChips"] = chips;
  out["paused"] = engine::Time::timeScale == 0;
  answer = out.dump();
  return answer.c_str();
}
#endif  // __EMSCRIPTEN__
