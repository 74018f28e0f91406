// Builds the fight's stage into the current scene: camera and screen shake, the arena with its
// sky, clouds, wall, floor and crowd, the floors the actors stand on, the referee with his
// bubbles and banner, two fighters, and the fight sequence with its effect templates. The
// single-mode, online and look-book scenes build their stage through this; the "StagingTest"
// scene is this stage with a small director that plays sample exchanges.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/sequence.h"
#include "rules/attacks.h"
#include "staging/staging_hooks.h"

namespace engine {
class AudioSource;
class Camera;
}  // namespace engine
class ArenaController;
class CharacterInGameController;
class InGameSequence;
class Referee;
class Shake;

namespace staging {

struct StageOptions {
  std::string leftFighter = "boylee";     ///< "" builds no fighter on that side
  std::string rightFighter = "oldwoman";
  /// The object the fight sequence goes on (the match controller's); null makes one.
  engine::GameObject* sequenceHost = nullptr;
  /// The arena only stands behind another screen (selection, results, menus): the camera keeps
  /// the wider view, the whole ring with its stands.
  bool backdrop = false;
};

struct StageHandles {
  engine::GameObject* root = nullptr;   ///< everything of the stage but the kept Shake
  engine::Camera* camera = nullptr;
  Shake* shake = nullptr;
  ArenaController* arena = nullptr;
  Referee* referee = nullptr;
  InGameSequence* sequence = nullptr;
  CharacterInGameController* left = nullptr;
  CharacterInGameController* right = nullptr;
  engine::GameObject* zandokaTemplate = nullptr;  ///< inactive; carries a SuperZandoka
};

/// The camera's resting size and where it looks: close enough that the fighters stand over 40 %
/// of the screen's height, with their feet low and room above their heads for the countdown.
inline constexpr float kCameraSize = 2.4f;
inline constexpr float kCameraY = 1.9f;
/// The wider view of the arena behind other screens.
inline constexpr float kBackdropCameraSize = 3.4f;
inline constexpr float kBackdropCameraY = 1.75f;
/// The fight's zoom steps, scaled with the camera (the sequence's default is for a size of 3.4).
inline constexpr float kCameraSizeDelta = 0.8f * kCameraSize / 3.4f;

/// Builds the whole stage into the current scene.
StageHandles BuildStage(const StageOptions& options = {});

/// One exchange for the director: both hands and the turn's result for the left fighter.
struct TurnPlan {
  Attacks left = Attacks::Rock, right = Attacks::Scissors;
  InGameStates result = InGameStates::Win;
};

/// The "StagingTest" scene's match controller: runs levels the way the match controllers do,
/// and plays the strong-hit sounds.
class StagingDirector : public engine::Component, public StagingMatchController {
 public:
  ENGINE_CLONEABLE(StagingDirector)
  MatchKind kind = MatchKind::SingleMode;  ///< what kind of match it stands in for
  bool autoplay = false;                   ///< loop the sample levels on its own
  int strongHits = 0;                      ///< PlayStrongHit calls so far
  int oneShots = 0;                        ///< PlayOneShot calls so far

  MatchKind GetMatchKind() const override { return kind; }
  void PlayStrongHit() override;
  void PlayOneShot(std::shared_ptr<const engine::AudioClip> clip) override;

  /// A level of one or three turns with its overall result (left fighter's view); the last turn
  /// is strong when `strong`. Fighters are left as the fight sequence leaves them.
  engine::Sequence PlayLevel(std::vector<TurnPlan> turns, InGameStates levelResult, bool strong);
  /// The super attack of the left fighter, or of both.
  engine::Sequence PlaySuperAttack(bool both);
  /// Brings back vanished fighters and referee and stands everyone up (between levels).
  void ResetStage();

  void Start() override;

 private:
  engine::Sequence Demo();
};

/// Builds the "StagingTest" scene into the current scene (autoplay off for tests).
StageHandles BuildStagingTestScene(bool autoplay);

}  // namespace staging
