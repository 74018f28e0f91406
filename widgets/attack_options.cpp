/*
 * Keeps the attack buttons and the super-power buttons in step with the match. Start places both
 * containers from a saved preference, and UpdateUI redraws the power buttons from the flags here
 * and the stocks held by the JankenSession. A power is first paid for through the session. Only
 * then is activeSuperPowers cleared, which disables all three buttons until Reset. TimeMaster goes
 * on to run a sequence that drives the global time scale and audio pitch through Speed, so each
 * way out of it has to bring both back to 1.
 */
#include "widgets/attack_options.h"

#include <utility>

#include "engine/audio/audio_source.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/render/button.h"
#include "engine/render/rect_transform.h"
#include "engine/render/text.h"
#include "engine/time.h"
#include "rules/janken_session.h"
#include "widgets/screen_deps.h"

using engine::Ease;

void AttackOptions::Start() {
  // A second pass would negate the x offsets again and undo the mirroring, so only the first call
  // does the work.
  if (started_) return;
  started_ = true;
  int a = engine::Prefs::GetInt(CONTROLPOSITIONKEY, CONTROLPOSITIONKEYDEFAULT) == 1 ? 1 : 0;
  // Only x changes sign, so with the preference at 1 an offset of (30, 5) becomes (-30, 5). The
  // offset is read before the pivot and anchors change and written back after them.
  auto place = [a](engine::RectTransform* r, float anchorX) {
    if (!r) return;
    engine::Vec2 p = r->anchoredPosition();
    if (a == 1) p.x = -p.x;
    r->pivot = {static_cast<float>(a), 0.5f};
    r->anchorMin = r->anchorMax = {anchorX, 0.5f};
    r->SetAnchoredPosition(p);
  };
  place(attacksContainer.get(), static_cast<float>(a));
  // The super powers take the opposite edge: with a = 1 the hands anchor at 1 and these at 0.
  place(superAttacksContainer.get(), static_cast<float>(1 - a));
  Session();
  if (!audioSource) audioSource = GetComponent<engine::AudioSource>();
  UpdateUI();
}

void AttackOptions::OnDestroy() {
  // The time scale is global and would outlive this component, so a slow-down cut short here must
  // be undone.
  if (isTimeMasterExecuting) Speed(1.f);
}

JankenSession* AttackOptions::Session() {
  // Looked up again on each call while the reference is empty, so a session that appears after
  // Start is still found. Callers must handle null.
  if (!jankenSession) jankenSession = engine::FindObjectOfType<JankenSession>();
  return jankenSession.get();
}

void AttackOptions::UpdateUI() {
  engine::Button* buttons[3] = {timeMaster.get(), magicWand.get(), zandoka.get()};
  // Returns before labels and colours are touched, so they stay stale until the powers are offered
  // and UpdateUI runs again.
  if (!canUseSuperPowers) {
    for (auto* b : buttons)
      if (b) b->gameObject()->SetActive(false);
    return;
  }
  bool enables[3] = {timeMasterEnable, magicWandEnable, zandokaEnable};
  auto* s = Session();
  int stocks[3] = {s ? s->GetTimeMaster() : 0, s ? s->GetMagicWand() : 0, s ? s->GetZandoka() : 0};
  engine::Text* labels[3] = {timeMasterLabel.get(), magicWandLabel.get(), zandokaLabel.get()};
  for (int i = 0; i < 3; ++i) {
    if (buttons[i]) buttons[i]->gameObject()->SetActive(enables[i]);
    // Two charges with activeSuperPowers false still show "x2", but in the unavailable colour and
    // on a button that can't be pressed. Without a session every stock counts as 0.
    bool usable = activeSuperPowers && stocks[i] > 0;
    if (labels[i]) {
      labels[i]->text = "x" + std::to_string(stocks[i]);
      labels[i]->color = usable ? availableColor : unavailableColor;
    }
    if (buttons[i]) buttons[i]->interactable = usable;
  }
}

void AttackOptions::ToggleNormalAttacks(bool show) {
  if (attacksContainer) attacksContainer->gameObject()->SetActive(show);
}

void AttackOptions::Shuffle() {
  int n = static_cast<int>(positions.size());
  for (int i = 0; i < n; ++i) std::swap(positions[i], positions[engine::Random::Range(0, n)]);
  if (!attacksContainer) return;
  int k = 0;
  for (auto* child : attacksContainer->transform()->children()) {
    // Stops at the shorter of the two lists: children beyond the last position keep their place.
    if (k >= n) break;
    child->localPosition = {child->localPosition.x, positions[k], 0};
    ++k;
  }
}

void AttackOptions::Reset() {
  activeSuperPowers = true;
  UpdateUI();
}

void AttackOptions::PlayFail() {
  if (audioSource && spendSuperPowerFail) audioSource->PlayOneShot(spendSuperPowerFail);
}

// Only spends the charge and reports whether that worked; the effect is left to the caller, which
// must act on true.
bool AttackOptions::MagicWand() {
  if (isSuperAttackExecuting) return false;
  auto* s = Session();
  if (s && s->SpendMagicWand()) {
    activeSuperPowers = false;
    UpdateUI();
    return true;
  }
  PlayFail();
  return false;
}

void AttackOptions::Zandoka() {
  if (isSuperAttackExecuting) return;
  // Asked before spending, so a tap at the wrong moment costs no charge and plays no fail sound.
  if (canTakePicks && !canTakePicks()) return;
  auto* s = Session();
  if (!s || !s->SpendZandoka()) {
    PlayFail();
    return;
  }
  if (MasterSFXPlayer::_player) MasterSFXPlayer::_player->SelectAttack();
  activeSuperPowers = false;
  UpdateUI();
  if (performZandoka) performZandoka();
}

void AttackOptions::TimeMaster() {
  if (isSuperAttackExecuting) return;
  if (canTakePicks && !canTakePicks()) return;
  auto* s = Session();
  if (!s || !s->SpendTimeMaster()) {
    PlayFail();
    return;
  }
  if (MasterSFXPlayer::_player) MasterSFXPlayer::_player->SelectAttack();
  // Set before the sequence starts, so further power presses are ignored until the speed is back
  // to normal.
  isSuperAttackExecuting = isTimeMasterExecuting = true;
  activeSuperPowers = false;
  UpdateUI();
  StartSequence(SlowDown());
}

// One factor serves game time, music and the collected sound sources: 0.2 means a fifth of normal
// speed. Sources created after the list was filled are not reached.
void AttackOptions::Speed(float v) {
  engine::Time::timeScale = v;
  if (MasterAudioPlayer::_player) MasterAudioPlayer::_player->ChangePitchAudio(v);
  for (auto& s : sfxSources_)
    if (s) s->ChangePitch(v);
}

// The slow-down's animations run on real time: the game time they change would otherwise
// stretch them as the scale falls.
engine::Sequence AttackOptions::SlowDown() {
  sfxSources_.clear();
  for (auto* s : engine::FindObjectsOfType<AudioSourceSFX>()) sfxSources_.emplace_back(s);
  // The tween steps and waits can outlast the component, so they go through a reference that they
  // test first. The waits also end once it is gone.
  engine::Ref<AttackOptions> self(this);
  auto step = [self](float v) {
    if (self) self->Speed(v);
  };
  // Falls from 1 to 0.2 in 0.5 s, holds for a wait of 0.1, then climbs back to 1 in 0.2 s.
  desacelerationTween = engine::Tween::Float(this, engine::Tween::Key("Deceleration{0}", GetInstanceID()), 1.f, 0.2f, 0.5f,
                                             Ease::OutQuad, step);
  desacelerationTween.SetRealtime();
  // Waits are named first: GCC 12 destroys a capturing lambda written inside a co_await twice.
  auto slowed = engine::WaitWhile([self] { return self && self->desacelerationTween.IsRunning(); });
  co_await slowed;
  desacelerationTween = {};
  co_await engine::Wait(0.1f);
  acelerationTween = engine::Tween::Float(this, engine::Tween::Key("Aceleration{0}", GetInstanceID()), 0.2f, 1.f, 0.2f,
                                          Ease::InQuad, step);
  acelerationTween.SetRealtime();
  auto restored = engine::WaitWhile([self] { return self && self->acelerationTween.IsRunning(); });
  co_await restored;
  acelerationTween = {};
  // Cleared only after the climb, since OnDestroy relies on the flag to know that speed still
  // needs restoring.
  isSuperAttackExecuting = isTimeMasterExecuting = false;
}

void AttackOptions::StopTimeMaster() {
  if (!isTimeMasterExecuting) return;
  if (desacelerationTween.IsRunning()) {
    desacelerationTween.Stop();
    desacelerationTween = {};
  } else if (acelerationTween.IsRunning()) {
    acelerationTween.Stop();
    acelerationTween = {};
  }
  // SlowDown waits on the tween just stopped; left alive, it would wake and carry on with its own
  // hold and climb beside the one started below.
  StopAllSequences();
  sfxSources_.clear();
  for (auto* s : engine::FindObjectsOfType<AudioSourceSFX>()) sfxSources_.emplace_back(s);
  engine::Ref<AttackOptions> self(this);
  acelerationTween = engine::Tween::Float(this, engine::Tween::Key("Aceleration{0}", GetInstanceID()), 0.2f, 1.f, 0.2f,
                                          Ease::InQuad, [self](float v) { if (self) self->Speed(v); });
  // The flags stay set during this climb, so no power can start and OnDestroy still restores the
  // speed until it completes.
  acelerationTween.SetRealtime().OnComplete([self] {
    if (self) self->isSuperAttackExecuting = self->isTimeMasterExecuting = false;
  });
}
