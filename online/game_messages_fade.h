// The status lines of the online match scenes ("Connecting", "Players online") fade in and out
// together; both match controllers show them the same way.
#pragma once
#include "engine/math.h"
#include "engine/object.h"

namespace engine {
class Text;
}

namespace online {

/// Shows or hides the status line and, when showing, the players line: activates them, fades
/// their colour between `fadeColor` and white (keyed "FadeIn{0}" with `owner`'s id; each fade is
/// the tween of the line it fades), and when hiding deactivates the status line at the end.
void FadeGameMessages(engine::Object* owner, engine::Ref<engine::Text> status, engine::Ref<engine::Text> players,
                      bool show, engine::Color fadeColor, float timeToFadeIn, float timeToFadeOut);

}  // namespace online
