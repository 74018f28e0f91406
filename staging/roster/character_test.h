// The character test scene ("CharacterTest"): every character in a row; tapping one steps it
// through the fighter states, Stand → Charge → … → Draw → Stand.
#pragma once
#include <functional>

#include "engine/object.h"

/// On a character of the test scene: a tap advances its state to the next InGameStates value.
class CharacterTestAnimation : public engine::Component {
 public:
  ENGINE_CLONEABLE(CharacterTestAnimation)
  /// How a state is applied. The fighter's own ChangeState when the scene wires it; by default
  /// the object's animator "State" parameter is written.
  std::function<void(int)> changeState;
  int state = 0;  ///< the state last applied

  bool AcceptsClicks() const override { return true; }
  void OnPointerClick() override;
};

/// The test scene's controller: keeps the screen awake as the device would, nothing else of its
/// own (the scene has no texts to localize).
class TestCharactersController : public engine::Component {
 public:
  ENGINE_CLONEABLE(TestCharactersController)
  bool openDoor = true;  ///< the doors open on this scene
  void Start() override;
};

namespace roster {
/// Registers the "CharacterTest" scene.
void RegisterCharacterTestScene();
/// Builds the scene's objects into the current world (also used by tests).
void BuildCharacterTestScene();
}  // namespace roster
