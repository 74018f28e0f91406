// A UI button: tinted by state, runs its onClick callbacks when tapped while interactable.
#pragma once
#include "engine/render/graphic.h"
#include "engine/render/ui_event.h"

namespace engine {

class Button : public Component {
 public:
  ENGINE_CLONEABLE(Button)

  bool interactable = true;                         ///< false: no clicks, drawn with disabledColor
  Ref<Graphic> targetGraphic;                       ///< tinted by state; null = the graphic on this object
  Color normalColor = Color::White();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  UiEvent<> onClick;                                ///< runs on each click, in order

  /// Interactable, active and not inside a non-interactable canvas group.
  bool AcceptsClicks() const override;
  void OnPointerDown() override;
  void OnPointerUp() override;
  void OnPointerClick() override;
  void Update() override;
  void OnDisable() override;
  void RemapReferences(const std::function<GameObject*(GameObject*)>& map) override;

 private:
  void ApplyTint();
  bool pressed_ = false;
};

/// Whether no enclosing canvas group has switched interaction off.
bool GroupsAllowInteraction(const Component& c);

}  // namespace engine
