/*
 * Turns pointer positions into a value and the value into rectangle anchors. A pointer is
 * projected onto the track as a fraction, which SetNormalizedValue maps into the range and
 * SetValue clamps, stores and reports. UpdateVisuals then writes only anchors, leaving the fill
 * and handle to be placed by the layout. Update repeats the clamp and the anchors, since the
 * public fields can change without any call.
 */
#include "engine/render/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/render/button.h"
#include "engine/render/remap.h"

namespace engine {

float Slider::Clamp(float v) const {
  // std::clamp needs its bounds in order, so a reversed range is sorted first.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValueWithoutNotify(float v) {
  value_ = Clamp(v);
  UpdateVisuals();
}

void Slider::SetValue(float v) {
  float old = value_;
  SetValueWithoutNotify(v);
  // Compared after clamping, so dragging on past an end does not notify again.
  if (value_ != old) onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const {
  // Also holds for a reversed range: from 10 to 0, a value of 7.5 gives -2.5 / -10 = 0.25.
  return maxValue == minValue ? 0.f : (value_ - minValue) / (maxValue - minValue);
}

void Slider::SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * std::clamp(t, 0.f, 1.f)); }

bool Slider::AcceptsClicks() const { return interactable && isActiveAndEnabled() && GroupsAllowInteraction(*this); }

void Slider::UpdateVisuals() {
  float t = std::clamp(normalizedValue(), 0.f, 1.f);
  if (RectTransform* f = fillRect.get()) {
    f->anchorMin = {0, 0};
    f->anchorMax = vertical ? Vec2{1, t} : Vec2{t, 1};
  }
  if (RectTransform* h = handleRect.get()) {
    h->anchorMin = vertical ? Vec2{0, t} : Vec2{t, 0};
    h->anchorMax = vertical ? Vec2{1, t} : Vec2{t, 1};
  }
}

void Slider::FollowPointer(Vec2 screenPoint) {
  // The track is the area the handle (or fill) moves across, else the slider itself.
  RectTransform* track = nullptr;
  if (handleRect && handleRect->parentRect()) track = handleRect->parentRect();
  else if (fillRect && fillRect->parentRect()) track = fillRect->parentRect();
  else track = GetComponent<RectTransform>();
  Vec2 c[4];
  if (!track || !track->GetScreenCorners(c)) return;
  Vec2 origin = c[0], axis = vertical ? c[3] - c[0] : c[1] - c[0];
  float len2 = axis.x * axis.x + axis.y * axis.y;
  if (len2 <= 0) return;
  Vec2 d = screenPoint - origin;
  // Projects the pointer onto the track's axis, so a rotated track works and sideways distance
  // drops out. On a track 200 pixels long, 50 pixels along gives 50 * 200 / 40000 = 0.25.
  SetNormalizedValue((d.x * axis.x + d.y * axis.y) / len2);
}

void Slider::OnPointerDown() {
  if (AcceptsClicks()) FollowPointer(Input::pointerPosition());
}

void Slider::OnPointerDrag(Vec2 screenPoint) {
  if (AcceptsClicks()) FollowPointer(screenPoint);
}

void Slider::Update() {
  // Values written before the range was set are brought back inside it.
  float clamped = Clamp(value_);
  if (clamped != value_) SetValue(clamped);
  UpdateVisuals();
}

void Slider::RemapReferences(const std::function<GameObject*(GameObject*)>& map) {
  fillRect = RemapRef(fillRect, map);
  handleRect = RemapRef(handleRect, map);
}

}  // namespace engine
