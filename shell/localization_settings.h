// The localization system: the five locales, the selected one, and the string tables of
// assets/strings/<locale>/<Table>.json (flat objects of key → text). An entry the selected
// locale lacks falls back to English, and an entry English lacks shows its key.
//
// Tables are small and read once at start, so lookups complete at once on the main thread;
// callers written for a slower system (wait for initialization, then look up) work unchanged.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

/// One argument of a format string: "{0}" takes arguments by position, "{Name}" by name.
struct LocalizationArgument {
  std::string name;
  std::string value;
  LocalizationArgument(std::string v) : value(std::move(v)) {}  // NOLINT: a plain positional text
  LocalizationArgument(const char* v) : value(v) {}              // NOLINT
  LocalizationArgument(int v) : value(std::to_string(v)) {}      // NOLINT
  LocalizationArgument(std::string n, std::string v) : name(std::move(n)), value(std::move(v)) {}
};

class LocalizationSettings {
 public:
  struct Locale {
    std::string code;  ///< "en", "es", "es-CL", "ja", "pt-BR"
    std::string name;  ///< the language's own name
  };
  static constexpr const char* fallbackLocale = "en";

  /// Reads the tables (from `root`, default assets/strings) and selects the initial locale: the
  /// system's when it is one of ours, else English. Again: reads the tables once more.
  static void Initialize(const std::string& root = "");
  static bool IsInitialized();

  static const std::vector<Locale>& AvailableLocales();
  /// The available locale with this code, or null.
  static const Locale* GetLocale(const std::string& code);
  /// The locale for a system locale code ("es-MX" → "es", "pt-PT" → "pt-BR"), or null.
  static const Locale* MatchSystemLocale(const std::string& systemCode);
  static const Locale& SelectedLocale();
  /// Selects an available locale and tells the listeners; an unknown code changes nothing.
  static bool SetSelectedLocale(const std::string& code);

  /// Called after every change of the selected locale.
  static int AddSelectedLocaleChanged(std::function<void()> listener);
  static void RemoveSelectedLocaleChanged(int id);

  /// The entry of `table`/`key` in `locale` as stored, or nothing.
  static std::optional<std::string> GetEntry(const std::string& table, const std::string& key,
                                             const std::string& locale);
  /// The entry in the selected locale, with the fallbacks, formatted with `args`.
  static std::string GetLocalizedString(const std::string& table, const std::string& key,
                                        const std::vector<LocalizationArgument>& args = {});
  /// Table names and keys that the tables of `locale` hold.
  static std::vector<std::string> TableNames(const std::string& locale);
  static std::vector<std::string> Keys(const std::string& table, const std::string& locale);

  /// A counted entry: the form of `key` that the language's plural rules pick for `count`. The
  /// forms other than "other" are entries "<key>#<category>" (only the categories the language
  /// has: "one" in English, Spanish and Portuguese, none in Japanese); "other" is `key` itself.
  static std::string GetLocalizedPlural(const std::string& table, const std::string& key, long long count,
                                        const std::vector<LocalizationArgument>& args = {});
  /// The plural category of a whole number in `locale` ("one" or "other").
  static std::string PluralCategory(const std::string& locale, long long count);
  /// The categories besides "other" that `locale` writes entries for.
  static std::vector<std::string> PluralCategories(const std::string& locale);

  /// Replaces "{0}", "{1}"... and "{Name}" by the arguments; unknown placeholders stay.
  static std::string Format(const std::string& pattern, const std::vector<LocalizationArgument>& args);
};
