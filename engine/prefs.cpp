/*
 * Keeps settings as members of one JSON object on disk, with no copy in memory between calls. Each
 * getter loads and parses the file and checks the stored type before trusting the value, giving
 * the fallback when it does not fit. Setters load the whole object, change one member and write
 * everything back, so the other keys survive. Since the path is asked for each time, a changed
 * data folder takes effect at the next call.
 */
#include "engine/prefs.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/atomic_file.h"
#include "engine/log.h"
#include "engine/platform.h"

namespace engine::Prefs {
namespace {
using nlohmann::json;

json Load() {
  const std::string path = StorePath();
  std::string text;
  // No file yet is the normal first run, so it counts as an empty store without a report.
  if (!ReadWholeFile(path, text)) return json::object();
  std::string reason;
  try {
    json doc = json::parse(text);
    // Text such as "[1, 2]" parses well but has no keys to look up, so it is treated like a broken
    // file.
    if (doc.is_object()) return doc;
    reason = "it holds no object of settings";
  } catch (const std::exception& e) {
    reason = e.what();
  }
  // Kept aside rather than overwritten by the next write, so the settings can still be recovered.
  KeepAside(path, "The preferences", reason);
  return json::object();
}

void Store(const json& doc) { WriteFileAtomically(StorePath(), doc.dump(2)); }

template <class T>
T Read(const std::string& key, T fallback) {
  json doc = Load();
  auto it = doc.find(key);
  if (it == doc.end()) return fallback;
  try {
    // The library throws when the types differ, for example a number read as a string.
    return it->get<T>();
  } catch (...) {
    return fallback;  // stored under another type
  }
}

template <class T>
void Write(const std::string& key, T value) {
  json doc = Load();
  doc[key] = value;
  Store(doc);
}
}  // namespace

std::string StorePath() { return Platform::DataPath() + "/prefs.json"; }

int GetInt(const std::string& key, int fallback) {
  json doc = Load();
  auto it = doc.find(key);
  // The parser stores non-negative integers as unsigned and negative ones as signed, hence the two
  // range tests below. A value written as 3.0 is a float and gives the fallback.
  if (it == doc.end() || !it->is_number_integer()) return fallback;
  // A value edited beyond the int range reads as absent rather than wrapping around.
  if (it->is_number_unsigned() ? it->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                               : (it->get<std::int64_t>() < std::numeric_limits<int>::min() ||
                                  it->get<std::int64_t>() > std::numeric_limits<int>::max()))
    return fallback;
  return it->get<int>();
}
float GetFloat(const std::string& key, float fallback) {
  json doc = Load();
  auto it = doc.find(key);
  if (it == doc.end() || !it->is_number()) return fallback;
  double value = it->get<double>();
  // Written as a negation so that NaN fails as well; 1e300 is a valid double but too large for a
  // float.
  if (!(std::fabs(value) <= std::numeric_limits<float>::max())) return fallback;
  return static_cast<float>(value);
}
std::string GetString(const std::string& key, const std::string& fallback) {
  return Read<std::string>(key, fallback);
}
void SetInt(const std::string& key, int value) { Write(key, value); }
void SetFloat(const std::string& key, float value) { Write(key, value); }
void SetString(const std::string& key, const std::string& value) { Write(key, value); }
bool HasKey(const std::string& key) { return Load().contains(key); }
void DeleteKey(const std::string& key) {
  json doc = Load();
  // Erasing an absent key does nothing, though the file is still rewritten.
  doc.erase(key);
  Store(doc);
}
// Skips Load, so an unreadable store is replaced without being kept aside.
void DeleteAll() { Store(json::object()); }

}  // namespace engine::Prefs
