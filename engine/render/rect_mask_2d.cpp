/*
 * Finds the pixel box a UI element may draw in by climbing from the element to the root and
 * intersecting the boxes of the masks it meets. Each mask is measured on the element's own canvas,
 * so the boxes share one pixel space.
 */
#include "engine/render/rect_mask_2d.h"

#include <algorithm>
#include <cmath>

#include "engine/render/canvas.h"
#include "engine/render/rect_transform.h"

namespace engine {

ClipRect RectMask2D::ClipOn(const Canvas& canvas) const {
  auto* rt = GetComponent<RectTransform>();
  if (!enabled || !rt || canvas.renderMode != RenderMode::ScreenSpaceOverlay) return {};
  Rect r = rt->rect();
  Affine2 m = canvas.LocalToList(*transform());
  const Vec2 c[4] = {m({r.x, r.y}), m({r.x + r.w, r.y}), m({r.x + r.w, r.y + r.h}), m({r.x, r.y + r.h})};
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  // Rotation or mirroring can make any corner the outermost, so all four are compared.
  for (const Vec2& p : c) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  // Edges rounded as images round theirs, so a picture filling the mask loses no row.
  int left = static_cast<int>(std::lround(x0)), top = static_cast<int>(std::lround(y0));
  int right = static_cast<int>(std::lround(x1)), bottom = static_cast<int>(std::lround(y1));
  // The width comes from the rounded edges: 10.4 to 20.6 gives 10 to 21, so 11 pixels.
  return {left, top, std::max(0, right - left), std::max(0, bottom - top), true};
}

ClipRect RectMask2D::ClipFor(const Transform& element) {
  auto* rt = element.gameObject()->GetComponent<RectTransform>();
  Canvas* canvas = rt ? rt->canvas() : nullptr;
  ClipRect clip;
  if (!canvas) return clip;
  for (const Transform* t = &element; t; t = t->parent())
    if (auto* mask = t->gameObject()->GetComponent<RectMask2D>())
      clip = clip.Intersect(mask->ClipOn(*canvas));
  return clip;
}

}  // namespace engine
