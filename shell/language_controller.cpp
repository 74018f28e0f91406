/*
 * Keeps the language flags in step with the selected locale. Start waits for the localization to
 * be initialized, then passes the current code through the same method as a flag press, so
 * selecting, storing and marking share one path.
 */
#include "shell/language_controller.h"

#include "rules/players_preferences_controller.h"
#include "shell/localization_settings.h"
#include "shell/options_controller.h"

void LanguageController::Start() { StartSequence(MarkSelected()); }

engine::Sequence LanguageController::MarkSelected() {
  co_await engine::WaitUntil([] { return LocalizationSettings::IsInitialized(); });
  OnFlagClicked(LocalizationSettings::SelectedLocale().code);
}

void LanguageController::OnFlagClicked(const std::string& langCode) {
  if (!LocalizationSettings::GetLocale(langCode)) return;
  LocalizationSettings::SetSelectedLocale(langCode);
  PlayersPreferencesController::SetCurrentLanguage(langCode);
  const std::pair<const engine::Ref<engine::Image>*, const char*> flags[] = {
      {&enButton, "en"}, {&esButton, "es"}, {&esClButton, "es-CL"}, {&jaButton, "ja"}, {&ptBrButton, "pt-BR"}};
  // Codes are compared whole, so "es-CL" lights its own flag and leaves "es" dimmed. Flags that
  // are not set are skipped.
  for (auto& [flag, code] : flags)
    if (*flag) (*flag)->color = langCode == code ? activeColor : inactiveColor;
  if (auto* options = engine::FindObjectOfType<OptionsController>()) options->UpdateCurrentFont();
}
