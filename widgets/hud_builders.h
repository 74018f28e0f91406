// Builders of the match widgets the single and online scenes share: the hand stacks, the hearts
// and the floor panel, with their art.
#pragma once
#include <string>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {
class Image;
}
class AttackStack;
class LevelDisplayer;
class LivesDisplayer;

namespace widgets {

/// A row of three hand slots named `name` under `hud` (the hands of a level's turns), anchored
/// at `anchor` and placed at `pos` in canvas units.
AttackStack* MakeAttackStack(engine::Transform* hud, const std::string& name, engine::Vec2 anchor, engine::Vec2 pos);

/// The floor panel named `name` that slides down from the top edge of `hud` after a verdict.
LevelDisplayer* MakeFloorPanel(engine::Transform* hud, const std::string& name);

/// Hearts and streak dots on their plate, named `name` under `hud`; `rightSide` lays them out
/// from the right edge. `firstHeart`: the first heart's centre from that edge, in canvas units.
LivesDisplayer* MakeLivesDisplayer(engine::Transform* hud, const std::string& name, engine::Vec2 anchor, engine::Vec2 pos,
                                   bool rightSide, float firstHeart = 60);

/// The dark rounded plate the head-up display's groups stand on, so they read over any scenery;
/// made first under `parent` so it lies behind the group's other children.
engine::Image* MakeHudPlate(engine::Transform* parent, const std::string& name, engine::Vec2 anchor, engine::Vec2 pos,
                            engine::Vec2 size);

/// Hearts: red when full, a dim shell when lost, never the same white.
inline constexpr engine::Color kHeartFull{1.f, 0.30f, 0.40f, 1};
inline constexpr engine::Color kHeartLost{0.22f, 0.18f, 0.26f, 0.85f};

}  // namespace widgets
