/*
 * Converts points between world, viewport and screen space for orthographic cameras, and picks the
 * main camera. World and screen points meet in viewport space, so each pair of conversions there
 * must stay inverse to the other. The renderer's viewport and output size are read on every call,
 * so results hold only until those change. Constructors and destructor keep the shared list that
 * main() searches.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/render/renderer.h"

namespace engine {

namespace {
// Never destroyed: cameras may outlive static destruction at exit.
std::vector<Camera*>& Registry() {
  static auto* all = new std::vector<Camera*>;
  return *all;
}
}  // namespace

Affine2 Affine2::Inverse() const {
  float det = a * d - b * c;
  // A near-zero determinant means the map flattens the plane; the identity is returned then.
  if (std::fabs(det) < 1e-12f) return {};
  Affine2 r;
  r.a = d / det;
  r.b = -b / det;
  r.c = -c / det;
  r.d = a / det;
  // The new offset is the old one sent through the inverted linear part and negated: a = 2, tx =
  // 6, b = c = 0 gives r.a = 0.5, r.tx = -3.
  r.tx = -(r.a * tx + r.b * ty);
  r.ty = -(r.c * tx + r.d * ty);
  return r;
}

Affine2 Affine2::FromPoints(Vec2 o, Vec2 ex, Vec2 ey) {
  Affine2 m;
  m.a = ex.x - o.x;
  m.c = ex.y - o.y;
  m.b = ey.x - o.x;
  m.d = ey.y - o.y;
  m.tx = o.x;
  m.ty = o.y;
  return m;
}

Camera::Camera() { Registry().push_back(this); }
// A clone must register itself too, or main() would not find it. A new setting has to be added to
// this list to be copied.
Camera::Camera(const Camera& o)
    : Component(o),
      orthographicSize(o.orthographicSize),
      zoom(o.zoom),
      backgroundColor(o.backgroundColor),
      clearBackground(o.clearBackground),
      depth(o.depth) {
  Registry().push_back(this);
}
Camera::~Camera() {
  auto& all = Registry();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

const std::vector<Camera*>& Camera::All() { return Registry(); }

Camera* Camera::main() {
  Camera* first = nullptr;
  for (Camera* c : Registry()) {
    if (!c->isActiveAndEnabled() || c->gameObject()->IsDestroyed()) continue;
    if (c->gameObject()->tag == "MainCamera") return c;
    if (!first) first = c;
  }
  return first;
}

float Camera::aspect() const {
  Rect vp = Renderer::Get().Viewport();
  return vp.h > 0 ? vp.w / vp.h : 16.f / 9.f;
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  Vec3 cam = transform()->position();
  // The negated angle turns the world back into the camera's own axes.
  float rad = -transform()->rotation() * kDegToRad;
  float dx = world.x - cam.x, dy = world.y - cam.y;
  float rx = dx * std::cos(rad) - dy * std::sin(rad);
  float ry = dx * std::sin(rad) + dy * std::cos(rad);
  float h = 2 * VisibleHalfHeight(), w = h * aspect();
  return {rx / w + 0.5f, ry / h + 0.5f, world.z - cam.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 v) const {
  Vec3 cam = transform()->position();
  float rad = transform()->rotation() * kDegToRad;
  float h = 2 * VisibleHalfHeight(), w = h * aspect();
  float rx = (v.x - 0.5f) * w, ry = (v.y - 0.5f) * h;
  float dx = rx * std::cos(rad) - ry * std::sin(rad);
  float dy = rx * std::sin(rad) + ry * std::cos(rad);
  return {cam.x + dx, cam.y + dy, cam.z + v.z};
}

Vec3 Camera::ViewportToScreenPoint(Vec3 v) const {
  Rect vp = Renderer::Get().Viewport();
  float screenH = Renderer::Get().ScreenSize().y;
  // The viewport's y counts down from the top, screen points up from the bottom: height 1000, y
  // 50, h 800 gives bottom 150.
  float bottom = screenH - (vp.y + vp.h);
  return {vp.x + v.x * vp.w, bottom + v.y * vp.h, v.z};
}

Vec3 Camera::ScreenToViewportPoint(Vec3 s) const {
  Rect vp = Renderer::Get().Viewport();
  float screenH = Renderer::Get().ScreenSize().y;
  float bottom = screenH - (vp.y + vp.h);
  if (vp.w <= 0 || vp.h <= 0) return {0, 0, s.z};
  return {(s.x - vp.x) / vp.w, (s.y - bottom) / vp.h, s.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }
Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Affine2 Camera::WorldToOutput() const {
  float screenH = Renderer::Get().ScreenSize().y;
  // Every step is affine, so three sampled points fix the whole map.
  auto out = [&](Vec2 p) {
    Vec3 s = WorldToScreenPoint(Vec3(p));
    return Vec2{s.x, screenH - s.y};
  };
  return Affine2::FromPoints(out({0, 0}), out({1, 0}), out({0, 1}));
}

float Camera::PixelsPerUnit() const {
  Rect vp = Renderer::Get().Viewport();
  // A 1080-pixel viewport with half height 5 gives 108.
  return VisibleHalfHeight() > 0 ? vp.h / (2 * VisibleHalfHeight()) : 0;
}

}  // namespace engine
