// A UI slider: a value between min and max, set by tapping or dragging along its track. It
// sizes its fill rectangle and places its handle to show the value.
#pragma once
#include "engine/render/input.h"
#include "engine/render/rect_transform.h"
#include "engine/render/ui_event.h"

namespace engine {

class Slider : public Component, public DragHandler {
 public:
  ENGINE_CLONEABLE(Slider)

  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;          ///< values are rounded to integers
  bool vertical = false;              ///< bottom to top instead of left to right
  bool interactable = true;
  Ref<RectTransform> fillRect;        ///< stretched from the start of its parent to the value
  Ref<RectTransform> handleRect;      ///< placed at the value across its parent
  UiEvent<float> onValueChanged;      ///< runs when the value changes (not on SetValueWithoutNotify)

  float value() const { return value_; }
  /// Clamps (and rounds); notifies listeners when the value changes.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  /// The value as a fraction of the range, and back.
  float normalizedValue() const;
  void SetNormalizedValue(float t);

  bool AcceptsClicks() const override;
  void OnPointerDown() override;
  void OnPointerDrag(Vec2 screenPoint) override;
  void Update() override;
  void RemapReferences(const std::function<GameObject*(GameObject*)>& map) override;

 private:
  float Clamp(float v) const;
  void UpdateVisuals();
  void FollowPointer(Vec2 screenPoint);
  float value_ = 0;
};

}  // namespace engine
