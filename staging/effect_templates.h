// The staging's effect templates, made in code: each is an inactive object with its particle
// system (or picture) and effect component, ready to be instantiated and played.
#pragma once
#include <string>

#include "engine/math.h"
#include "engine/object.h"

namespace staging {

/// Landing dust (DustParticle): a low puff at the feet.
engine::GameObject* MakeDustTemplate(engine::Transform* parent);
/// Hit dust (DustParticle): a cloud blown forwards (+x; mirrored by SetXScaleMultiplier(−1)).
engine::GameObject* MakeHitDustTemplate(engine::Transform* parent);
/// The dust explosion where a fighter vanishes (DustParticle).
engine::GameObject* MakeExplosionDustTemplate(engine::Transform* parent);
/// Full-screen speed lines around `centre` (AnimeSpeedParticle).
engine::GameObject* MakeSpeedLinesTemplate(engine::Transform* parent, engine::Vec2 centre);
/// The super attack's sparks and gathering glow (GeneralParticle).
engine::GameObject* MakeChargeTemplate(engine::Transform* parent);
engine::GameObject* MakeAccumulationTemplate(engine::Transform* parent);
/// The impact frame's pictures: sparks flying out of the meeting point (GeneralParticle, tinted
/// with the winner's colour), a soft white flash and a shock ring (SpriteRenderers).
engine::GameObject* MakeImpactBurstTemplate(engine::Transform* parent);
engine::GameObject* MakeImpactFlashTemplate(engine::Transform* parent);
engine::GameObject* MakeImpactRingTemplate(engine::Transform* parent);
/// The pieces of a beaten hand (GeneralParticle), thrown out and falling.
engine::GameObject* MakeShardsTemplate(engine::Transform* parent);
/// The clash's WIN / LOSE / DRAW stamp: an empty object holding a world text, fitted to its box.
engine::GameObject* MakeStampTemplate(engine::Transform* parent);
/// The earned-power notice: a picture with a child "Text".
engine::GameObject* MakeSuperPowerNoticeTemplate(engine::Transform* parent);
/// A world-space text under `parent` (canvas units of 0.01 world units), named "Text".
engine::GameObject* MakeWorldText(engine::Transform* parent, const std::string& text, float fontSize,
                                  engine::Vec2 boxSize, const std::string& layer, int order);

}  // namespace staging
