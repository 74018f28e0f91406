/*
 * Plays the visible side of a clash as timed sequences of poses, camera moves, shakes, dust and
 * impact effects. Start caches the actors' components and the camera's resting size, which the
 * later steps build on. ParcialGameCourutine leaves the fighters charging for
 * FinishParcialGameRoutine to strike, and ResultCourutine turns the outcome into poses; the
 * Zandoka routines cover blow and result in one. Results are told from the left fighter's side, so
 * Win means the left one won. Actors are held as Refs and tested again after waits, since they can
 * go away meanwhile.
 */
#include "staging/in_game_sequence.h"

#include "engine/anim/animator.h"

#include "engine/random.h"
#include "engine/render/camera.h"
#include "engine/render/remap.h"
#include "engine/tween.h"
#include "staging/arena_controller.h"
#include "staging/character_in_game_controller.h"
#include "staging/janken_colors.h"
#include "staging/particle_effects.h"
#include "staging/referee.h"
#include "staging/roster/fighter_rig.h"
#include "staging/shake.h"
#include "staging/staging_hooks.h"

using namespace engine;

void InGameSequence::Start() {
  started_ = true;
  if (auto* r = referee.get()) {
    refereeComponent = Ref<Referee>(r->GetComponent<Referee>());
    refereeRigidBody = Ref<Rigidbody2D>(r->GetComponent<Rigidbody2D>());
  }
  SetLeftActor(leftPlayer.get());
  SetRightActor(rightPlayer.get());
  arena = Ref<ArenaController>(FindObjectOfType<ArenaController>());
  // Must be read before any zoom: TransformCamera measures its steps from this size, so a camera
  // already zoomed in here would make that its resting size.
  if (auto* cam = Camera::main()) cameraSizeOriginal = cam->orthographicSize;
  smc = puoc = proc = nullptr;
  // The match controllers are components of this same object, sorted here by kind. With two of one
  // kind, the later component wins.
  for (auto& c : gameObject()->components()) {
    auto* m = dynamic_cast<StagingMatchController*>(c.get());
    if (!m) continue;
    switch (m->GetMatchKind()) {
      case MatchKind::SingleMode: smc = m; break;
      case MatchKind::PublicOnline: puoc = m; break;
      case MatchKind::PrivateOnline: proc = m; break;
    }
  }
  forceFactor = staging::ControlsOnTheRight() ? -1 : 1;
}

void InGameSequence::SetActors(GameObject* leftActor, GameObject* rightActor) {
  SetLeftActor(leftActor);
  SetRightActor(rightActor);
}

// Object, controller and body change together; assigning leftPlayer alone would leave the sequence
// driving the previous fighter. A null actor clears all three, and a new one is put into Stand at
// once.
void InGameSequence::SetLeftActor(GameObject* leftActor) {
  leftPlayer = Ref<GameObject>(leftActor);
  leftActorComponent = Ref<CharacterInGameController>(leftActor ? leftActor->GetComponent<CharacterInGameController>() : nullptr);
  leftActorRigidBody = Ref<Rigidbody2D>(leftActor ? leftActor->GetComponent<Rigidbody2D>() : nullptr);
  if (auto* c = leftActorComponent.get()) c->ChangeState(InGameStates::Stand);
}

void InGameSequence::SetRightActor(GameObject* rightActor) {
  rightPlayer = Ref<GameObject>(rightActor);
  rightActorComponent = Ref<CharacterInGameController>(rightActor ? rightActor->GetComponent<CharacterInGameController>() : nullptr);
  rightActorRigidBody = Ref<Rigidbody2D>(rightActor ? rightActor->GetComponent<Rigidbody2D>() : nullptr);
  if (auto* c = rightActorComponent.get()) c->ChangeState(InGameStates::Stand);
}

void InGameSequence::SetRefereeState(InGameStates s) {
  if (auto* r = refereeComponent.get()) r->ChangeState(s);
}

void InGameSequence::BothChangeState(InGameStates s) {
  if (auto* l = leftActorComponent.get()) l->ChangeState(s);
  if (auto* r = rightActorComponent.get()) r->ChangeState(s);
}

void InGameSequence::ResetToStand() {
  SetRefereeState(InGameStates::Stand);
  BothChangeState(InGameStates::Stand);
}

// Searches again whenever the Ref is empty, so an arena that appears after Start is still found.
// The result can be null.
ArenaController* InGameSequence::Arena() {
  if (!arena) arena = Ref<ArenaController>(FindObjectOfType<ArenaController>());
  return arena.get();
}

// Single mode takes precedence, then public online, then private online; null when the object
// carries none of them.
StagingMatchController* InGameSequence::MatchController() const { return smc ? smc : puoc ? puoc : proc; }

void InGameSequence::PlayStrongHit() {
  if (auto* m = MatchController()) m->PlayStrongHit();
}

// Sizes are measured from cameraSizeOriginal, so steps don't add up: with an original of 5 and a
// delta of 0.3, step 2 at size factor 1 ends at 4.4, while size factor 0 ends at 5 whatever the
// step. Rotation factor 1 ends at minus cameraRotationAngle, -1 at plus, and 0 level.
void InGameSequence::TransformCamera(int cameraStep, int cameraSizeFactor, int cameraRotationFactor, float changesTime,
                                     bool animeLines) {
  if (auto* cam = Camera::main()) {
    GameObject* go = cam->gameObject();
    // The tweens run on after this call, so their callbacks check a Ref in case the camera is
    // destroyed before they finish.
    Ref<Camera> target(cam);
    float toSize = cameraSizeOriginal - cameraSizeDelta * static_cast<float>(cameraStep) * static_cast<float>(cameraSizeFactor);
    Tween::Float(go, Tween::Key("ZoomIn{0}", go->GetInstanceID()), cam->orthographicSize, toSize, changesTime, Ease::InOutQuad,
                 [target](float v) { if (auto* c = target.get()) c->orthographicSize = v; });
    float toAngle = -cameraRotationAngle * static_cast<float>(cameraRotationFactor);
    Tween::Float(go, Tween::Key("Rotate{0}", go->GetInstanceID()), 0.f, toAngle, changesTime, Ease::InOutQuad,
                 [target](float v) { if (auto* c = target.get()) c->transform()->localRotation = v; });
  }
  if (animeLines) CreateAnimeSpeedFX();
}

void InGameSequence::CreateAnimeSpeedFX() {
  if (!FXAnimeSpeedLines) return;
  // The copy appears where the template itself stands. Templates are kept inactive, so the copy
  // has to be activated before it plays.
  GameObject* fx = Instantiate(FXAnimeSpeedLines.get(), FXAnimeSpeedLines->transform.position());
  fx->SetActive(true);
  if (auto* p = fx->GetComponent<AnimeSpeedParticle>()) p->Play();
}

void InGameSequence::DissapearCharacter(CharacterInGameController* target) {
  if (!target) return;
  if (FXExplosionDust) {
    GameObject* fx = Instantiate(FXExplosionDust.get(), target->transform()->position());
    fx->transform.localRotation = 0;
    fx->SetActive(true);
    if (auto* d = fx->GetComponent<DustParticle>()) {
      // The cast drops fractions, so this relies on a whole x scale: the 1 and -1 that
      // PlaceFighter sets pass through as the facing, but 0.85 would become 0.
      d->SetXScaleMultiplier(static_cast<int>(target->transform()->localScale.x));
      fx->transform.localScale = target->transform()->localScale;
      d->Play();
    }
  }
  // Comes last, once the dust has taken its place and facing from the fighter.
  target->Disappear();
}

// Where the fists meet: between the two fighters, at hand height.
Vec2 InGameSequence::MeetingPoint() const {
  auto* left = leftActorComponent.get();
  auto* right = rightActorComponent.get();
  // Without both fighters the point falls back to the middle of the arena, which is also what
  // fighters on the floor at x = -1.9 and 1.9 give: (0, 0.95).
  if (!left || !right) return {0, 0.95f};
  Vec3 a = left->transform()->position(), b = right->transform()->position();
  return {(a.x + b.x) / 2, (a.y + b.y) / 2 + 0.95f};
}

// With no match controller the viewer counts as the left fighter. An actor number other than 0 or
// 1, such as -1, means nobody on screen is the viewer's own.
ClashReadout::Viewer InGameSequence::Viewer() const {
  int actor = 0;
  if (auto* m = MatchController()) actor = m->PlayersActor();
  return actor == 0 ? ClashReadout::Viewer::Left : actor == 1 ? ClashReadout::Viewer::Right : ClashReadout::Viewer::Nobody;
}

void InGameSequence::StrikeImpact(InGameStates result, ImpactFrame::Weight weight, Vec2 at) {
  auto* impact = GetComponent<ImpactFrame>();
  auto* left = leftActorComponent.get();
  auto* right = rightActorComponent.get();
  if (!impact || !left || !right) return;
  // A draw has no winner: the colour is white and no animator is held longer than the others.
  CharacterInGameController* winner = result == InGameStates::Win ? left : result == InGameStates::Lose ? right : nullptr;
  Color colour = winner ? roster::SignatureColor(winner->GetIdentifier()) : JankenColors::white;
  if (weight == ImpactFrame::Weight::Super) colour = Color::Hex("#ffd23f");
  // The winner is in this list too, but Strike leaves it out of the common hold and pauses it
  // separately for longer. Null animators are skipped there.
  std::vector<Animator*> held{left->GetComponent<Animator>(), right->GetComponent<Animator>()};
  if (auto* r = refereeComponent.get()) held.push_back(r->GetComponent<Animator>());
  impact->Strike(at, colour, weight, held, winner ? winner->GetComponent<Animator>() : nullptr);
}

void InGameSequence::ReadOutClash(InGameStates result) {
  auto* readout = GetComponent<ClashReadout>();
  auto* left = leftActorComponent.get();
  auto* right = rightActorComponent.get();
  if (!readout || !left || !right) return;
  readout->Show(MeetingPoint(), left->GetCurrentAttack(), right->GetCurrentAttack(), result, Viewer());
}

// Only the referee goes on to Attack here; the fighters stay in Charge until
// FinishParcialGameRoutine makes them strike.
Sequence InGameSequence::ParcialGameCourutine() {
  SetRefereeState(InGameStates::Charge);
  BothChangeState(InGameStates::Charge);
  co_await Wait(charge);
  SetRefereeState(InGameStates::Attack);
  co_await Wait(refereeAttack);
}

// Everything up to the first wait happens in one frame, so shake, camera, pushes, poses and impact
// start together. The routine ends with everyone in Wait and shows no result pose; that is left to
// ResultCourutine.
Sequence InGameSequence::FinishParcialGameRoutine(bool strong, InGameStates result, int cameraStep) {
  Shake* shake = Shake::Find();
  if (shake) shake->ShakeIt(strong ? explosionDustShakeMagnitude : 0.f);
  staging::VibrateIfAllowed();
  // The camera works in a cycle of three: step 1 zooms by one delta and tilts one way, step 2
  // zooms by two and tilts the other way, step 3 returns to the resting size and level. Step 4
  // tilts like step 1 but zooms by four deltas. Step 0 leaves the camera alone.
  if (cameraStep >= 1) {
    int m = cameraStep % 3;
    TransformCamera(cameraStep, m != 0 ? 1 : 0, m == 1 ? 1 : m == 2 ? -1 : 0, cameraChangesTime, true);
  }
  float s;
  if (strong) {
    CreateAnimeSpeedFX();
    // A strong hit gets two sets of speed lines: from step 1 on TransformCamera has already made
    // one, so only step 0 needs the extra call.
    if (cameraStep == 0) CreateAnimeSpeedFX();
    DissapearCharacter(result == InGameStates::Win ? rightActorComponent.get() : leftActorComponent.get());
    s = Random::Range(strongPunchMinForce, strongPunchMaxForce);
  } else {
    s = Random::Range(simplePunchMinForce, simplePunchMaxForce);
  }
  if (auto* rb = refereeRigidBody.get()) rb->SetVelocity({0, s});
  // Pushes are for ordinary turns, where both fighters remain. With forceFactor 1 a beaten left
  // fighter is driven towards -x and a beaten right one towards +x; -1 mirrors both. In a draw
  // both hop straight up instead.
  if (!strong) {
    float d = Random::Range(simplePunchMinForce, simplePunchMaxForce);
    const float ff = static_cast<float>(forceFactor);
    if (result == InGameStates::Draw) {
      if (auto* l = leftActorRigidBody.get()) l->SetVelocity({0, d});
      if (auto* r = rightActorRigidBody.get()) r->SetVelocity({0, d});
    } else if (result == InGameStates::Lose) {
      if (auto* l = leftActorRigidBody.get()) l->SetVelocity({-d * ff, 0});
      if (auto* l = leftActorComponent.get()) l->CreateDustHit(-forceFactor);
    } else if (result == InGameStates::Win) {
      if (auto* r = rightActorRigidBody.get()) r->SetVelocity({d * ff, 0});
      if (auto* r = rightActorComponent.get()) r->CreateDustHit(forceFactor);
    }
  }
  if (auto* a = Arena()) a->Jump(strong ? 2 : 1);
  auto* left = leftActorComponent.get();
  auto* right = rightActorComponent.get();
  if (left && right) {
    // The wand acts on the opponent's hand, so each test calls the other side's controller; two
    // wands trigger both calls.
    if (left->GetCurrentAttack() == Attacks::MagicWand) right->CurrentAttackActivateGravity();
    if (right->GetCurrentAttack() == Attacks::MagicWand) left->CurrentAttackActivateGravity();
  }
  BothChangeState(InGameStates::Attack);
  // Follows the change to Attack because the impact counts its contactTime from the start of the
  // punch. It returns at once, so the waits below keep their length.
  StrikeImpact(result, strong ? ImpactFrame::Weight::Strong : ImpactFrame::Weight::Normal, MeetingPoint());
  ReadOutClash(result);
  co_await Wait(playersAttack);
  // The shake may have been destroyed during the wait. Comparing the old pointer with a fresh
  // search, without dereferencing it, makes sure it still exists before it is stopped.
  if (shake && Shake::Find() == shake) shake->StopIt();
  SetRefereeState(InGameStates::Wait);
  BothChangeState(InGameStates::Wait);
  co_await Wait(wait);
}

// A draw ignores refereeState, holds for playersResult and puts everyone back to Stand. A decided
// result shows the referee's verdict first, then gives the left fighter `result` and the right one
// its opposite, and leaves those poses up.
Sequence InGameSequence::ResultCourutine(InGameStates result, InGameStates refereeState) {
  if (result == InGameStates::Draw) {
    SetRefereeState(InGameStates::Draw);
    co_await Wait(playersResult);
    ResetToStand();
    co_return;
  }
  SetRefereeState(refereeState);
  co_await Wait(refereeResult);
  if (auto* l = leftActorComponent.get()) l->ChangeState(result);
  if (auto* r = rightActorComponent.get()) r->ChangeState(result == InGameStates::Win ? InGameStates::Lose : InGameStates::Win);
}

// Lasts as long as ResultCourutine shows a draw.
Sequence InGameSequence::FinalWait() { co_await Wait(playersResult); }

// The attacker's side decides the result: Win if it is the left actor, otherwise Lose. The beaten
// fighter vanishes at the blow, so only the attacker gets a result pose, and it is left in Win.
Sequence InGameSequence::FinishZandokaOneSide(CharacterInGameController* character) {
  Ref<CharacterInGameController> attacker(character);
  Shake* shake = Shake::Find();
  CreateAnimeSpeedFX();
  if (shake) shake->ShakeIt(superZandokaMagnitude);
  staging::VibrateIfAllowed();
  if (!attacker) co_return;
  attacker->ChangeState(InGameStates::Attack);
  PlayStrongHit();
  {
    const bool leftAttacks = attacker.get() == leftActorComponent.get();
    CharacterInGameController* beaten = leftAttacks ? rightActorComponent.get() : leftActorComponent.get();
    const InGameStates result = leftAttacks ? InGameStates::Win : InGameStates::Lose;
    Vec2 at = MeetingPoint();
    // A super lands on the beaten fighter rather than halfway: one standing at x = 1.9 on the
    // floor is hit at (1.9, 0.95). This has to be read before it disappears.
    if (beaten) at = {beaten->transform()->position().x, at.y};
    StrikeImpact(result, ImpactFrame::Weight::Super, at);
    if (auto* readout = GetComponent<ClashReadout>()) readout->ShowSuper(at, result, Viewer());
    DissapearCharacter(beaten);
  }
  if (auto* r = refereeComponent.get()) r->PlayDisappear(-attacker->transform()->localScale.x);
  if (auto* a = Arena()) a->Jump(3);
  // Step and factors of 0 bring the camera back to its resting size and level, undoing the zooms
  // of earlier turns.
  TransformCamera(0, 0, 0, cameraChangesTime, false);
  co_await Wait(playersAttack);
  if (shake && Shake::Find() == shake) shake->StopIt();
  if (attacker) attacker->ChangeState(InGameStates::Wait);
  co_await Wait(wait);
  co_await Wait(refereeResult);
  if (attacker) attacker->ChangeState(InGameStates::Win);
}

// Both supers cancel out: the impact is struck as a draw, nobody disappears, and all return to
// Stand at the end.
Sequence InGameSequence::FinishZandokaBothSides() {
  Shake* shake = Shake::Find();
  CreateAnimeSpeedFX();
  if (shake) shake->ShakeIt(superZandokaMagnitude);
  staging::VibrateIfAllowed();
  BothChangeState(InGameStates::Attack);
  PlayStrongHit();
  StrikeImpact(InGameStates::Draw, ImpactFrame::Weight::Super, MeetingPoint());
  if (auto* readout = GetComponent<ClashReadout>()) readout->ShowSuper(MeetingPoint(), InGameStates::Draw, Viewer());
  if (auto* a = Arena()) a->Jump(3);
  TransformCamera(0, 0, 0, cameraChangesTime, false);
  co_await Wait(playersAttack);
  if (shake && Shake::Find() == shake) shake->StopIt();
  BothChangeState(InGameStates::Wait);
  // Awaited to its end, so the referee calls the draw only after the swinging is over.
  co_await RefereeToing();
  SetRefereeState(InGameStates::Draw);
  co_await Wait(playersResult);
  ResetToStand();
}

// Rocks the referee from side to side, each swing slower. Starting upright with angle A, the first
// goes to -A, the second to +A, the third to -A. Their times are 1, 1, 2 and 3 times
// toingTimeToRotate, so a toingRotationFatorDelta of 0.25 gives four swings lasting seven times
// that base.
Sequence InGameSequence::RefereeToing() {
  Ref<GameObject> ref = referee;
  Ref<Rigidbody2D> body = refereeRigidBody;
  if (auto* rb = body.get()) {
    // A static body is not moved by gravity or contacts, so the referee stays on the spot while it
    // swings. It becomes dynamic again at the end.
    rb->bodyType = RigidbodyType2D::Static;
    rb->SetVelocity({0, 0});
  }
  if (puoc && toingSFX) puoc->PlayOneShot(toingSFX);
  float factor = 1.0f;
  int step = 0;
  const float base = toingTimeToRotate;
  float swingTime = base;
  bool swung = false;
  float lastTarget = 0;
  const std::string key = ref ? Tween::Key("Toing{0}", ref->GetInstanceID()) : std::string();
  // The factor only counts swings and doesn't scale the angle. The delta must be above zero, or
  // the loop runs until the referee is gone.
  while (factor > 0.f) {
    if (!ref) break;
    // A swing has had its whole time when the next starts; its last step may still be due this
    // frame, so the referee is set where that swing ends before the next one is measured from it.
    if (swung) ref->transform.localRotation = lastTarget;
    int k = step == 0 ? 1 : (step % 2 == 1 ? -2 : 2);
    float present = ref->transform.localRotation;
    float target = present - toingRotationAngle * static_cast<float>(k);
    Ref<GameObject> r = ref;
    Tween::Float(ref.get(), key, present, target, swingTime, Ease::InOutQuad,
                 [r](float v) { if (auto* o = r.get()) o->transform.localRotation = v; });
    swung = true;
    lastTarget = target;
    co_await Wait(swingTime);
    step = step + 1;
    factor = factor - toingRotationFatorDelta;
    swingTime = static_cast<float>(step) * base;
  }
  if (ref && swung) {
    // Stopped first, so that a tween step still due cannot overwrite the final angle.
    Tween::Stop(key);
    ref->transform.localRotation = lastTarget;
  }
  if (auto* rb = body.get()) rb->bodyType = RigidbodyType2D::Dynamic;
}

// Covers the references to objects; the cached components and the arena are looked up again in
// Start. A new GameObject reference needs its own line here, or a copy would keep pointing at the
// original's object.
void InGameSequence::RemapReferences(const std::function<GameObject*(GameObject*)>& map) {
  referee = RemapObject(referee, map);
  leftPlayer = RemapObject(leftPlayer, map);
  rightPlayer = RemapObject(rightPlayer, map);
  FXExplosionDust = RemapObject(FXExplosionDust, map);
  FXAnimeSpeedLines = RemapObject(FXAnimeSpeedLines, map);
}
