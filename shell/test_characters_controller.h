// The character test scene's controller ("CharacterTest"): every character in a row on a floor;
// tapping one (its object is named "NextState:<identifier>") steps it through the fighter states.
// A developer's screen, reached only by name; it has no texts of its own.
#pragma once
#include "shell/scene_controller.h"

class TestCharactersController : public SceneController {
 public:
  static constexpr const char* SceneName = "CharacterTest";

  TestCharactersController() { openDoor = true; }
  // Start and Update are the base's: sleep as the device likes, texts, then music and doors on
  // the first frame, the back key every frame.
};
