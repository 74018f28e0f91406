// How every screen fills its texts from the string tables.
#pragma once
#include <string>
#include <vector>

#include "engine/render/text.h"
#include "shell/font_manager.h"  // screens set the heading font where they translate
#include "shell/localization.h"
#include "shell/localization_settings.h"

class LocalizationHelper {
 public:
  static inline LocalizationHelper* _this = nullptr;  ///< stateless; made on first use

  /// Sets the text to the entry `key` of `table` in the selected language. A text gone by then
  /// is left alone.
  static void Translate(engine::Text* text, const std::string& table, const std::string& key);
  /// The same with a format entry whose placeholders take `args`.
  static void FormatTranslate(engine::Text* text, const std::string& table, const std::string& key,
                              const std::vector<LocalizationArgument>& args);
  /// The same with a counted entry: the plural form for `count` in the selected language.
  static void FormatTranslatePlural(engine::Text* text, const std::string& table, const std::string& key,
                                    long long count, const std::vector<LocalizationArgument>& args);

 private:
  static void Touch();
};
