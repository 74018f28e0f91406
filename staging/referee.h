// The referee between the fighters: shows each phase and the verdict through its animations,
// counts the player down with numbers that land on the beat, shouts announcements, hops and raises dust at
// each clash, is blown away by a finishing super attack, and is doubled by a backup figure when
// the referee character himself fights. It holds no rules; others write its `state`.
#pragma once
#include <memory>

#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/object.h"
#include "engine/physics/physics2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "engine/sequence.h"
#include "rules/attacks.h"

class Referee : public engine::Component, public engine::CollisionListener {
 public:
  ENGINE_CLONEABLE(Referee)
  using Clip = std::shared_ptr<const engine::AudioClip>;
  template <class T> using Ref = engine::Ref<T>;

  Clip timeStep, jankenSFX, resultSFX;       ///< countdown tick, the call of the hands, the verdict
  Ref<engine::GameObject> dialogBubble;      ///< model bubble (sprite + child "Text")
  Ref<engine::GameObject> announcement;      ///< the banner
  Ref<engine::Text> announcementText;
  Ref<engine::GameObject> dust, dustHit;     ///< landing and blow-away dust (DustParticle)
  Ref<engine::GameObject> backup;            ///< backup figure with its own animator

  float timeAnnouncement = 1.f;        ///< how long an announcement stays and shakes
  float shakeAnnouncement = 0.2f;      ///< its shake radius
  int stepsBase = 9;                   ///< drawing-order base of the bubbles
  int nextDialogDirection = 1;         ///< tilt of the next bubble: 1, −1 or 0
  float rotationBase = 30.f;           ///< bubble tilt, degrees
  float timeToFadeIn = 0.3f, timeToFadeOut = 0.3f;
  float timeToMoveWait = 1.4f;         ///< how long a number shows before it fades (unless the next one comes first)
  float pulseScale = 1.35f;            ///< a number lands this much larger and settles
  float pulseTime = 0.22f;             ///< seconds it takes to settle
  engine::Color colorBase = engine::Color::White();
  engine::Color colorNext = engine::Color::Hex("#ffd23f");           ///< the second before the last
  engine::Color colorLast = engine::Color::Hex("#ff5a4d");           ///< the last second's bubble
  engine::Color colorLastBase = engine::Color::Hex("#ff5a4d").WithAlpha(0);
  engine::Color numberColor = engine::Color::Hex("#2b1d2e");          ///< the digit on a white bubble
  engine::Color numberColorLast = engine::Color::White();             ///< the digit on the last one
  float lastScale = 1.3f;              ///< the last second's bubble stands this much larger
  float dustHitScale = 0.8f;

  InGameStates state = InGameStates::Stand, lastState = InGameStates::Stand;
  bool backupActive = false;
  bool playedStateSFX = false;
  int sortingOrder = 1;
  bool isDisappeared = false;
  engine::Vec3 initialPosition;
  bool initialPositionReady = false;

  void ChangeState(InGameStates newState) { state = newState; }
  void PlaySFX();
  /// Timed: one countdown bubble showing `step`.
  engine::Sequence ShowStep(int step);
  /// Starts ShowStep(step) on the referee.
  void Step(int step);
  /// Takes the countdown's numbers off at once (the player picked).
  void HideCountdown();
  /// The countdown's number on show now (the newest), 0 when none is.
  int CountdownStep() const;
  /// Timed: the banner with the in-game text of `text` ("Trust", "Triple").
  engine::Sequence Announcement(std::string text);
  void HideAnnouncement();
  void PlayDisappear(float xScale);
  void Disappear();
  void Reappear();
  void ToggleBackup(bool active);
  void ResetPosition();

  engine::SpriteRenderer* body() const { return body_.get(); }

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  void OnCollisionEnter2D(const engine::Collision2D& collision) override;
  void RemapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& map) override;

 private:
  Ref<engine::Animator> animator_, backupAnimator_;
  Ref<engine::AudioSource> audio_;
  Ref<engine::SpriteRenderer> body_, backupSprite_;
  std::vector<int> eventIds_;
  std::vector<Ref<engine::GameObject>> countdown_;  ///< the countdown's numbers on show
};
