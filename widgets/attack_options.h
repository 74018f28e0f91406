// The panel the player fights with: the Rock, Paper and Scissors buttons and the three
// super-power buttons with their stock counters. It mirrors itself to the player's side,
// shuffles the hand buttons, spends the charges, runs the TimeMaster slow-down itself and hands
// the other two powers to the scene's match controller. Shared by the single and online scenes.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/sequence.h"
#include "engine/tween.h"

namespace engine {
class AudioSource;
class Button;
class RectTransform;
class Text;
}  // namespace engine
class JankenSession;

class AttackOptions : public engine::Component {
 public:
  ENGINE_CLONEABLE(AttackOptions)

  static constexpr const char* CONTROLPOSITIONKEY = "ControlPosition";
  static constexpr int CONTROLPOSITIONKEYDEFAULT = 0;

  std::vector<float> positions;                        ///< vertical places of the hand buttons
  engine::Ref<engine::RectTransform> attacksContainer;       ///< holds the hand buttons
  engine::Ref<engine::RectTransform> superAttacksContainer;  ///< holds the super-power buttons
  engine::Ref<engine::Button> timeMaster, magicWand, zandoka;
  engine::Ref<engine::Text> timeMasterLabel, magicWandLabel, zandokaLabel;  ///< stock counters
  std::shared_ptr<const engine::AudioClip> spendSuperPowerFail;
  bool isSuperAttackExecuting = false;  ///< a TimeMaster slow-down is running
  bool isTimeMasterExecuting = false;
  bool activeSuperPowers = true;        ///< a super power may still be used in this level
  bool canUseSuperPowers = false;       ///< the super-power buttons are offered at all
  std::function<bool()> canTakePicks;   ///< whether the match takes a pick now (unset: always)
  std::function<void()> performZandoka; ///< the match controller's side of a spent Zandoka
  bool timeMasterEnable = true, magicWandEnable = true, zandokaEnable = true;
  engine::Ref<engine::AudioSource> audioSource;
  engine::TweenHandle desacelerationTween, acelerationTween;
  engine::Color availableColor{1, 1, 1, 1};
  engine::Color unavailableColor{1, 1, 1, 0.5f};
  engine::Ref<JankenSession> jankenSession;

  void Start() override;
  /// A scene left during the slow-down (a lost connection, a finished match) gives the next
  /// scene normal time and pitch back.
  void OnDestroy() override;
  void UpdateUI();
  void ReadyToUseSuperPowers() { canUseSuperPowers = true; }
  void ToggleNormalAttacks(bool show);
  void Shuffle();
  void Reset();
  void TimeMaster();
  void StopTimeMaster();
  bool MagicWand();
  void Zandoka();
  bool IsSuperAttackExecuting() const { return isSuperAttackExecuting; }

 private:
  engine::Sequence SlowDown();
  void Speed(float v);
  void PlayFail();
  JankenSession* Session();
  std::vector<engine::Ref<class AudioSourceSFX>> sfxSources_;
  bool started_ = false;
};
