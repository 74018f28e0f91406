// Builders of the match widgets the single and online scenes share: the hand stacks and the
// floor panel, with their art.
#pragma once
#include <string>

#include "engine/math.h"
#include "engine/object.h"

class AttackStack;
class LevelDisplayer;

namespace widgets {

/// A row of three hand slots named `name` under `hud` (the hands of a level's turns), anchored
/// at `anchor` and placed at `pos` in canvas units.
AttackStack* MakeAttackStack(engine::Transform* hud, const std::string& name, engine::Vec2 anchor, engine::Vec2 pos);

/// The floor panel named `name` that slides down from the top edge of `hud` after a verdict.
LevelDisplayer* MakeFloorPanel(engine::Transform* hud, const std::string& name);

}  // namespace widgets
