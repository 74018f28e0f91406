/*
 * Rechecks matchLayer on every call, a null one counting as the lobby, and writes the anchored
 * position only when it differs.
 */
#include "online/status_line_placement.h"

#include "engine/render/rect_transform.h"

void StatusLinePlacement::Place() {
  auto* r = gameObject()->GetComponent<engine::RectTransform>();
  if (!r) return;
  bool match = matchLayer && matchLayer->activeSelf();
  engine::Vec2 at = match ? matchPosition : lobbyPosition;
  if (r->anchoredPosition().x != at.x || r->anchoredPosition().y != at.y) r->SetAnchoredPosition(at);
}
