/*
 * Brings the built credits screen to life. Start puts the thank-you keys in random order, turns
 * them into one translated block, sets the fonts and starts a timed push of the list. Localize
 * fills the headings and the keyed lines separately, so running it leaves the order of the thanks
 * alone. The push and the touch handler meet in the userinteract flag: whichever comes first
 * decides whether the list moves by itself.
 */
#include "shell/credits_controller.h"

#include "engine/random.h"
#include "shell/font_manager.h"
#include "shell/localization.h"
#include "shell/localization_helper.h"
#include "shell/localization_settings.h"
#include "shell/master_sfx_player.h"

std::vector<std::string> CreditsController::Shuffle(std::vector<std::string> names) {
  int count = static_cast<int>(names.size());
  // An empty list never enters the loop, so no position is drawn from an empty range.
  for (int k = 0; k < count; ++k) std::swap(names[k], names[engine::Random::Range(0, count)]);
  return names;
}

std::string CreditsController::ThanksText(const std::vector<std::string>& names) {
  std::string out;
  for (auto& n : names) out += LocalizationSettings::Format("{0}\n", {n});
  return out;
}

void CreditsController::Localize() {
  using Keys = Localization::tables::Credits::Keys;
  const char* table = Localization::tables::Credits::tableName;
  const std::pair<engine::Text*, const char*> headings[] = {
      {gameDesign.get(), Keys::gameDesign}, {artDesign.get(), Keys::artDesign}, {programmer.get(), Keys::programmer},
      {music.get(), Keys::music},           {voices.get(), Keys::voices},       {sfx.get(), Keys::sounds},
      {specialThanks.get(), Keys::specialThanks}};
  for (auto& [text, key] : headings)
    if (text) LocalizationHelper::Translate(text, table, key);
  for (auto& [text, key] : translatedLines) LocalizationHelper::Translate(text.get(), table, key);
}

void CreditsController::Start() {
  SceneController::Start();
  specialThanksNames = Shuffle(std::move(specialThanksNames));
  std::vector<std::string> lines;
  for (auto& key : specialThanksNames)
    lines.push_back(LocalizationSettings::GetLocalizedString(Localization::tables::Credits::tableName, key));
  if (specialThanksValue) specialThanksValue->text = ThanksText(lines);
  StartSequence(AutoScroll());
  UpdateCurrentFont();
  if (scrollRect) {
    // The listener keeps a Ref and tests it, so a touch with no controller left does nothing.
    engine::Ref<CreditsController> self(this);
    scrollRect->onPointerDown.AddListener([self] {
      if (self) self->OnPointerDownEvent();
    });
  }
}

engine::Sequence CreditsController::AutoScroll() {
  co_await engine::Wait(WaitBeforeAutoScroll);
  // The flag is read after the wait, so a touch during the wait cancels the push; a later one
  // comes too late for that and just changes the deceleration.
  if (!userinteract && scrollRect) scrollRect->velocity = {0, speed};
}

void CreditsController::OnPointerDownEvent() {
  userinteract = true;
  if (scrollRect) scrollRect->decelerationRate = deceleration;
}

void CreditsController::UIButtonSFX() {
  if (auto* sfx = MasterSFXPlayer::_player) sfx->UISFX();
}

void CreditsController::UpdateCurrentFont() {
  std::string font = FontManager::GetCPFont();
  for (auto* t : {gameDesign.get(), artDesign.get(), programmer.get(), music.get(), voices.get(), sfx.get()})
    if (t) t->font = font;
  if (specialThanks) specialThanks->font = FontManager::GetCPFontPlain();
}
