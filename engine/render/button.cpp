/*
 * Turns pointer events into a pressed flag and a tint, and lets a click through only when the
 * button is live and no enclosing canvas group forbids it. Update recomputes the tint, so a change
 * to interactable or to a group above shows without any pointer event.
 */
#include "engine/render/button.h"

#include "engine/render/canvas.h"
#include "engine/render/remap.h"

namespace engine {

bool GroupsAllowInteraction(const Component& c) {
  // The walk starts at the component's own transform, so a group on the same object counts too.
  for (const Transform* t = c.transform(); t; t = t->parent())
    if (auto* g = t->gameObject()->GetComponent<CanvasGroup>(); g && g->enabled && !g->interactable) return false;
  return true;
}

bool Button::AcceptsClicks() const { return interactable && isActiveAndEnabled() && GroupsAllowInteraction(*this); }

void Button::ApplyTint() {
  Graphic* g = targetGraphic ? targetGraphic.get() : GetComponent<Graphic>();
  if (!g) return;
  bool canClick = interactable && GroupsAllowInteraction(*this);
  g->tint = !canClick ? disabledColor : pressed_ ? pressedColor : normalColor;
}

void Button::OnPointerDown() {
  pressed_ = true;
  ApplyTint();
}

void Button::OnPointerUp() {
  pressed_ = false;
  ApplyTint();
}

void Button::OnPointerClick() {
  if (AcceptsClicks()) onClick.Invoke();
}

void Button::Update() { ApplyTint(); }

void Button::OnDisable() {
  pressed_ = false;
  ApplyTint();
}

void Button::RemapReferences(const std::function<GameObject*(GameObject*)>& map) {
  targetGraphic = RemapRef(targetGraphic, map);
}

}  // namespace engine
