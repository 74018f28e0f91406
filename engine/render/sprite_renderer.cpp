/*
 * Works out the rectangle a sprite covers in local space and uses it for hit tests, world bounds
 * and drawing, so the three agree. Hit tests bring the point into local space, while bounds and
 * drawing take the corners out to world space. ClickArea tests its own centred rectangle the same
 * way.
 */
#include "engine/render/sprite_renderer.h"

#include <algorithm>

namespace engine {

Rect SpriteRenderer::localBounds() const {
  Vec2 s = (size.x > 0 && size.y > 0) ? size : sprite.worldSize();
  Vec2 pivot = sprite.pivot;
  // A pivot of 0.25 on a width of 4 spans -1 to 3; flipped, it spans -3 to 1.
  if (flipX) pivot.x = 1 - pivot.x;
  if (flipY) pivot.y = 1 - pivot.y;
  return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

bool SpriteRenderer::ContainsWorldPoint(Vec2 world) const {
  if (!sprite) return false;
  return localBounds().Contains(transform()->InverseTransformPoint(world));
}

Rect SpriteRenderer::bounds() const {
  Rect r = localBounds();
  const Transform* t = transform();
  Vec2 c[4] = {t->TransformPoint({r.x, r.y}), t->TransformPoint({r.x + r.w, r.y}),
               t->TransformPoint({r.x + r.w, r.y + r.h}), t->TransformPoint({r.x, r.y + r.h})};
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (auto& p : c) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

void SpriteRenderer::CollectDraws(DrawList& list) {
  if (!sprite || color.a <= 0) return;
  Rect r = localBounds();
  const Transform* t = transform();
  Vec2 c[4] = {t->TransformPoint({r.x, r.y}), t->TransformPoint({r.x + r.w, r.y}),
               t->TransformPoint({r.x + r.w, r.y + r.h}), t->TransformPoint({r.x, r.y + r.h})};
  Rect uv = sprite.uv;
  if (flipX) {
    // Starts at the far edge and runs backwards, mirroring the picture while the corners keep
    // their order.
    uv.x += uv.w;
    uv.w = -uv.w;
  }
  if (flipY) {
    uv.y += uv.h;
    uv.h = -uv.h;
  }
  list.AddQuad(sprite.texture.get(), c, uv, color, sortKey());
}

bool ClickArea::ContainsWorldPoint(Vec2 world) const {
  Vec2 p = transform()->InverseTransformPoint(world) - offset;
  return p.x >= -size.x / 2 && p.x <= size.x / 2 && p.y >= -size.y / 2 && p.y <= size.y / 2;
}

}  // namespace engine
