// The character carousel: the current fighter in the middle, full size and animated, with its
// name; its neighbours half-transparent on either side; locked fighters as dark silhouettes
// with a hint of how to unlock them. The current fighter, when unlocked, becomes the session's.
#pragma once
#include <string>

#include "engine/math.h"
#include "engine/object.h"
#include "staging/staging_hooks.h"

namespace engine {
class Animator;
class AudioSource;
class SpriteRenderer;
class Text;
}  // namespace engine
class CharacterPool;

class PJDisplayer : public engine::Component, public CharacterSelectionBrowser {
 public:
  ENGINE_CLONEABLE(PJDisplayer)

  engine::Ref<CharacterPool> characterPool;
  engine::Ref<engine::Text> characterName;
  bool lastShowNamePetition = false;
  engine::Ref<engine::GameObject> left, center, right;  ///< the three figure places
  engine::Ref<engine::Text> unlockedLabel;              ///< the unlock hint
  bool showHowToUnlock = true;
  float timeToFade = 0.4f;
  bool lastUnlockPetition = false;
  int characterIndex = 0;
  bool firstUpdate = true;
  engine::Ref<engine::AudioSource> audioSource;
  engine::Ref<engine::Animator> leftAnimator, centerAnimator, rightAnimator;
  engine::Ref<engine::SpriteRenderer> leftRendered, centerRendered, rightRendered;
  engine::Color unlockedColor{1, 1, 1, 1};
  engine::Color lockedColor{0, 0, 0, 1};
  engine::Color unlockedSideColor{1, 1, 1, 0.7f};
  engine::Color lockedSideColor{0, 0, 0, 0.7f};

  void Start() override;
  void Next() override;
  void Previous() override;
  void UpdateDisplayer();
  bool IsCurrentCharacterUnlocked() const;
  void ToggleNamePlease(bool show, const std::string* name = nullptr);
  void ToggleHowToUnlockPlease(bool show, const std::string* identifier = nullptr);
  void UpdateCurrentFont();

 private:
  /// Shows roster entry `index` in `place` (a figure is built only when the entry changes).
  void ShowIn(engine::GameObject* place, int index, engine::Color tint, engine::Ref<engine::Animator>& animator,
              engine::Ref<engine::SpriteRenderer>& renderer);
  bool Unlocked(int index) const;
  int Wrap(int index) const;
};

