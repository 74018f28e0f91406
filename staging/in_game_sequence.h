// The staging of a turn once both hands are known: the count-in, the clash with its knock-backs
// and hops, camera zoom and tilt, speed lines and dust, the referee's verdict, and the finishing
// blow of the super attack. It judges nothing: the match controller on the same object decides
// the results and runs these sequences one after the other, waiting for each.
#pragma once
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/object.h"
#include "engine/physics/physics2d.h"
#include "engine/sequence.h"
#include "rules/attacks.h"
#include "staging/clash_readout.h"
#include "staging/impact_frame.h"

class ArenaController;
class CharacterInGameController;
class Referee;
class StagingMatchController;

class InGameSequence : public engine::Component {
 public:
  ENGINE_CLONEABLE(InGameSequence)
  template <class T> using Ref = engine::Ref<T>;

  // Scene settings.
  Ref<engine::GameObject> referee;
  Ref<engine::GameObject> leftPlayer, rightPlayer;
  Ref<engine::GameObject> FXExplosionDust;    ///< where a fighter vanishes (DustParticle)
  Ref<engine::GameObject> FXAnimeSpeedLines;  ///< full-screen speed lines (AnimeSpeedParticle)
  std::shared_ptr<const engine::AudioClip> toingSFX;

  // Tunables (seconds, speeds in units/s, degrees).
  float charge = 1.f;
  float refereeAttack = 0.25f;
  float playersAttack = 0.25f;
  float wait = 0.25f;
  float refereeResult = 0.5f;
  float playersResult = 1.f;
  float simplePunchMinForce = 2.f, simplePunchMaxForce = 2.5f;
  float strongPunchMinForce = 3.f, strongPunchMaxForce = 5.f;
  float explosionDustShakeMagnitude = 2.f;
  float superZandokaMagnitude = 5.f;
  float cameraSizeDelta = 0.8f;
  float cameraRotationAngle = 10.f;
  float cameraChangesTime = 0.1f;
  float toingRotationAngle = 15.f;
  float toingRotationFatorDelta = 0.2f;
  float toingTimeToRotate = 0.05f;

  // Run-time state.
  Ref<ArenaController> arena;
  float cameraSizeOriginal = 5.f;
  StagingMatchController* smc = nullptr;   ///< at most one of the three is set
  StagingMatchController* puoc = nullptr;
  StagingMatchController* proc = nullptr;
  Ref<Referee> refereeComponent;
  Ref<engine::Rigidbody2D> refereeRigidBody;
  Ref<CharacterInGameController> leftActorComponent, rightActorComponent;
  Ref<engine::Rigidbody2D> leftActorRigidBody, rightActorRigidBody;
  int forceFactor = 1;

  void SetActors(engine::GameObject* leftActor, engine::GameObject* rightActor);
  void SetLeftActor(engine::GameObject* leftActor);
  void SetRightActor(engine::GameObject* rightActor);
  void ResetToStand();
  void TransformCamera(int cameraStep, int cameraSizeFactor, int cameraRotationFactor, float cameraChangesTime,
                       bool animeLines);
  void CreateAnimeSpeedFX();

  engine::Sequence ParcialGameCourutine();
  engine::Sequence FinishParcialGameRoutine(bool strong, InGameStates result, int cameraStep);
  engine::Sequence ResultCourutine(InGameStates result, InGameStates refereeState);
  engine::Sequence FinalWait();
  engine::Sequence FinishZandokaOneSide(CharacterInGameController* character);
  engine::Sequence FinishZandokaBothSides();
  engine::Sequence RefereeToing();

  void DissapearCharacter(CharacterInGameController* target);

  void Start() override;
  void RemapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& map) override;

 private:
  void SetRefereeState(InGameStates s);
  void BothChangeState(InGameStates s);
  ArenaController* Arena();
  StagingMatchController* MatchController() const;
  void PlayStrongHit();
  engine::Vec2 MeetingPoint() const;
  ClashReadout::Viewer Viewer() const;
  void StrikeImpact(InGameStates result, ImpactFrame::Weight weight, engine::Vec2 at);
  void ReadOutClash(InGameStates result);
  bool started_ = false;
};
