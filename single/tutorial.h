// One lesson panel of the single-mode climb. The first time the player reaches a lesson floor
// the match controller shows its panel instead of the countdown: the arena darkens, a long
// explanation appears, the referee says a short line and the lesson's elements are lifted
// above the darkening.
#pragma once
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/sequence.h"

namespace engine {
class SpriteRenderer;
class Text;
}  // namespace engine
class Referee;
class ScoreDisplayer;

class Tutorial : public engine::Component {
 public:
  ENGINE_CLONEABLE(Tutorial)

  static inline const std::vector<int> levelsWithTutorial{0, 5, 6, 7, 9, 10};
  static inline const std::vector<int> levelsWithChangeAttack{6, 7};
  static constexpr int superPowerTutorialAtLevel = 7;

  std::vector<engine::Ref<engine::GameObject>> moveToFront;  ///< screen elements lifted in the drawing order
  bool hide = false;                                         ///< hide after `hideInSeconds`, then count down
  float hideInSeconds = 3;
  engine::Ref<engine::GameObject> cameraOverlay;             ///< the darkening; its child "Panel" is the image
  engine::Ref<engine::Text> longTextObject;                  ///< the explanation
  std::vector<std::string> tagsMoveToFront;                  ///< tags of the sprites lifted above the darkening
  int spriteOverlayIndex = 25;
  engine::Color overlayColor{0, 0, 0, 0.5f};
  std::vector<engine::Ref<engine::GameObject>> tagsObjects;
  std::vector<int> originalSpriteIndex;
  std::vector<engine::Ref<engine::SpriteRenderer>> finalSpriteRenderers;
  std::string text;      ///< key of the referee's line in the "Tutorial" table
  std::string longText;  ///< key of the explanation in the same table
  engine::Ref<Referee> referee;
  engine::Ref<engine::GameObject> refereeTutorial;
  engine::Ref<ScoreDisplayer> scoreDisplayer;

  static bool IsTutorialLevel(int level);
  static bool LevelsWithChangeAttack(int level);
  static int GetSuperPowerLevel() { return superPowerTutorialAtLevel; }

  void Start() override { UpdateCurrentFont(); }
  void Show();
  /// The panel's own timed hide (after `hideInSeconds`, then the countdown).
  void Hide();
  /// The hide the match controller asks for at the level's last pick: at once, and any pending
  /// timed hide is dropped so it cannot start a second countdown.
  engine::Sequence HideCoroutine();
  void UpdateCurrentFont();
  void ToggleCameraOverlay(bool show);

 private:
  engine::Sequence HideSequence(bool timed);
};
