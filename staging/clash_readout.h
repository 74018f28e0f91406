// What a clash says at a glance: the two hands played, drawn large where the fists meet; the
// winning hand drives into the beaten one, which cracks and tumbles away in pieces (a draw bounces
// both back, whole); and a stamp saying WIN, LOSE or DRAW for the player, in the player's
// language, whose colour also washes over the beaten fighter's half of the arena. A finishing
// super attack gets its own card: its emblem lands on the beaten fighter.
// It only draws: everything runs on its own tweens and sequence, inside and just after the time
// the fight sequence gives the clash, and it never draws from the game's random numbers.
#pragma once
#include <string>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/render/texture.h"
#include "engine/sequence.h"
#include "rules/attacks.h"

class ClashReadout : public engine::Component {
 public:
  ENGINE_CLONEABLE(ClashReadout)
  template <class T> using Ref = engine::Ref<T>;

  /// Which fighter is the player's: the stamp speaks to that one.
  enum class Viewer { Left, Right, Nobody };

  engine::Sprite rockSpr, paperSpr, scissorsSpr, magicWandSpr, zandokaSpr;
  engine::Sprite crackSpr;
  Ref<engine::GameObject> shardsTemplate;  ///< pieces of a beaten hand (GeneralParticle)
  Ref<engine::GameObject> stampTemplate;   ///< world text (MakeWorldText) for WIN / LOSE / DRAW

  float pickSize = 1.f;         ///< world units across a hand at rest (a fifth of the fight's view)
  float gap = 0.4f;             ///< centre to each hand's centre at contact
  float contactTime = 0.07f;    ///< seconds until the hands meet (the impact frame's contact)
  float holdTime = 0.15f;       ///< the hands stand still this long at contact (the hit-stop)
  float showTime = 0.75f;       ///< seconds from the start until the hands leave
  float stampHeight = 1.05f;    ///< the stamp stands this far above the meeting point
  float stampTime = 1.1f;       ///< seconds the stamp stays (gone before the next turn's hands are called)
  engine::Color winColour = engine::Color::Hex("#ffd23f");
  engine::Color loseColour = engine::Color::Hex("#6ec6ff");
  engine::Color drawColour = engine::Color::Hex("#fbfbff");
  engine::Color beatenTint = engine::Color::Hex("#8a8094");  ///< a beaten hand goes dull
  float washAlpha = 0.22f;      ///< the result's colour over the beaten half, at its strongest

  /// A turn's clash at `at` (world units): the left and right fighters' hands and the result
  /// for the left one.
  void Show(engine::Vec2 at, Attacks left, Attacks right, InGameStates result, Viewer viewer);
  /// A finishing super attack at `at`: `result` for the left fighter (Draw when both attacked).
  void ShowSuper(engine::Vec2 at, InGameStates result, Viewer viewer);

  /// The stamp's string-table key for a result seen from the left fighter.
  static std::string StampKey(InGameStates result, Viewer viewer);

  void RemapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& map) override;

 private:
  const engine::Sprite* PictureOf(Attacks attack) const;
  engine::GameObject* Hand(const engine::Sprite* picture, engine::Vec2 at, int order);
  void Stamp(engine::Vec2 at, InGameStates result, Viewer viewer, bool super);
  void WashBeatenSide(engine::Vec2 at, InGameStates result, Viewer viewer);
  void Shatter(engine::GameObject* hand, float outwards);
  engine::Sequence Run(engine::Vec2 at, Attacks left, Attacks right, InGameStates result);
  engine::Sequence RunSuper(engine::Vec2 at, InGameStates result);
};
