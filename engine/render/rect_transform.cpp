/*
 * Turns anchors, pivot and sizeDelta into a size and a local position within the parent's
 * rectangle. Sizes are worked out afresh up the parent chain at each call, whereas localPosition
 * follows only when ApplyLayout runs. anchored_ is the position that is kept, and written_
 * remembers the local position last seen, so Sync can notice a move made directly on the
 * transform.
 */
#include "engine/render/rect_transform.h"

#include "engine/render/canvas.h"
#include "engine/render/renderer.h"

namespace engine {

RectTransform* RectTransform::parentRect() const {
  Transform* p = transform()->parent();
  return p ? p->gameObject()->GetComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::canvas() const {
  Canvas* found = nullptr;
  for (Transform* t = transform(); t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<Canvas>()) found = c;
  // The climb goes on past the first match, so the outermost canvas wins.
  return found;
}

Vec2 RectTransform::size() const {
  // A root screen canvas is the reference frame itself, whatever its values say.
  if (auto* c = gameObject()->GetComponent<Canvas>(); c && c->isRootCanvas() && c->renderMode == RenderMode::ScreenSpaceOverlay)
    return {Renderer::kReferenceWidth, Renderer::kReferenceHeight};
  RectTransform* p = parentRect();
  if (!p) return sizeDelta;
  Vec2 ps = p->size();
  // Anchors 0 and 1 on a parent 800 wide with a sizeDelta of -20 give 780; equal anchors leave
  // just sizeDelta.
  return {(anchorMax.x - anchorMin.x) * ps.x + sizeDelta.x, (anchorMax.y - anchorMin.y) * ps.y + sizeDelta.y};
}

Rect RectTransform::rect() const {
  Vec2 s = size();
  return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

Vec2 RectTransform::AnchorReference() const {
  RectTransform* p = parentRect();
  if (!p) return {0, 0};
  Rect pr = p->rect();
  Vec2 lo{pr.x + anchorMin.x * pr.w, pr.y + anchorMin.y * pr.h};
  Vec2 hi{pr.x + anchorMax.x * pr.w, pr.y + anchorMax.y * pr.h};
  // The pivot picks the point between the anchors: if they span -50 to 50, a pivot of 0.5 gives 0
  // and a pivot of 0 gives -50.
  return {lo.x + (hi.x - lo.x) * pivot.x, lo.y + (hi.y - lo.y) * pivot.y};
}

void RectTransform::Sync() const {
  Vec2 lp = transform()->localPosition.xy();
  // Exact comparison works because written_ holds the very floats that were stored.
  if (lp == written_) return;
  anchored_ = lp - AnchorReference();
  written_ = lp;
}

Vec2 RectTransform::anchoredPosition() const {
  Sync();
  // Anchors may have changed since the last layout: the anchored position is what is kept.
  return anchored_;
}

void RectTransform::SetAnchoredPosition(Vec2 p) {
  // Absorbs an outside move first; otherwise the Sync in ApplyLayout would find it and overwrite
  // the new position.
  Sync();
  anchored_ = p;
  ApplyLayout();
}

void RectTransform::ApplyLayout() {
  Sync();
  Vec2 lp = AnchorReference() + anchored_;
  Transform* t = transform();
  t->localPosition.x = lp.x;
  t->localPosition.y = lp.y;
  written_ = lp;
}

void RectTransform::Set(Vec2 aMin, Vec2 aMax, Vec2 piv, Vec2 anchored, Vec2 delta) {
  Sync();
  anchorMin = aMin;
  anchorMax = aMax;
  pivot = piv;
  sizeDelta = delta;
  anchored_ = anchored;
  ApplyLayout();
}

void RectTransform::Stretch(float inset) {
  // With a centred pivot, an inset of 10 in a parent 200 wide leaves 180, with 10 free on each
  // side.
  Set({0, 0}, {1, 1}, pivot, {0, 0}, {-2 * inset, -2 * inset});
}

void RectTransform::GetWorldCorners(Vec2 out[4]) const {
  Rect r = rect();
  const Transform* t = transform();
  out[0] = t->TransformPoint({r.x, r.y});
  out[1] = t->TransformPoint({r.x + r.w, r.y});
  out[2] = t->TransformPoint({r.x + r.w, r.y + r.h});
  out[3] = t->TransformPoint({r.x, r.y + r.h});
}

bool RectTransform::GetScreenCorners(Vec2 out[4]) const {
  Canvas* c = canvas();
  // Without a canvas, `out` is left unwritten.
  if (!c) return false;
  Rect r = rect();
  Affine2 m = c->LocalToScreen(*transform());
  out[0] = m({r.x, r.y});
  out[1] = m({r.x + r.w, r.y});
  out[2] = m({r.x + r.w, r.y + r.h});
  out[3] = m({r.x, r.y + r.h});
  return true;
}

}  // namespace engine
