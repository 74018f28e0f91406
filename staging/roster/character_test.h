// On the characters of the character test scene ("CharacterTest", built by the shell): a tap
// steps the fighter through its states, Stand → Charge → … → Draw → Stand, so every clip of every
// character can be watched by hand.
#pragma once
#include "engine/object.h"

/// Beside a fighter's CharacterInGameController: each tap moves the fighter to the next
/// InGameStates value through its ChangeState, as the fight sequence would.
class CharacterTestAnimation : public engine::Component {
 public:
  ENGINE_CLONEABLE(CharacterTestAnimation)
  /// The tap's operation: the fighter's next state (after Draw comes Stand). Nothing without a
  /// fighter controller on the object.
  void NextState();

  bool AcceptsClicks() const override { return true; }
  void OnPointerClick() override { NextState(); }
};
