/*
 * Keeps the scroll position in the content's own anchored y and moves it by dragging or gliding,
 * both through SetOffset, which clamps it. A press stops the glide and each drag step records a
 * speed. Release hands that speed to LateUpdate, which runs the motion down.
 */
#include "shell/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/render/renderer.h"
#include "engine/time.h"

float ScrollRect::maxOffset() const {
  const engine::RectTransform* view = viewport ? viewport.get() : GetComponent<engine::RectTransform>();
  if (!content || !view) return 0;
  return std::max(0.f, content->size().y - view->size().y);
}

float ScrollRect::scrollOffset() const { return content ? content->anchoredPosition().y : 0; }

void ScrollRect::SetOffset(float offset) {
  if (!content) return;
  // maxOffset is never negative, so the range is valid: content 900 high in a 600 view gives 0 to
  // 300.
  float clamped = std::clamp(offset, 0.f, maxOffset());
  if (clamped != offset) velocity.y = 0;  // an end stops the motion
  content->SetAnchoredPosition({content->anchoredPosition().x, clamped});
}

void ScrollRect::OnPointerDown() {
  dragging_ = true;
  velocity = {0, 0};
  dragVelocity_ = 0;
  lastPointer_ = engine::Input::pointerPosition();
  onPointerDown.Invoke();
}

void ScrollRect::OnPointerUp() {
  if (!dragging_) return;
  dragging_ = false;
  if (inertia) velocity.y = dragVelocity_;
}

void ScrollRect::OnPointerDrag(engine::Vec2 screenPoint) {
  float scale = engine::Renderer::Get().UiScale();
  if (scale <= 0) scale = 1;
  // Screen pixels become reference pixels: 30 at scale 0.5 move the content by 60.
  float dy = (screenPoint.y - lastPointer_.y) / scale;
  lastPointer_ = screenPoint;
  SetOffset(scrollOffset() + dy);
  float dt = engine::Time::unscaledDeltaTime;
  if (dt > 0) dragVelocity_ = dy / dt;
}

void ScrollRect::LateUpdate() {
  if (dragging_ || !content) return;
  float dt = engine::Time::unscaledDeltaTime;
  if (velocity.y == 0 || dt <= 0) return;
  SetOffset(scrollOffset() + velocity.y * dt);
  // Raising to dt keeps the slowing independent of frame rate: at the default rate 1000 falls to
  // 135 in one second.
  velocity.y *= std::pow(std::clamp(decelerationRate, 0.f, 1.f), dt);
  if (std::fabs(velocity.y) < 1) velocity.y = 0;
}
