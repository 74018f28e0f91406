// Turns the roster's figures into the staging's actors: a fighter gets its sound source, its
// physics body standing on the fighters' floor, its CharacterInGameController with the hand and
// power pictures, the super attack's shouts and its effect templates; a judge figure becomes the
// Referee with bubbles, banner, dust and a backup figure.
#pragma once
#include <string>

#include "engine/object.h"

class CharacterInGameController;
class Referee;

namespace staging {

/// Collision groups: each kind of actor stands on its own floor and passes through the others.
namespace layers {
inline constexpr uint16_t kFightersFloor = 0x0001;
inline constexpr uint16_t kFighters = 0x0002;
inline constexpr uint16_t kRefereeFloor = 0x0004;
inline constexpr uint16_t kReferee = 0x0008;
inline constexpr uint16_t kCrowdFloor = 0x0010;
inline constexpr uint16_t kCrowd = 0x0020;
}  // namespace layers

/// Completes a figure built by roster::BuildFighter (or a copy of a template) as a fighter.
/// Does nothing but return the controller when the figure already has one.
CharacterInGameController* EquipFighter(engine::GameObject* fighter);

/// Builds a fighter of `identifier` (with its CharacterConfiguration) under `parent`, equipped.
/// Null for an unknown identifier.
engine::GameObject* BuildEquippedFighter(const std::string& identifier, engine::Transform* parent = nullptr);

/// Places a fighter copy of `characterTemplate` on its side of the arena (left faces right),
/// equipping it if the template was not.
engine::GameObject* PlaceFighter(engine::GameObject* characterTemplate, bool standsOnLeft, engine::Transform* parent = nullptr);

/// Where a fighter stands on each side (world units; the floor is y = 0).
inline constexpr float kFighterX = 1.9f;

/// Builds the referee (the judge figure with its Referee) under `parent`, with its bubble model
/// and banner under `stage` (they outlive a blown-away referee).
Referee* BuildReferee(engine::Transform* parent, engine::Transform* stage);

}  // namespace staging
