// A fighter shown outside a fight (the selection, the results, a presentation): its clips'
// events have their receiver, but it plays no hand: nothing in its fist, no drifting copy of a
// hand, no preview of the next one, no change bar.
#pragma once

namespace engine {
class GameObject;
}
class CharacterInGameController;

namespace staging {

/// Makes `figure` (a copy of a roster entry) a figure on show; its controller, added when the
/// entry had none, takes the state the caller gives it. Null for a null figure.
CharacterInGameController* ShowAsFigure(engine::GameObject* figure);

}  // namespace staging
