/*
 * Flips a stored state on each accepted click and copies it to the graphic's enabled flag, again
 * at every update, which undoes changes made to that flag elsewhere.
 */
#include "engine/render/toggle.h"

#include "engine/render/button.h"
#include "engine/render/remap.h"

namespace engine {

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  if (graphic) graphic->enabled = on;
}

// Listeners run after state and graphic have changed.
void Toggle::SetIsOn(bool on) {
  if (on == isOn_) return;
  SetIsOnWithoutNotify(on);
  onValueChanged.Invoke(on);
}

bool Toggle::AcceptsClicks() const { return interactable && isActiveAndEnabled() && GroupsAllowInteraction(*this); }

void Toggle::OnPointerClick() {
  if (AcceptsClicks()) SetIsOn(!isOn_);
}

void Toggle::Update() {
  if (graphic) graphic->enabled = isOn_;
}

void Toggle::RemapReferences(const std::function<GameObject*(GameObject*)>& map) { graphic = RemapRef(graphic, map); }

}  // namespace engine
