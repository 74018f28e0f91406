// The fighter on the arena: shows its state through its animations, the hand it plays (and a
// drifting or falling copy of it), a computer's next hand (under a mask the player may pay to
// lift), dust when it lands or is hit; vanishes and comes back; plays its voices; charges the
// super attack; and shows the notice of an earned super power. It judges nothing: the match
// controllers set its attack and `control`, the fight sequence its state.
#pragma once
#include <memory>

#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/physics/physics2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/sequence.h"
#include "rules/attacks.h"

class CharacterConfiguration;
class ChangeAttackFillBar;

class CharacterInGameController : public engine::Component, public engine::CollisionListener {
 public:
  ENGINE_CLONEABLE(CharacterInGameController)
  using Clip = std::shared_ptr<const engine::AudioClip>;
  template <class T> using Ref = engine::Ref<T>;

  // Pictures of the hands, the mask and the super powers.
  engine::Sprite guuSpr, paaSpr, chookiSpr, magicWandSpr;
  engine::Sprite illuminatiSpr;
  engine::Sprite timeMaster, magicWand, zandoka;
  Ref<engine::GameObject> superAttackTemplate;       ///< the earned-power notice (sprite + child "Text")
  engine::Vec3 superAttackPosition{0, 2.4f, 0};      ///< where the notice stands, from the fighter
  Ref<engine::GameObject> dust, dustHit;             ///< landing and hit dust (DustParticle)
  Ref<engine::GameObject> fxCharge, fxAccumulation;  ///< super attack charge (GeneralParticle)
  engine::Vec2 superZandokaFXPosition{0, 0.9f};      ///< local position of the charge effects
  Clip sfxSuperShoutOne, sfxSuperShoutTwo, sfxSuperShoutThree;
  Ref<engine::SpriteRenderer> guuSpriteRenderer, paaSpriteRenderer, chokiSpriteRenderer;

  // Tunables.
  float deltaInvertedPosition = 0.4f;  ///< shift of the preview when the controls are on the other side
  float distance = 0.1f;               ///< half the drift of a hand copy, along each axis
  float timeToFade = 0.5f;             ///< fade-in and ordinary fade-out of a hand copy
  float timeToMove = 2.f;              ///< drift of a hand copy; fade-out of a falling one
  float timeToMoveWait = 1.f;          ///< how long a hand copy shows before it fades
  float attackTorque = 10.f;           ///< spin of a falling hand copy
  float superAttackDistance = 0.2f;    ///< the notice starts this far below its place
  float superAttackDistanceYFactorStart = 8.f;  ///< and rises distance × half this above it
  float superAttackTimeToFadeIn = 0.3f, superAttackTimeToFadeOut = 0.3f;
  float superAttackTimeToMove = 2.f;
  float superAttackTimeToMoveWait = 1.4f;
  engine::Color colorBase = engine::Color::White();
  engine::Color superZandokaColor = engine::Color::White();

  // Run-time state.
  bool control = false;  ///< the hand is never previewed (players' fighters, hidden computers)
  bool onShow = false;   ///< a figure outside a fight: its clips never bring out a hand
  Attacks currentAttack = Attacks::Rock;
  InGameStates state = InGameStates::Stand, lastState = InGameStates::Stand;
  bool illuminati = false;
  bool superZandokaActive = false;
  bool playedStateSFX = false;
  bool isDisappeared = false;
  int sortingOrder = 1;
  bool attackHasGravity = false;

  void ChangeState(InGameStates newState);
  InGameStates GetState() const { return state; }
  Attacks GetCurrentAttack() const { return currentAttack; }
  std::string GetIdentifier() const;
  void ChangeCurrentAttack(Attacks attack);
  /// Online: −1 (no hand received) becomes a random 0..4; anything outside 1..3 is Rock.
  void ChangeCurrentAttack(int attack);
  void ShowPreAttack(bool show);
  void Illuminati();
  void SetControl(bool value) { control = value; }
  /// Timed: fills the change bar over `time` seconds.
  engine::Sequence FillChangeAttack(float time);
  void Disappear();
  void Reappear();
  void CreateDust(float velocity);
  void CreateDustHit(int xScaleMultipler);
  void CurrentAttackActivateGravity() { attackHasGravity = true; }
  /// Timed: the notice of an earned super power (a SuperPowers value).
  engine::Sequence ShowGetSuperPower(SuperPowers superPower);
  /// Starts the super attack's charge (particles, two shouts over `timeToPrepare`), left to run.
  void PlaySuperZandokaChargeAttack(float timeToPrepare);
  // Called by the fighter's own animations.
  void PlaySFX();
  void ShowHandAttack();
  void HideHandAttack();
  void ShowAttackDisplayer();
  /// Fades the voice out over 0.2 s; the next Stand or Reappear brings it back.
  void GoneAudioSource();

  engine::SpriteRenderer* body() const { return body_.get(); }
  engine::GameObject* attackDisplayer() const { return attack_.get(); }
  engine::GameObject* preAttackDisplayer() const { return preAttack_.get(); }
  ChangeAttackFillBar* fillBar() const { return fillBar_.get(); }
  engine::AudioSource* audioSource() const { return audio_.get(); }

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  bool AcceptsClicks() const override { return illuminati && state == InGameStates::Stand; }
  void OnPointerClick() override;
  void OnCollisionEnter2D(const engine::Collision2D& collision) override;
  void RemapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& map) override;

 private:
  const engine::Sprite* PictureOf(Attacks attack) const;
  /// The hand pictures in the fist, looked up in the rig when nobody gave them.
  void FindHands();
  void FindDisplayers();
  void FindFillBar();
  engine::Sequence CloneAttackDisplayer();
  engine::Sequence SuperZandokaCharge(float timeToPrepare);
  void PlayEffect(const Ref<engine::GameObject>& templ);
  /// The voice back at the stored effect volume, ending a fade-out.
  void RestoreVoice();

  Ref<engine::Animator> animator_;
  Ref<engine::AudioSource> audio_;
  Ref<engine::SpriteRenderer> body_;
  Ref<engine::GameObject> attack_, preAttack_;
  Ref<engine::SpriteRenderer> attackSprite_, preAttackSprite_;
  Ref<ChangeAttackFillBar> fillBar_;
  std::vector<int> eventIds_;
};
