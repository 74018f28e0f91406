// A UI on/off switch: each click flips it; its graphic (a check mark) shows while on.
#pragma once
#include "engine/render/graphic.h"
#include "engine/render/ui_event.h"

namespace engine {

class Toggle : public Component {
 public:
  ENGINE_CLONEABLE(Toggle)

  bool interactable = true;
  Ref<Graphic> graphic;        ///< enabled exactly while on
  UiEvent<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  /// Notifies listeners when the state changes.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);

  bool AcceptsClicks() const override;
  void OnPointerClick() override;
  void Update() override;
  void RemapReferences(const std::function<GameObject*(GameObject*)>& map) override;

 private:
  bool isOn_ = true;
};

}  // namespace engine
