// The menu's two effects (confetti, musical notes) as templates, and playing one: a copy is
// placed, played, and removes itself after three times its duration.
#pragma once
#include "engine/math.h"
#include "engine/object.h"

namespace shell {
/// An inactive template of confetti bursts (four shapes in the game's colours).
engine::GameObject* MakeConfettiTemplate(engine::Transform* parent = nullptr);
/// An inactive template of a few musical notes rising from a point.
engine::GameObject* MakeNotesTemplate(engine::Transform* parent = nullptr);
/// Copies `effect` at `position` (world units), plays every particle system in it and lets
/// the copy remove itself.
engine::GameObject* PlayEffect(engine::GameObject* effect, engine::Vec3 position);
}  // namespace shell
