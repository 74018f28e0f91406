// The fighters' shared cartoon rig, built from assets/art/rig.json: the legs are the fighter's own
// sprite (its "body"), and every other part is a child object whose sprite is drawn by the
// fighter's FighterRig, so that the whole figure follows the body sprite's colour (a transparent
// body hides everything) and drawing order (lifting the body lifts the figure).
#pragma once
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/render/draw_list.h"
#include "engine/render/texture.h"

namespace roster {

/// A rig part: its drawing order relative to the fighter's body sprite. Its own SpriteRenderer
/// stays disabled; the FighterRig above it draws it.
class RigPart : public engine::Component {
 public:
  ENGINE_CLONEABLE(RigPart)
  int orderOffset = 0;
};

/// Draws the figure: the body sprite beside it, then the rig parts under its object, each tinted
/// by its own colour times the body's and ordered at the body's order plus the part's offset. A
/// body that is partly transparent fades the figure as one picture.
class FighterRig : public engine::Renderable {
 public:
  ENGINE_CLONEABLE(FighterRig)
  void CollectDraws(engine::DrawList& list) override;
  bool rivalOutfit = false;  ///< wears the character's second outfit (see WearOutfit)
};

/// Dresses a fighter built by BuildFighter (or a copy) of `identifier` in the character's own
/// colours or, with `rival`, in its second outfit (the mirror match's rival): the same parts at the
/// same sizes, pivots and tints, other pictures. Nothing for a character without one.
void WearOutfit(engine::GameObject* fighter, const std::string& identifier, bool rival);
/// Whether the character has a second outfit.
bool HasRivalOutfit(const std::string& identifier);

/// The identifiers of the rig file, ten fighters then "referee".
std::vector<std::string> CharacterIds();
/// The display name of a character ("" when unknown).
std::string DisplayName(const std::string& identifier);
/// The character's signature colour (its portrait's backdrop, its bursts); white when unknown.
engine::Color SignatureColor(const std::string& identifier);
/// The character's portrait.
engine::Sprite Avatar(const std::string& identifier);
/// The figure's height in world units (for placing things above the head).
float FigureHeight(const std::string& identifier);
/// The top of the figure with whatever it wears (hair, hats), never below its height: what
/// stands above the head (the next-hand preview, the earned-power notice) starts from here.
float HeadTop(const std::string& identifier);

/// The stage is laid out at 100 design pixels per world unit, but the fight camera shows about
/// 225 reference pixels per unit at rest (1080 over a view 4.8 high), and more during its zooms on
/// strong hits: what the fight shows up close is rasterized this much finer than its layout (same
/// world size).
inline constexpr float kFightRasterBoost = 2.25f;
inline constexpr float kFightPixelsPerUnit = 100 * kFightRasterBoost;
/// A picture `worldSize` world units big (a 0 side keeps the picture's aspect), rasterized at
/// kFightPixelsPerUnit.
engine::Sprite FightPicture(const std::string& path, engine::Vec2 worldSize, engine::Vec2 pivot = {0.5f, 0.5f});

struct FighterOptions {
  bool judge = false;  ///< the referee's own clips (and no hand displayers): the referee and his backup
  bool displayers = true;  ///< "Attack", "PreAttack" and "ChangeAttackFillBar" children
};

/// Builds a fighter's object tree: the body sprite, FighterRig, Animator with the character's
/// controller, a ClickArea over the figure, the parts (named as in the rig, hand parts
/// "HandRock", "HandPaper", "HandScissors" under "Torso/ArmFront"), and the children "Attack",
/// "PreAttack" and "ChangeAttackFillBar" (with its "Fill" image). Null for an unknown identifier.
engine::GameObject* BuildFighter(const std::string& identifier, engine::Transform* parent = nullptr,
                                 FighterOptions options = {});

/// Asset paths of the pictures and sounds the fighters' components take.
namespace assets {
inline constexpr const char* kRock = "assets/art/icons/rock.svg";
inline constexpr const char* kPaper = "assets/art/icons/paper.svg";
inline constexpr const char* kScissors = "assets/art/icons/scissors.svg";
inline constexpr const char* kMagicWand = "assets/art/icons/magic_wand.svg";
inline constexpr const char* kIlluminati = "assets/art/icons/illuminati.svg";
inline constexpr const char* kTimeMasterPower = "assets/art/powers/time_master.svg";
inline constexpr const char* kMagicWandPower = "assets/art/powers/magic_wand.svg";
inline constexpr const char* kZandokaPower = "assets/art/powers/zandoka.svg";
}  // namespace assets

}  // namespace roster
