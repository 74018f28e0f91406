/*
 * Answers font queries from the one live manager, or from a default-built one when there is none.
 * The language is read at each call, so a text that was given a font earlier must ask again after
 * a language change.
 */
#include "shell/font_manager.h"

#include "shell/localization_settings.h"

namespace {
bool Japanese() {
  return LocalizationSettings::IsInitialized() && LocalizationSettings::SelectedLocale().code == "ja";
}
}  // namespace

void FontManager::Awake() {
  if (_mainManager && _mainManager != this) {
    duplicate_ = true;
    engine::Destroy(gameObject());
    return;
  }
  _mainManager = this;
  engine::DontDestroyOnLoad(gameObject());
}

void FontManager::OnDestroy() {
  // A duplicate destroyed by Awake must not clear the pointer to the manager that stays.
  if (_mainManager == this) _mainManager = nullptr;
}

std::string FontManager::GetCPFont() {
  static const FontManager defaults;
  const FontManager& m = _mainManager ? *_mainManager : defaults;
  return Japanese() ? m.CPJapaseneFont : m.CPMainFont;
}

std::string FontManager::GetCPFontPlain() {
  static const FontManager defaults;
  const FontManager& m = _mainManager ? *_mainManager : defaults;
  return Japanese() ? m.CPJapaseneFontPlain : m.CPMainFontPlain;
}
