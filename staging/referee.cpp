#include "staging/referee.h"

#include <cstdlib>

#include "engine/render/canvas.h"
#include "engine/render/remap.h"
#include "engine/tween.h"
#include "staging/particle_effects.h"
#include "staging/shake.h"
#include "staging/staging_hooks.h"

using namespace engine;

void Referee::Awake() {
  animator_ = Ref<Animator>(GetComponent<Animator>());
  audio_ = Ref<AudioSource>(GetComponent<AudioSource>());
  body_ = Ref<SpriteRenderer>(GetComponent<SpriteRenderer>());
  // One above the body, so landing dust given this order is drawn over him; with no body it is 1.
  sortingOrder = (body_ ? body_->sortingOrder : 0) + 1;
  if (auto* b = backup.get()) {
    backupAnimator_ = Ref<Animator>(b->GetComponent<Animator>());
    backupSprite_ = Ref<SpriteRenderer>(b->GetComponent<SpriteRenderer>());
    // The backup mimes; only the referee himself is heard.
    if (auto* ba = backupAnimator_.get()) ba->events.On("PlaySFX", [](const AnimationEventArgs&) {});
  }
  // The handler captures this, so its id is kept for OnDestroy() to remove it before the animator
  // could call into a dead referee.
  if (auto* a = animator_.get()) eventIds_.push_back(a->events.On("PlaySFX", [this](const AnimationEventArgs&) { PlaySFX(); }));
}

void Referee::OnDestroy() {
  if (auto* a = animator_.get())
    for (int id : eventIds_) a->events.Off(id);
  eventIds_.clear();
}

void Referee::Update() {
  if (state == lastState) return;
  // The count is over once the referee leaves his stand: the hands are called.
  if (lastState == InGameStates::Stand) HideCountdown();
  if (auto* a = animator_.get()) a->SetInteger("State", static_cast<int>(state));
  if (backupActive)
    if (auto* b = backupAnimator_.get()) b->SetInteger("State", static_cast<int>(state));
  playedStateSFX = false;
  lastState = state;
}

void Referee::PlaySFX() {
  if (playedStateSFX) return;
  // Set before the clip is chosen, so a state without a clip also uses up its one turn; outside
  // Stand, repeated events stay silent until Update() sees another state.
  playedStateSFX = true;
  if (!audio_) audio_ = Ref<AudioSource>(GetComponent<AudioSource>());
  auto* src = audio_.get();
  auto play = [src](const Clip& c) { if (src && c) src->PlayOneShot(c); };
  switch (state) {
    case InGameStates::Win:
    case InGameStates::Lose:
    case InGameStates::Draw: play(resultSFX); break;
    case InGameStates::Attack: play(jankenSFX); break;
    case InGameStates::Stand:
      play(timeStep);
      playedStateSFX = false;  // every countdown second ticks
      break;
    default: break;
  }
}

void Referee::Step(int step) { StartSequence(ShowStep(step)); }

// One number of the countdown, the beat of the turn: every second the number lands at the same
// place above the fighters with a pulse and a tick, and the last seconds grow in size and heat
// (white, then yellow, then the red of the last second). A number gives way to the next one, and
// all go the moment the referee leaves his stand (the player picked, or the time ran out).
Sequence Referee::ShowStep(int step) {
  GameObject* model = dialogBubble.get();
  if (!model) co_return;
  HideCountdown();
  GameObject* bubble = Instantiate(model, model->transform.parent());
  bubble->name = "Bubble" + std::to_string(step);
  bubble->transform.localRotation = 0;
  bubble->transform.localScale = {1, 1, 1};
  bubble->SetActive(true);
  Ref<GameObject> self(bubble);
  countdown_.push_back(self);
  Ref<SpriteRenderer> sr(bubble->GetComponent<SpriteRenderer>());
  Ref<Text> text;
  if (auto* t = bubble->transform.Find("Text")) {
    text = Ref<Text>(t->gameObject()->GetComponentInChildren<Text>(true));
    if (auto* c = t->gameObject()->GetComponentInChildren<Canvas>(true); c && sr) c->sortingOrder = sr->sortingOrder + stepsBase - step;
  }
  if (auto* s = sr.get()) s->sortingOrder += stepsBase - step;
  if (auto* t = text.get()) t->text = std::to_string(step);

  // A small rock from side to side in turn (tilted one way, the other, upright), on the spot.
  switch (nextDialogDirection) {
    case 1:
      bubble->transform.localRotation = -rotationBase;
      nextDialogDirection = -1;
      break;
    case -1:
      bubble->transform.localRotation = rotationBase;
      nextDialogDirection = 0;
      break;
    default:
      nextDialogDirection = 1;
      break;
  }
  // The digit stays upright (a tilted 1 reads as a 7).
  if (auto* t = bubble->transform.Find("Text")) t->localRotation = -bubble->transform.localRotation;

  // Tension: 0 until the last two seconds, 1 at the last.
  const float tension = step >= 3 ? 0.f : step == 2 ? 0.5f : 1.f;
  const Color start = step < 2 ? colorLastBase : step == 2 ? colorNext.WithAlpha(0) : Color::White().WithAlpha(0);
  const Color end = step < 2 ? colorLast : step == 2 ? colorNext : colorBase;
  const float rest = 1.f + (lastScale - 1.f) * tension;
  if (auto* s = sr.get()) s->color = start;
  const Color digit = step < 2 ? numberColorLast : numberColor;
  if (auto* t = text.get()) {
    t->color = digit.WithAlpha(0);
    // Outlined only where it stands on the red of the last second.
    if (step >= 2) t->outlineWidth = 0;
  }

  const uint64_t id = bubble->GetInstanceID();
  const uint64_t textId = text ? text->GetInstanceID() : 0;
  Tween::Colour(bubble, Tween::Key("FadeIn{0}", id), start, end, timeToFadeIn, Ease::InOutQuad,
                [sr](Color c) { if (auto* s = sr.get()) s->color = c; });
  if (text)
    Tween::Colour(text.get(), Tween::Key("FadeIn{0}", textId), digit.WithAlpha(0), digit, timeToFadeIn,
                  Ease::InOutQuad, [text](Color c) { if (auto* t = text.get()) t->color = c; });
  // The pulse: it lands large and settles, harder as the time runs out.
  const float pop = rest * (pulseScale + 0.15f * tension);
  bubble->transform.localScale = {pop, pop, 1};
  Tween::Float(bubble, Tween::Key("Pop{0}", id), pop, rest, pulseTime, Ease::OutQuad, [self](float k) {
    if (auto* o = self.get()) o->transform.localScale = {k, k, 1};
  });
  if (step == 1) {
    // The last second is felt: the tick sounds a second time, higher.
    if (!audio_) audio_ = Ref<AudioSource>(GetComponent<AudioSource>());
    if (auto* src = audio_.get(); src && timeStep) src->PlayOneShot(timeStep, 1.2f);
  }

  co_await Wait(timeToMoveWait);
  if (!self) co_return;
  Tween::Colour(self.get(), Tween::Key("FadeOut{0}", id), end, start, timeToFadeOut, Ease::InOutQuad,
                [sr](Color c) { if (auto* s = sr.get()) s->color = c; })
      .OnComplete([self] { if (auto* o = self.get()) Destroy(o); });
  if (text)
    Tween::Colour(text.get(), Tween::Key("FadeIn{0}", textId), digit, digit.WithAlpha(0), timeToFadeOut,
                  Ease::InOutQuad, [text](Color c) { if (auto* t = text.get()) t->color = c; });
}

int Referee::CountdownStep() const {
  for (auto it = countdown_.rbegin(); it != countdown_.rend(); ++it)
    if (auto* o = it->get(); o && !o->IsDestroyed()) return std::atoi(o->name.c_str() + 6);  // "Bubble" + step
  return 0;
}

void Referee::HideCountdown() {
  for (auto& b : countdown_)
    if (auto* o = b.get()) Destroy(o);
  countdown_.clear();
}

Sequence Referee::Announcement(std::string text) {
  if (auto* banner = announcement.get()) banner->SetActive(true);
  if (auto* t = announcementText.get()) t->text = staging::Translate("InGame", text);
  if (auto* shake = Shake::Find(); shake && announcement) shake->ShakeThis(announcement.get(), timeAnnouncement, shakeAnnouncement);
  staging::VibrateIfAllowed();
  // Plays the current state's sound, and nothing if that state has already had its turn.
  PlaySFX();
  co_await Wait(timeAnnouncement);
  HideAnnouncement();
}

void Referee::HideAnnouncement() {
  if (auto* banner = announcement.get()) banner->SetActive(false);
}

void Referee::OnCollisionEnter2D(const Collision2D& collision) {
  if (!dust) return;
  GameObject* fx = Instantiate(dust.get(), transform()->position());
  fx->transform.localRotation = 0;
  fx->SetActive(true);
  if (auto* d = fx->GetComponent<DustParticle>()) {
    d->SetSpeed(collision.velocity.y);
    d->SetSorting(sortingOrder);
    d->Play();
  }
}

void Referee::PlayDisappear(float xScale) {
  if (dustHit) {
    GameObject* fx = Instantiate(dustHit.get(), transform()->position());
    fx->transform.localRotation = 0;
    Vec3 s = transform()->localScale;
    fx->transform.localScale = {dustHitScale * xScale, dustHitScale * s.y, s.z};
    fx->SetActive(true);
    if (auto* d = fx->GetComponent<DustParticle>()) d->Play();
  }
  Disappear();
}

void Referee::Disappear() {
  isDisappeared = true;
  gameObject()->SetActive(false);
  // An announcement still waiting could otherwise leave its banner up after he is gone.
  HideAnnouncement();
}

void Referee::Reappear() {
  isDisappeared = false;
  gameObject()->SetActive(true);
}

void Referee::ToggleBackup(bool active) {
  backupActive = active;
  if (!backupSprite_ && backup) backupSprite_ = Ref<SpriteRenderer>(backup->GetComponent<SpriteRenderer>());
  if (!backupAnimator_ && backup) backupAnimator_ = Ref<Animator>(backup->GetComponent<Animator>());
  if (auto* s = backupSprite_.get()) s->color = active ? Color::White() : Color::White().WithAlpha(0);
  // Update() writes only on a change and skips an inactive backup, so a newly shown one is given
  // the current state here; otherwise it would hold its old pose until the next change.
  if (active) {
    if (auto* a = animator_.get()) a->SetInteger("State", static_cast<int>(state));
    if (auto* b = backupAnimator_.get()) b->SetInteger("State", static_cast<int>(state));
  }
}

void Referee::ResetPosition() {
  // The first call records the home position, so it has to come before anything moves him; later
  // calls return him there.
  if (!initialPositionReady) {
    initialPosition = transform()->localPosition;
    initialPositionReady = true;
  }
  transform()->localPosition = initialPosition;
  transform()->localRotation = 0;
}

void Referee::RemapReferences(const std::function<GameObject*(GameObject*)>& map) {
  dialogBubble = RemapObject(dialogBubble, map);
  announcement = RemapObject(announcement, map);
  dust = RemapObject(dust, map);
  dustHit = RemapObject(dustHit, map);
  backup = RemapObject(backup, map);
  if (announcementText) {
    GameObject* to = map(announcementText->gameObject());
    if (to) announcementText = Ref<Text>(to->GetComponent<Text>());
  }
  // Cached components are dropped, not mapped: they could still belong to the object this one was
  // cloned from. The event ids go too, as OnDestroy() would otherwise use them on another
  // animator.
  animator_.reset();
  backupAnimator_.reset();
  audio_.reset();
  body_.reset();
  backupSprite_.reset();
  eventIds_.clear();
}
