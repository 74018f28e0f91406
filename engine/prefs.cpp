#include "engine/prefs.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/atomic_file.h"
#include "engine/log.h"
#include "engine/platform.h"

namespace engine::Prefs {
namespace {
using nlohmann::json;

json Load() {
  std::string text;
  if (!ReadWholeFile(StorePath(), text)) return json::object();
  try {
    json doc = json::parse(text);
    if (doc.is_object()) return doc;
  } catch (const std::exception& e) {
    LogError(std::string("preferences unreadable, starting afresh: ") + e.what());
  }
  return json::object();
}

void Store(const json& doc) { WriteFileAtomically(StorePath(), doc.dump(2)); }

template <class T>
T Read(const std::string& key, T fallback) {
  json doc = Load();
  auto it = doc.find(key);
  if (it == doc.end()) return fallback;
  try {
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
  if (it == doc.end() || !it->is_number_integer()) return fallback;
  return it->get<int>();
}
float GetFloat(const std::string& key, float fallback) {
  json doc = Load();
  auto it = doc.find(key);
  if (it == doc.end() || !it->is_number()) return fallback;
  return it->get<float>();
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
  doc.erase(key);
  Store(doc);
}
void DeleteAll() { Store(json::object()); }

}  // namespace engine::Prefs
