// A vertical scroll view: content moved by dragging or by its own velocity, slowed by a
// deceleration rate (the share of velocity kept after one second), held between its ends.
#pragma once
#include "engine/object.h"
#include "engine/render/input.h"
#include "engine/render/rect_transform.h"
#include "engine/render/ui_event.h"

class ScrollRect : public engine::Component, public engine::DragHandler {
 public:
  engine::Ref<engine::RectTransform> viewport;  ///< the visible window (this object's rectangle when null)
  engine::Ref<engine::RectTransform> content;   ///< anchored at the viewport's top, pivot at its top
  engine::Vec2 velocity{0, 0};                  ///< reference pixels per second; +y scrolls up
  float decelerationRate = 0.135f;              ///< velocity kept after one second of free motion
  bool inertia = true;
  engine::UiEvent<> onPointerDown;              ///< a press on the scroll view

  bool AcceptsClicks() const override { return isActiveAndEnabled(); }
  void OnPointerDown() override;
  void OnPointerUp() override;
  void OnPointerDrag(engine::Vec2 screenPoint) override;
  void LateUpdate() override;

  /// How far the content has scrolled (0 at the top), and the most it can.
  float scrollOffset() const;
  float maxOffset() const;

 private:
  void SetOffset(float offset);
  bool dragging_ = false;
  engine::Vec2 lastPointer_{0, 0};
  float dragVelocity_ = 0;
};
