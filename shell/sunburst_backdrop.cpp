/*
 * Writes an SVG picture as text and adds it to the scene as a sprite sorted far behind, with the
 * camera's size and colour matched to it.
 */
#include "shell/sunburst_backdrop.h"

#include <cmath>
#include <sstream>
#include <string>

#include "engine/object.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"

namespace shell {
namespace {

/// Rays of two warm tones around the logo, under a soft vignette.
std::string SunburstSvg() {
  std::ostringstream s;
  s << R"(<svg xmlns="http://www.w3.org/2000/svg" width="1920" height="1080" viewBox="0 0 1920 1080">)"
    << R"(<defs><radialGradient id="v" cx="0.3" cy="0.45" r="0.9"><stop offset="0.35" stop-color="#000" stop-opacity="0"/>)"
    << R"(<stop offset="1" stop-color="#2b1d2e" stop-opacity="0.45"/></radialGradient></defs>)"
    << R"(<rect width="1920" height="1080" fill="#ffb347"/>)";
  // The picture's farthest corner lies about 1480 from this centre, so rays of 2400 end outside
  // it.
  const float cx = 560, cy = 500, r = 2400;
  // Each ray spans 180/18 = 10 degrees and starts 20 after the last: 0 to 10, 20 to 30, up to 340
  // to 350. The base colour shows between.
  const int rays = 18;
  for (int i = 0; i < rays; ++i) {
    float a0 = (i * 2.f) * 3.14159265f / rays, a1 = (i * 2.f + 1.f) * 3.14159265f / rays;
    s << "<path d=\"M" << cx << ' ' << cy << " L" << cx + r * std::cos(a0) << ' ' << cy + r * std::sin(a0) << " L"
      << cx + r * std::cos(a1) << ' ' << cy + r * std::sin(a1) << " Z\" fill=\"#ff8c42\"/>";
  }
  // The text contains a bracket followed by a quote, which would end a plain raw string, hence the
  // named delimiter.
  s << R"svg(<rect width="1920" height="1080" fill="url(#v)"/></svg>)svg";
  return s.str();
}

}  // namespace

void AddSunburstBackdrop(engine::Camera* camera) {
  camera->orthographicSize = 5.4f;
  camera->backgroundColor = engine::Color::Hex("#ffb347");
  auto* backdrop = engine::GameObject::Create("Backdrop");
  auto* sr = backdrop->AddComponent<engine::SpriteRenderer>();
  sr->sprite = engine::Sprite::FromSvg("menu-sunburst-v1", SunburstSvg(), 100);
  sr->sortingOrder = -100;
}

}  // namespace shell
