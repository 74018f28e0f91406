// The row of hand icons beside one fighter, one slot per turn of a level: a known hand fades
// into its slot grey and rising, the winner's slot regains its colour, and a new level (or the
// replay of a drawn one) fades the filled slots away.
#pragma once
#include "engine/math.h"
#include "engine/object.h"
#include "engine/render/texture.h"
#include "rules/attacks.h"

namespace engine {
class Image;
}

class AttackStack : public engine::Component {
 public:
  ENGINE_CLONEABLE(AttackStack)

  engine::Sprite guu, paa, choki, magicWand;         ///< icons of Rock, Paper, Scissors, MagicWand
  float showYDelta = 40;                             ///< how far below its place an icon starts its rise (canvas units)
  engine::Color fadeColor{1, 1, 1, 0};               ///< colour of an empty slot
  float showY = 0;                                   ///< world height of the slots, read at start

  void Start() override;
  /// Fills slot `index` with the icon of `attack`; a filled slot stays as it is.
  void ChangeAttack(int index, Attacks attack);
  /// Colours slot `index` (the winner of that turn).
  void ActiveAttack(int index);
  /// Fades every filled slot away.
  void Reset();

  /// Whether slot `index` holds a hand now (opaque white).
  bool IsFilled(int index) const;

 private:
  engine::Image* Slot(int index) const;
};
