/*
 * Drives one fighter on the stage: its state and current hand, the hand preview, the flying copy
 * of the hand, its voice, and its dust and power effects. ChangeState updates the displayers at
 * once, while the animator learns of the new state in the next Update. Key frames of the animation
 * then call back through events to play the voice and to show or hide the hands. The looked-up
 * parts are found by child name and cached. Vanishing and the super attack are flags that the
 * attack, hand and voice code reads, so the order in which they are set and cleared matters.
 */
#include "staging/character_in_game_controller.h"

#include "engine/random.h"
#include "engine/render/canvas.h"
#include "engine/render/remap.h"
#include "engine/render/text.h"
#include "engine/tween.h"
#include "rules/characters.h"
#include "staging/audio_source_sfx.h"
#include "staging/change_attack_fill_bar.h"
#include "staging/particle_effects.h"
#include "staging/roster/character_configuration.h"
#include "staging/staging_hooks.h"

using namespace engine;

namespace {

// Colours a notice and the texts under it together.
void TintTree(GameObject* root, Color c) {
  if (auto* sr = root->GetComponent<SpriteRenderer>()) sr->color = c;
  for (auto* t : root->GetComponentsInChildren<Text>(true)) t->color = c;
}

}  // namespace

void CharacterInGameController::Awake() {
  animator_ = Ref<Animator>(GetComponent<Animator>());
  audio_ = Ref<AudioSource>(GetComponent<AudioSource>());
  body_ = Ref<SpriteRenderer>(GetComponent<SpriteRenderer>());
  FindDisplayers();
  // One above the body's own order, so a body at 5 gives 6, and no body gives 1. The dust effects
  // are sorted with this value.
  sortingOrder = (body_ ? body_->sortingOrder : 0) + 1;
  if (illuminati && preAttackSprite_) preAttackSprite_->sprite = illuminatiSpr;
  // Mirrors the preview to the fighter's other side: with x at 0.5 and deltaInvertedPosition at
  // 0.1 it lands at -0.4. This is done once here and must not be repeated, since a second pass
  // would flip it back.
  if (preAttack_ && staging::ControlsOnTheRight()) {
    auto& t = preAttack_->transform;
    t.localPosition.x = -t.localPosition.x + deltaInvertedPosition;
    t.localScale.x = -t.localScale.x;
  }
  if (attack_) attack_->SetActive(false);
  ShowPreAttack(false);

  // The handlers capture this component, so their ids are kept for OnDestroy to unsubscribe them;
  // an animator that outlived the component would otherwise call into a dead object.
  if (auto* a = animator_.get()) {
    eventIds_.push_back(a->events.On("PlaySFX", [this](const AnimationEventArgs&) { PlaySFX(); }));
    eventIds_.push_back(a->events.On("ShowHandAttack", [this](const AnimationEventArgs&) { ShowHandAttack(); }));
    eventIds_.push_back(a->events.On("HideHandAttack", [this](const AnimationEventArgs&) { HideHandAttack(); }));
    eventIds_.push_back(a->events.On("ShowAttackDisplayer", [this](const AnimationEventArgs&) { ShowAttackDisplayer(); }));
  }
}

void CharacterInGameController::OnDestroy() {
  if (auto* a = animator_.get())
    for (int id : eventIds_) a->events.Off(id);
  eventIds_.clear();
}

// Looks up only what is still unset, so callers can run it before each use at little cost. A
// displayer whose child doesn't exist stays null, which is why the callers test for it.
void CharacterInGameController::FindDisplayers() {
  if (!attack_)
    if (auto* t = transform()->Find("Attack")) {
      attack_ = Ref<GameObject>(t->gameObject());
      attackSprite_ = Ref<SpriteRenderer>(t->gameObject()->GetComponent<SpriteRenderer>());
    }
  if (!preAttack_)
    if (auto* t = transform()->Find("PreAttack")) {
      preAttack_ = Ref<GameObject>(t->gameObject());
      preAttackSprite_ = Ref<SpriteRenderer>(t->gameObject()->GetComponent<SpriteRenderer>());
    }
}

// The bar's canvas gets its camera only on the call that first finds the bar; later calls return
// early.
void CharacterInGameController::FindFillBar() {
  if (fillBar_) return;
  if (auto* t = transform()->Find("ChangeAttackFillBar"))
    if (auto* bar = t->gameObject()->GetComponent<ChangeAttackFillBar>()) {
      fillBar_ = Ref<ChangeAttackFillBar>(bar);
      bar->AssignCamera();
    }
}

// Sends a state to the animator only when it differs from the last one sent, and rearms the
// state's sound at the same moment. Several ChangeState calls between two updates therefore reach
// the animator as the last one alone, and setting the same state again neither restarts it nor
// lets its sound play twice.
void CharacterInGameController::Update() {
  if (state == lastState) return;
  if (auto* a = animator_.get()) a->SetInteger("State", static_cast<int>(state));
  playedStateSFX = false;
  lastState = state;
}

std::string CharacterInGameController::GetIdentifier() const {
  auto* c = GetComponent<CharacterConfiguration>();
  return c ? c->GetIdentifier() : std::string();
}

// Points into this component's own sprites, so the result must not outlive it. Null means there is
// no picture for the attack, and callers then leave the present one in place.
const Sprite* CharacterInGameController::PictureOf(Attacks attack) const {
  switch (attack) {
    case Attacks::Rock: return &guuSpr;
    case Attacks::Paper: return &paaSpr;
    case Attacks::Scissors: return &chookiSpr;
    case Attacks::MagicWand: return &magicWandSpr;
    case Attacks::Zandoka: return nullptr;
  }
  return nullptr;
}

void CharacterInGameController::ChangeState(InGameStates newState) {
  state = newState;
  switch (newState) {
    case InGameStates::Stand:
      FindDisplayers();
      if (preAttack_) ShowPreAttack(!control);
      RestoreVoice();
      break;
    case InGameStates::Attack:
      FindDisplayers();
      // The picture has to be set before the copy is made, because the copy takes whatever sprite
      // the displayer shows at that moment.
      if (auto* pic = PictureOf(currentAttack); pic && attackSprite_) attackSprite_->sprite = *pic;
      // No hand flies for a vanished fighter, during the super attack or for a fighter on show.
      // superZandokaActive must still be set here; PlaySFX clears it later, at the attack's sound.
      if (!isDisappeared && !superZandokaActive && !onShow) StartSequence(CloneAttackDisplayer());
      ShowPreAttack(false);
      break;
    default: ShowPreAttack(false); break;
  }
}

// The attack is stored for every fighter, but only one without `control` has a preview to update.
// While `illuminati` is set, the preview keeps the covering picture and so doesn't give the new
// hand away.
void CharacterInGameController::ChangeCurrentAttack(Attacks attack) {
  currentAttack = attack;
  if (control) return;
  FindDisplayers();
  if (state == InGameStates::Stand) ShowPreAttack(true);
  if (!preAttackSprite_) return;
  if (illuminati) preAttackSprite_->sprite = illuminatiSpr;
  else if (auto* pic = PictureOf(attack)) preAttackSprite_->sprite = *pic;
}

void CharacterInGameController::ChangeCurrentAttack(int attack) {
  // -1 asks for a random hand. A drawn 4 falls outside 1 to 3 and becomes 0 in the next step, so 0
  // comes up more often than 1, 2 or 3.
  if (attack == -1) attack = Random::Range(0, 5);
  if (attack < 1 || attack > 3) attack = 0;
  ChangeCurrentAttack(static_cast<Attacks>(attack));
}

void CharacterInGameController::ShowPreAttack(bool show) {
  if (control) return;
  FindDisplayers();
  FindFillBar();
  if (preAttack_) preAttack_->SetActive(show);
  // Hiding the preview also cuts a running fill short, which lets a sequence waiting in
  // FillChangeAttack go on.
  if (!show && fillBar_) fillBar_->StopFilling();
}

void CharacterInGameController::Illuminati() {
  illuminati = true;
  if (preAttackSprite_) preAttackSprite_->sprite = illuminatiSpr;
}

// A tap uncovers the hidden hand, only while standing. The first active single-mode match
// controller found may refuse through DestroyIlluminati, and then the cover stays; with no such
// controller in the world the cover simply comes off.
void CharacterInGameController::OnPointerClick() {
  if (!illuminati || state != InGameStates::Stand) return;
  for (auto& o : World::Get().objects()) {
    if (o->IsDestroyed() || !o->activeInHierarchy()) continue;
    auto* matchController = staging::FindInterface<StagingMatchController>(o.get());
    if (matchController && matchController->GetMatchKind() == MatchKind::SingleMode) {
      if (!matchController->DestroyIlluminati()) return;
      break;
    }
  }
  illuminati = false;
  if (auto* pic = PictureOf(currentAttack); pic && preAttackSprite_) preAttackSprite_->sprite = *pic;
}

// Ends when the bar is full or its filling is stopped, and at once for a fighter without a bar.
Sequence CharacterInGameController::FillChangeAttack(float time) {
  FindFillBar();
  if (auto* bar = fillBar_.get()) co_await bar->Fill(time);
}

// Makes a copy of the hand displayer that fades in while it glides diagonally upwards past the
// fighter. After timeToMoveWait it either fades out on its way or, with attackHasGravity, drops as
// a physics body. The copy removes itself in both cases.
Sequence CharacterInGameController::CloneAttackDisplayer() {
  GameObject* model = attack_.get();
  if (!model) co_return;
  GameObject* copy = Instantiate(model, model->transform.parent());
  copy->name = "AttackCopy";
  copy->transform.localRotation = 0;
  copy->transform.localScale = {0.8f, 0.8f, 1};
  copy->SetActive(true);
  Ref<GameObject> self(copy);
  Ref<SpriteRenderer> sr(copy->GetComponent<SpriteRenderer>());
  float f = transform()->localScale.x < 0 ? -1.f : 1.f;
  Vec3 p = copy->transform.position();
  // The path runs through the displayer's position towards the fighter's front. At (2, 1) with
  // distance 0.5, a fighter facing right sends it from (1.5, 0.5) to (2.5, 1.5), one facing left
  // from (2.5, 0.5) to (1.5, 1.5).
  Vec2 from{p.x - f * distance, p.y - distance}, to{p.x + f * distance, p.y + distance};
  copy->transform.SetPosition({from.x, from.y, p.z});
  if (sr) sr->color = Color::White().WithAlpha(0);

  // The copy's own id goes into the tween keys, so two copies in the air at once don't share a
  // key.
  const uint64_t id = copy->GetInstanceID();
  Tween::Colour(copy, Tween::Key("FadeIn{0}", id), Color::White().WithAlpha(0), Color::White(), timeToFade,
                Ease::InOutQuad, [sr](Color c) { if (auto* s = sr.get()) s->color = c; });
  auto move = Tween::Vector2(copy, Tween::Key("Move{0}", id), from, to, timeToMove, Ease::InOutQuad, [self, p](Vec2 v) {
    if (auto* o = self.get()) o->transform.SetPosition({v.x, v.y, p.z});
  });
  // The end of the move removes the copy. The gravity branch stops this move and therefore hands
  // the removal to its own fade-out.
  move.OnComplete([self] { if (auto* o = self.get()) Destroy(o); });

  co_await Wait(timeToMoveWait);
  // The copy can be gone after the wait, for instance when timeToMove is shorter than
  // timeToMoveWait.
  if (!self) co_return;
  if (attackHasGravity) {
    // Good for one throw: the flag must be set again before another hand can fall.
    attackHasGravity = false;
    // The move has to stop first, or it would keep writing the position against the falling body.
    move.Stop(false);
    // Let go of the fighter so the copy falls on its own.
    self->transform.SetParent(nullptr, true);
    auto* body = self->AddComponent<Rigidbody2D>();
    auto* shape = self->AddComponent<BoxCollider2D>();
    shape->size = {0.5f, 0.5f};
    shape->isTrigger = true;
    shape->maskBits = 0;  // falls through everything
    body->AddTorque(attackTorque);
    Tween::Colour(self.get(), Tween::Key("FadeOut{0}", id), Color::White(), Color::White().WithAlpha(0), timeToMove,
                  Ease::InOutQuad, [sr](Color c) { if (auto* s = sr.get()) s->color = c; })
        .OnComplete([self] { if (auto* o = self.get()) Destroy(o); });
  } else {
    Tween::Colour(self.get(), Tween::Key("FadeOut{0}", id), Color::White(), Color::White().WithAlpha(0), timeToFade,
                  Ease::InOutQuad, [sr](Color c) { if (auto* s = sr.get()) s->color = c; });
  }
}

void CharacterInGameController::ShowAttackDisplayer() {
  if (!onShow) StartSequence(CloneAttackDisplayer());
}

void CharacterInGameController::FindHands() {
  auto find = [this](Ref<SpriteRenderer>& part, const char* name) {
    if (part) return;
    if (auto* t = transform()->Find(std::string("Torso/ArmFront/") + name))
      part = Ref<SpriteRenderer>(t->gameObject()->GetComponent<SpriteRenderer>());
  };
  find(guuSpriteRenderer, "HandRock");
  find(paaSpriteRenderer, "HandPaper");
  find(chokiSpriteRenderer, "HandScissors");
}

// Shows one of the three hands through its alpha. Paper and scissors have their own, and any other
// attack, the magic wand included, shows the rock hand. A vanished fighter gets none, and one on
// show has its hands hidden instead.
void CharacterInGameController::ShowHandAttack() {
  if (onShow) return HideHandAttack();
  FindHands();
  SpriteRenderer* parts[3] = {guuSpriteRenderer.get(), paaSpriteRenderer.get(), chokiSpriteRenderer.get()};
  int shown = currentAttack == Attacks::Paper ? 1 : currentAttack == Attacks::Scissors ? 2 : 0;
  for (int i = 0; i < 3; ++i)
    if (parts[i]) parts[i]->color = Color::White().WithAlpha(!isDisappeared && i == shown ? 1.f : 0.f);
}

void CharacterInGameController::HideHandAttack() {
  FindHands();
  for (auto* sr : {guuSpriteRenderer.get(), paaSpriteRenderer.get(), chokiSpriteRenderer.get()})
    if (sr) sr->color = Color::White().WithAlpha(0);
}

// Plays the sound of the present state, once per state: a looping animation that passes its key
// frame again stays silent until Update sees a new state.
void CharacterInGameController::PlaySFX() {
  if (playedStateSFX) return;
  playedStateSFX = true;
  auto* config = GetComponent<CharacterConfiguration>();
  auto* src = audio_.get();
  auto play = [src](const Clip& c) { if (src && c) src->PlayOneShot(c); };
  switch (state) {
    case InGameStates::Lose: {
      Clip c = config ? config->SFXLose() : nullptr;
      // This character's losing sound goes through the shared player, not through the fighter's
      // own source.
      if (config && config->GetIdentifier() == Characters::OLDMAN) {
        if (SharedEffectsPlayer::instance && c) SharedEffectsPlayer::instance->PlayOneShot(c);
      } else {
        play(c);
      }
      break;
    }
    case InGameStates::Win: play(config ? config->SFXWin() : nullptr); break;
    case InGameStates::Attack:
      if (superZandokaActive) {
        play(sfxSuperShoutThree);
        // The third shout uses up the super attack, so the next attack sounds and throws its hand
        // as usual.
        superZandokaActive = false;
      } else if (config) {
        switch (currentAttack) {
          case Attacks::Rock: play(config->SFXRock()); break;
          case Attacks::Paper: play(config->SFXPaper()); break;
          case Attacks::Scissors: play(config->SFXScissors()); break;
          case Attacks::MagicWand:
            play(config->SFXRock());
            play(config->SFXPaper());
            play(config->SFXScissors());
            break;
          case Attacks::Zandoka: break;
        }
      }
      // A vanished fighter's voice fades only after its attack sound has started, so the beginning
      // is still heard.
      if (isDisappeared) GoneAudioSource();
      break;
    default: break;
  }
}

void CharacterInGameController::GoneAudioSource() {
  auto* src = audio_.get();
  if (!src) return;
  float v = src->volume;
  Ref<AudioSource> target(src);
  Tween::Float(src, Tween::Key("ReduceVolume{0}", src->GetInstanceID()), 0.f, 1.f, 0.2f, Ease::Linear, [target, v](float t) {
    if (auto* s = target.get()) s->volume = v - v * t;
  });
}

void CharacterInGameController::RestoreVoice() {
  auto* src = audio_.get();
  if (!src) return;
  // A fade still running would take the voice away again.
  Tween::Stop(Tween::Key("ReduceVolume{0}", src->GetInstanceID()));
  // The volume comes from the stored setting, not from the value before the fade; without an
  // AudioSourceSFX it stays where the fade left it.
  if (auto* keeper = GetComponent<AudioSourceSFX>()) keeper->UpdateVolume();
}

// Only the body turns transparent. The object stays active, so its states, animation events and
// sequences keep running, and they check the flag where it matters.
void CharacterInGameController::Disappear() {
  isDisappeared = true;
  if (auto* b = body_.get()) b->color = Color::White().WithAlpha(0);
}

void CharacterInGameController::Reappear() {
  isDisappeared = false;
  if (auto* b = body_.get()) b->color = Color::White();
  // Vanishing faded the voice out; a fighter that is back speaks again.
  RestoreVoice();
}

void CharacterInGameController::OnCollisionEnter2D(const Collision2D& collision) { CreateDust(collision.velocity.y); }

// Speed and sorting are set on the new dust before Play starts it; without a template nothing
// appears.
void CharacterInGameController::CreateDust(float velocity) {
  if (!dust) return;
  GameObject* fx = Instantiate(dust.get(), transform()->position());
  fx->transform.localRotation = 0;
  fx->SetActive(true);
  if (auto* d = fx->GetComponent<DustParticle>()) {
    d->SetSpeed(velocity);
    d->SetSorting(sortingOrder);
    d->Play();
  }
}

void CharacterInGameController::CreateDustHit(int xScaleMultipler) {
  if (!dustHit) return;
  GameObject* fx = Instantiate(dustHit.get(), transform()->position());
  fx->transform.localRotation = 0;
  fx->SetActive(true);
  if (auto* d = fx->GetComponent<DustParticle>()) {
    d->SetXScaleMultiplier(xScaleMultipler);
    d->SetSorting(sortingOrder);
    d->Play();
  }
}

// Both charging effects come through here and share one offset and one colour.
void CharacterInGameController::PlayEffect(const Ref<GameObject>& templ) {
  if (!templ) return;
  GameObject* fx = Instantiate(templ.get(), transform()->position());
  fx->SetActive(true);
  if (auto* g = fx->GetComponent<GeneralParticle>()) {
    g->SetLocalPosition(transform(), superZandokaFXPosition);
    g->SetColor(superZandokaColor);
    fx->transform.localScale = {1, 1, 1};
    g->Play();
  }
}

void CharacterInGameController::PlaySuperZandokaChargeAttack(float timeToPrepare) {
  StartSequence(SuperZandokaCharge(timeToPrepare));
}

// Raises the super flag before the attack state arrives, then spreads two shouts over the
// preparation: with 2 seconds the first sounds at 0, the second at 1, and the sequence ends at 2.
// The third belongs to the attack and is played by PlaySFX.
Sequence CharacterInGameController::SuperZandokaCharge(float timeToPrepare) {
  PlayEffect(fxCharge);
  PlayEffect(fxAccumulation);
  superZandokaActive = true;
  if (audio_ && sfxSuperShoutOne) audio_->PlayOneShot(sfxSuperShoutOne);
  co_await Wait(timeToPrepare * 0.5f);
  if (audio_ && sfxSuperShoutTwo) audio_->PlayOneShot(sfxSuperShoutTwo);
  co_await Wait(timeToPrepare * 0.5f);
}

// Hangs a notice with the power's picture and translated text on the fighter, lets it rise while
// it fades in, and fades it out after superAttackTimeToMoveWait. Without a template it ends at
// once.
Sequence CharacterInGameController::ShowGetSuperPower(SuperPowers superPower) {
  if (!superAttackTemplate) co_return;
  GameObject* notice = Instantiate(superAttackTemplate.get(), transform());
  notice->transform.localRotation = 0;
  notice->transform.localPosition = superAttackPosition;
  // Under a fighter that faces left the notice would read backwards: keep it upright.
  if (transform()->localScale.x < 0) notice->transform.localScale.x = -std::abs(notice->transform.localScale.x);
  notice->SetActive(true);
  if (auto* sr = notice->GetComponent<SpriteRenderer>())
    sr->sprite = superPower == SuperPowers::TimeMaster ? timeMaster : superPower == SuperPowers::MagicWand ? magicWand : zandoka;
  if (auto* t = notice->transform.Find("Text"))
    if (auto* text = t->gameObject()->GetComponentInChildren<Text>(true))
      text->text = staging::Translate("InGame", superPower == SuperPowers::TimeMaster  ? "TimeMasterEarned"
                                                : superPower == SuperPowers::MagicWand ? "MagicWandEarned"
                                                                                       : "ZandokaEarned");
  Ref<GameObject> self(notice);
  Vec3 p = notice->transform.position();
  // The rise is uneven around the resting place: with superAttackDistance 1 and a start factor of
  // 0.5 it goes from 1 below to 0.25 above.
  Vec2 from{p.x, p.y - superAttackDistance}, to{p.x, p.y + superAttackDistance * superAttackDistanceYFactorStart * 0.5f};
  notice->transform.SetPosition({from.x, from.y, p.z});
  TintTree(notice, Color::White().WithAlpha(0));
  const uint64_t id = notice->GetInstanceID();
  Tween::Colour(notice, Tween::Key("FadeIn{0}", id), Color::White().WithAlpha(0), colorBase, superAttackTimeToFadeIn,
                Ease::InOutQuad, [self](Color c) { if (auto* o = self.get()) TintTree(o, c); });
  Tween::Vector2(notice, Tween::Key("Move{0}", id), from, to, superAttackTimeToMove, Ease::InOutQuad, [self, p](Vec2 v) {
    if (auto* o = self.get()) o->transform.SetPosition({v.x, v.y, p.z});
  }).OnComplete([self] { if (auto* o = self.get()) Destroy(o); });
  co_await Wait(superAttackTimeToMoveWait);
  if (!self) co_return;
  // This fade doesn't remove the notice, the end of the move does, so superAttackTimeToMove must
  // cover the wait and the fade-out for the fade to be seen in full.
  Tween::Colour(self.get(), Tween::Key("FadeOut{0}", id), colorBase, Color::White().WithAlpha(0), superAttackTimeToFadeOut,
                Ease::InOutQuad, [self](Color c) { if (auto* o = self.get()) TintTree(o, c); });
}

// Runs for a cloned fighter. Templates and hands are redirected through `map`, while cached
// lookups are dropped so that the copy finds its own children and components and doesn't drive the
// original's.
void CharacterInGameController::RemapReferences(const std::function<GameObject*(GameObject*)>& map) {
  superAttackTemplate = RemapObject(superAttackTemplate, map);
  dust = RemapObject(dust, map);
  dustHit = RemapObject(dustHit, map);
  fxCharge = RemapObject(fxCharge, map);
  fxAccumulation = RemapObject(fxAccumulation, map);
  guuSpriteRenderer = RemapRef(guuSpriteRenderer, map);
  paaSpriteRenderer = RemapRef(paaSpriteRenderer, map);
  chokiSpriteRenderer = RemapRef(chokiSpriteRenderer, map);
  // Run-time lookups are made again on the copy.
  animator_.reset();
  audio_.reset();
  body_.reset();
  attack_.reset();
  preAttack_.reset();
  attackSprite_.reset();
  preAttackSprite_.reset();
  fillBar_.reset();
  // These ids belong to the original's subscriptions; if kept, the copy would use them in its own
  // OnDestroy.
  eventIds_.clear();
}
