/*
 * Loads the string tables of each locale from JSON files into one shared in-memory state and
 * answers text lookups from it. Initialize fills the tables and picks the starting locale; until
 * it runs, lookups find no entries and return the key itself. A lookup tries the selected locale,
 * then English, then the bare key, and placeholders are filled in last. Changing the selection
 * runs the registered listeners, which can then look their texts up again. The state has no
 * locking, so calls belong on one thread.
 */
#include "shell/localization_settings.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/platform.h"

namespace fs = std::filesystem;

namespace {

using Table = std::map<std::string, std::string>;

struct State {
  std::vector<LocalizationSettings::Locale> locales = {
      {"en", "English"}, {"es", "Español"}, {"es-CL", "Español (Chile)"}, {"ja", "日本語"}, {"pt-BR", "Português (Brasil)"}};
  // locale → table → entries
  std::map<std::string, std::map<std::string, Table>> tables;
  // Index into locales. 0 must stay English, because Initialize falls back to it when the system
  // locale has no match.
  size_t selected = 0;
  bool initialized = false;
  // Ids start at 1 and are not reused, so 0 can stand for "no listener" in a caller.
  int nextListener = 1;
  std::vector<std::pair<int, std::function<void()>>> listeners;
};

// Built on the first call, so it also works for callers that run during static initialization.
State& S() {
  static State s;
  return s;
}

std::string DefaultRoot() { return engine::AssetPath("assets/strings"); }

// Replaces the whole set of tables: entries from an earlier load are gone even where the new root
// has no folder for a locale.
void LoadTables(const std::string& root) {
  auto& s = S();
  s.tables.clear();
  for (auto& locale : s.locales) {
    fs::path dir = fs::path(root) / locale.code;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
      engine::LogWarning("Localization: no string tables for " + locale.code + " in " + dir.string());
      continue;
    }
    // With the error code, a folder that cannot be opened gives an empty loop instead of an
    // exception.
    for (auto& entry : fs::directory_iterator(dir, ec)) {
      if (entry.path().extension() != ".json") continue;
      std::ifstream in(entry.path());
      try {
        auto json = nlohmann::json::parse(in);
        Table table;
        for (auto& [key, value] : json.items())
          if (value.is_string()) table[key] = value.get<std::string>();
        // Stored only after the whole file has parsed, so a broken file leaves no half-filled
        // table. The file name without its extension becomes the table name: "Menu.json" gives
        // "Menu".
        s.tables[locale.code][entry.path().stem().string()] = std::move(table);
      } catch (const std::exception& e) {
        // One broken table must not take the others down; its entries fall back to English.
        engine::LogError("Localization: cannot read " + entry.path().string() + ": " + e.what());
      }
    }
  }
}

}  // namespace

// Calling this again drops the locale chosen through SetSelectedLocale and does not run the
// listeners, though they stay registered.
void LocalizationSettings::Initialize(const std::string& root) {
  auto& s = S();
  LoadTables(root.empty() ? DefaultRoot() : root);
  s.selected = 0;
  if (const Locale* system = MatchSystemLocale(engine::Platform::SystemLocale()))
    s.selected = static_cast<size_t>(system - s.locales.data());
  s.initialized = true;
}

bool LocalizationSettings::IsInitialized() { return S().initialized; }

const std::vector<LocalizationSettings::Locale>& LocalizationSettings::AvailableLocales() { return S().locales; }

const LocalizationSettings::Locale* LocalizationSettings::GetLocale(const std::string& code) {
  for (auto& l : S().locales)
    if (l.code == code) return &l;
  return nullptr;
}

// Normalizes case and separator before comparing: "ES_cl" becomes "es-CL" and matches exactly,
// while "es_MX" becomes "es-MX", finds nothing and falls to "es". A language without tables, such
// as "fr", gives null.
const LocalizationSettings::Locale* LocalizationSettings::MatchSystemLocale(const std::string& systemCode) {
  if (systemCode.empty()) return nullptr;
  std::string code = systemCode;
  std::replace(code.begin(), code.end(), '_', '-');
  std::string language = code.substr(0, code.find('-'));
  std::transform(language.begin(), language.end(), language.begin(), ::tolower);
  std::string region = code.find('-') == std::string::npos ? "" : code.substr(code.find('-') + 1);
  std::transform(region.begin(), region.end(), region.begin(), ::toupper);
  if (auto* exact = GetLocale(region.empty() ? language : language + "-" + region)) return exact;
  // Another region of one of our languages: Spanish of Mexico reads Spanish, Portuguese of
  // Portugal reads the Brazilian tables rather than English.
  if (language == "pt") return GetLocale("pt-BR");
  return GetLocale(language);
}

const LocalizationSettings::Locale& LocalizationSettings::SelectedLocale() { return S().locales[S().selected]; }

bool LocalizationSettings::SetSelectedLocale(const std::string& code) {
  const Locale* l = GetLocale(code);
  if (!l) return false;
  auto& s = S();
  // GetLocale returns a pointer into this same vector, so the subtraction yields the index. The
  // list must not be resized while such pointers are held.
  size_t index = static_cast<size_t>(l - s.locales.data());
  bool changed = index != s.selected;
  s.selected = index;
  if (changed) {
    // Iterates over a copy, so a listener may add or remove listeners without invalidating the
    // loop. One removed during the round is still called in it. The new index is already set, so
    // listeners read the new locale.
    auto copy = s.listeners;
    for (auto& [id, fn] : copy)
      if (fn) fn();
  }
  return true;
}

int LocalizationSettings::AddSelectedLocaleChanged(std::function<void()> listener) {
  auto& s = S();
  int id = s.nextListener++;
  s.listeners.emplace_back(id, std::move(listener));
  return id;
}

void LocalizationSettings::RemoveSelectedLocaleChanged(int id) {
  auto& l = S().listeners;
  l.erase(std::remove_if(l.begin(), l.end(), [id](auto& p) { return p.first == id; }), l.end());
}

std::optional<std::string> LocalizationSettings::GetEntry(const std::string& table, const std::string& key,
                                                          const std::string& locale) {
  auto& t = S().tables;
  auto l = t.find(locale);
  if (l == t.end()) return std::nullopt;
  auto tb = l->second.find(table);
  if (tb == l->second.end()) return std::nullopt;
  auto e = tb->second.find(key);
  if (e == tb->second.end()) return std::nullopt;
  return e->second;
}

std::string LocalizationSettings::GetLocalizedString(const std::string& table, const std::string& key,
                                                     const std::vector<LocalizationArgument>& args) {
  auto entry = GetEntry(table, key, SelectedLocale().code);
  if (!entry) entry = GetEntry(table, key, fallbackLocale);
  if (!entry) {
    engine::LogWarning("Localization: no entry '" + key + "' in table " + table);
    entry = key;
  }
  // Without arguments the text is returned as stored, braces included.
  return args.empty() ? *entry : Format(*entry, args);
}

std::vector<std::string> LocalizationSettings::PluralCategories(const std::string& locale) {
  // Whole numbers only: Japanese has one form; English and Spanish say "one" for 1 alone;
  // Brazilian Portuguese for 0 and 1.
  if (locale == "ja") return {};
  return {"one"};
}

std::string LocalizationSettings::PluralCategory(const std::string& locale, long long count) {
  if (locale == "ja") return "other";
  if (locale == "pt-BR") return count == 0 || count == 1 ? "one" : "other";
  return count == 1 ? "one" : "other";
}

std::string LocalizationSettings::GetLocalizedPlural(const std::string& table, const std::string& key, long long count,
                                                     const std::vector<LocalizationArgument>& args) {
  // The rules of the language the text comes from: the selected one, or English when it falls back.
  std::string locale = SelectedLocale().code;
  // The base key decides the language. If only "key#one" exists in the selected locale, the
  // English forms and rules are used.
  if (!GetEntry(table, key, locale)) locale = fallbackLocale;
  std::string category = PluralCategory(locale, count);
  if (category != "other")
    if (auto form = GetEntry(table, key + "#" + category, locale)) return args.empty() ? *form : Format(*form, args);
  // Reached for "other" and also when the special form is missing. With count 0, "pt-BR" tries
  // "key#one" first, while "en" comes straight here.
  return GetLocalizedString(table, key, args);
}

std::vector<std::string> LocalizationSettings::TableNames(const std::string& locale) {
  std::vector<std::string> out;
  auto& t = S().tables;
  if (auto l = t.find(locale); l != t.end())
    for (auto& [name, table] : l->second) out.push_back(name);
  return out;
}

std::vector<std::string> LocalizationSettings::Keys(const std::string& table, const std::string& locale) {
  std::vector<std::string> out;
  auto& t = S().tables;
  if (auto l = t.find(locale); l != t.end())
    if (auto tb = l->second.find(table); tb != l->second.end())
      for (auto& [key, text] : tb->second) out.push_back(key);
  return out;
}

// Single pass: "{0}/{1}" with the one argument "7" gives "7/{1}".
std::string LocalizationSettings::Format(const std::string& pattern, const std::vector<LocalizationArgument>& args) {
  std::string out;
  out.reserve(pattern.size());
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '{') {
      out += pattern[i];
      continue;
    }
    size_t close = pattern.find('}', i + 1);
    // An unclosed brace ends the scan and the rest is copied unchanged.
    if (close == std::string::npos) {
      out += pattern.substr(i);
      break;
    }
    std::string name = pattern.substr(i + 1, close - i - 1);
    const std::string* value = nullptr;
    if (!name.empty() && std::all_of(name.begin(), name.end(), ::isdigit)) {
      size_t index = std::stoul(name);
      if (index < args.size()) value = &args[index].value;
    } else {
      // No early exit, so the last of several arguments with the same name wins.
      for (auto& a : args)
        if (a.name == name) value = &a.value;
    }
    if (value) {
      out += *value;
    } else {
      out += pattern.substr(i, close - i + 1);
    }
    // Jumps past the placeholder in the pattern, so braces inside an inserted value are not
    // expanded again.
    i = close;
  }
  return out;
}
