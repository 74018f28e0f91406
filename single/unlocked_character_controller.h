// The unlock scene ("A new challenger"): each character unlocked in this run and not presented
// yet comes out behind the doors, stands, cheers, and the doors close; then the scene it was
// given follows. Its statics are the run's unlocked lists.
#pragma once
#include "engine/object.h"
#include "engine/sequence.h"
#include "rules/unlocked_characters.h"
#include "widgets/screen_deps.h"

namespace engine {
class Text;
}
class CharacterPool;

class UnlockedCharacterController : public SceneController, public UnlockedCharacters {
 public:
  UnlockedCharacterController() { currentMusic = Music::Menu; }

  float showTime = 1;  ///< seconds a presented character stands before cheering
  float winTime = 1;   ///< seconds of the cheer before the doors close
  engine::Ref<engine::GameObject> confetti;  ///< falls over each challenger as the doors open (none: nothing)
  engine::Vec3 confettiPosition{0, 5.6f, 0};
  engine::Ref<engine::GameObject> characterDisplayer;  ///< replaced by each presented character
  engine::Ref<CharacterPool> characterPool;
  engine::Ref<engine::Text> characterName;
  engine::Ref<engine::Text> unlockedCharacterLabel;
  engine::Ref<CharacterInGameController> characterInGameController;

  void Start() override;
  /// Leaving the scene before the presentation's end lets waiting prompts through too.
  void OnDestroy() override;
  void UpdateCurrentFont();
  engine::Sequence Presentation();
};
