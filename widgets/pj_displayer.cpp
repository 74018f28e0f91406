/*
 * Runs a wrapping carousel over the character pool. Start restores the saved index, Next and
 * Previous move it, and all three call UpdateDisplayer, which redraws the three places, the name
 * and the unlock hint from characterIndex. ShowIn remembers the template behind each place's
 * figure, so an unchanged entry is normally just retinted. An unlocked current entry also goes to
 * the session and, after the first draw, is saved.
 */
#include "widgets/pj_displayer.h"

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "engine/tween.h"
#include "rules/game_controller.h"
#include "rules/janken_session.h"
#include "rules/unlocked_characters.h"
#include "staging/figure_on_show.h"
#include "staging/roster/character_configuration.h"
#include "staging/roster/character_pool.h"
#include "widgets/screen_deps.h"

using engine::Color;
using engine::Ref;

namespace {
CharacterConfiguration* ConfigOf(engine::GameObject* go) { return go ? go->GetComponent<CharacterConfiguration>() : nullptr; }
// Which roster entry a place shows now, so a place is rebuilt only when its entry changes.
struct ShownEntry : engine::Component {
  engine::GameObject* shownTemplate = nullptr;
};
}  // namespace

// C++ % keeps the sign of a negative index, hence the added n: with 5 entries, -1 gives -1 + 5 =
// 4, and 5 gives 0. An empty pool yields 0, which is not a usable index.
int PJDisplayer::Wrap(int index) const {
  int n = characterPool ? characterPool->Length() : 0;
  if (n == 0) return 0;
  return ((index % n) + n) % n;
}

// A missing pool, or an entry without a CharacterConfiguration, counts as locked.
bool PJDisplayer::Unlocked(int index) const {
  auto* cfg = characterPool ? ConfigOf(characterPool->Get(index)) : nullptr;
  return cfg && UnlockedCharacters::IsUnlocked(cfg->identifier);
}

bool PJDisplayer::IsCurrentCharacterUnlocked() const { return Unlocked(characterIndex); }

void PJDisplayer::Start() {
  if (!characterPool) return;
  characterPool->AddSecretCharacter();
  audioSource = GetComponent<engine::AudioSource>();
  int saved = GameController::Load().characterIndex;
  // A saved index outside the pool's present length falls back to the first entry.
  characterIndex = saved >= 0 && saved < characterPool->Length() ? saved : 0;
  for (auto& entry : characterPool->GetAll())
    if (auto* cfg = ConfigOf(entry.get()); cfg && cfg->IsUnlocked()) cfg->Unlocked();
  UpdateDisplayer();
  // Cleared only after the first draw, so opening the screen neither plays the win sound nor saves
  // the index it has just loaded.
  firstUpdate = false;
  UpdateCurrentFont();
}

void PJDisplayer::ShowIn(engine::GameObject* place, int index, Color tint, Ref<engine::Animator>& animator,
                         Ref<engine::SpriteRenderer>& renderer) {
  if (!place || !characterPool) return;
  auto* entry = characterPool->Get(index);
  auto* shown = place->GetComponent<ShownEntry>();
  if (!shown) shown = place->AddComponent<ShownEntry>();
  // An empty renderer forces a rebuild even when the template is unchanged.
  if (shown->shownTemplate != entry || !renderer) {
    for (auto* child : place->transform.children()) engine::Destroy(child->gameObject());
    // Recorded even for a null entry, which leaves the place empty with both references cleared.
    shown->shownTemplate = entry;
    renderer = nullptr;
    animator = nullptr;
    if (entry) {
      auto* figure = engine::Instantiate(entry, &place->transform);
      figure->transform.localPosition = {0, 0, 0};
      staging::ShowAsFigure(figure);
      figure->SetActive(true);
      renderer = figure->GetComponent<engine::SpriteRenderer>();
      animator = figure->GetComponent<engine::Animator>();
      if (auto* cfg = ConfigOf(figure); cfg && animator && cfg->inGame) animator->SetController(cfg->inGame);
      if (animator) animator->SetInteger("State", 0);
    }
  }
  // Outside the rebuild branch, so a change between locked and unlocked recolours an existing
  // figure.
  if (renderer) renderer->color = tint;
}

void PJDisplayer::UpdateDisplayer() {
  if (!characterPool || characterPool->Length() == 0) return;
  // Small pools repeat entries: with two, index 0 has entry 1 on both sides.
  int prev = Wrap(characterIndex - 1), next = Wrap(characterIndex + 1);
  ShowIn(left.get(), prev, Unlocked(prev) ? unlockedSideColor : lockedSideColor, leftAnimator, leftRendered);
  auto* entry = characterPool->Get(characterIndex);
  auto* cfg = ConfigOf(entry);
  bool unlocked = Unlocked(characterIndex);
  ShowIn(center.get(), characterIndex, unlocked ? unlockedColor : lockedColor, centerAnimator, centerRendered);
  if (unlocked) {
    if (characterName && cfg) ToggleNamePlease(true, &cfg->name);
    if (unlockedLabel) ToggleHowToUnlockPlease(false);
  } else {
    if (characterName) ToggleNamePlease(false);
    if (unlockedLabel && showHowToUnlock && cfg) ToggleHowToUnlockPlease(true, &cfg->identifier);
  }
  // Browsing past a locked fighter leaves the last saved choice untouched.
  if (!firstUpdate && unlocked) {
    if (audioSource && cfg)
      if (auto clip = cfg->SFXWin()) audioSource->PlayOneShot(clip);
    GameController::SaveCharacterIndex(characterIndex);
  }
  // Unlike the save, this also happens on the first draw, and it passes the pool's template, not
  // the displayed figure.
  if (unlocked)
    if (auto* session = engine::FindObjectOfType<JankenSession>()) session->SetPlayer(entry);
  ShowIn(right.get(), next, Unlocked(next) ? unlockedSideColor : lockedSideColor, rightAnimator, rightRendered);
}

void PJDisplayer::Next() {
  characterIndex = Wrap(characterIndex + 1);
  UpdateDisplayer();
}

void PJDisplayer::Previous() {
  characterIndex = Wrap(characterIndex - 1);
  UpdateDisplayer();
}

namespace {
// The text is activated before fading in but deactivated only on completion, so a fade-out stays
// visible. Callbacks hold a Ref and test it, because the text may be gone by then.
void Fade(engine::Object* keyOwner, engine::Text* text, bool show, float time) {
  Ref<engine::Text> t(text);
  if (show) text->gameObject()->SetActive(true);
  engine::Tween::Colour(text, engine::Tween::Key("FadeIn{0}", keyOwner->GetInstanceID()),
                        show ? JankenColors::clearWhite : JankenColors::white,
                        show ? JankenColors::white : JankenColors::clearWhite, time, engine::Ease::OutQuad,
                        [t](Color c) { if (t) t->color = c; })
      .OnComplete([t, show] { if (t) t->gameObject()->SetActive(show); });
}
}  // namespace

// The text is replaced before the early return, so moving between unlocked fighters changes the
// name without another fade. Hiding passes no name, and the old one stays readable while it fades.
void PJDisplayer::ToggleNamePlease(bool show, const std::string* name) {
  if (!characterName) return;
  if (name) characterName->text = *name;
  if (show == lastShowNamePetition) return;
  lastShowNamePetition = show;
  Fade(characterName.get(), characterName.get(), show, timeToFade);
}

// Works like ToggleNamePlease, but the identifier is a key in the "Achievements" table. The fade
// key comes from this component, keeping it distinct from the name's.
void PJDisplayer::ToggleHowToUnlockPlease(bool show, const std::string* identifier) {
  if (!unlockedLabel) return;
  if (identifier) LocalizationHelper::Translate(unlockedLabel.get(), "Achievements", *identifier);
  if (show == lastUnlockPetition) return;
  lastUnlockPetition = show;
  Fade(this, unlockedLabel.get(), show, timeToFade);
}

void PJDisplayer::UpdateCurrentFont() {
  if (unlockedLabel) unlockedLabel->font = FontManager::GetCPFont();
}
