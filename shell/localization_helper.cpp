/*
 * Writes translated entries straight into engine texts: each public call loads the tables if that
 * has not happened yet, skips a null text, asks LocalizationSettings for the entry and overwrites
 * the text.
 */
#include "shell/localization_helper.h"

#include "shell/shown_entries.h"

void LocalizationHelper::Touch() {
  static LocalizationHelper instance;
  _this = &instance;
  if (!LocalizationSettings::IsInitialized()) LocalizationSettings::Initialize();
}

void LocalizationHelper::Translate(engine::Text* text, const std::string& table, const std::string& key) {
  FormatTranslate(text, table, key, {});
}

void LocalizationHelper::FormatTranslate(engine::Text* text, const std::string& table, const std::string& key,
                                         const std::vector<LocalizationArgument>& args) {
  // Runs before the null check, so even a call without a text leaves the tables loaded.
  Touch();
  if (!text) return;
  text->text = LocalizationSettings::GetLocalizedString(table, key, args);
  shown_entries::Record(text, table, key, args);
}

void LocalizationHelper::FormatTranslatePlural(engine::Text* text, const std::string& table, const std::string& key,
                                               long long count, const std::vector<LocalizationArgument>& args) {
  Touch();
  if (!text) return;
  text->text = LocalizationSettings::GetLocalizedPlural(table, key, count, args);
}
