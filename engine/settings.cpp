/*
 * Keeps settings as strings in one map that lives for the whole run: Load fills it from a JSON
 * object, Set overwrites single keys and Get reads. The last write to a key wins, so a Set meant
 * to override the file must come after Load.
 */
#include "engine/settings.h"

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/log.h"

namespace engine::Settings {
namespace {
std::map<std::string, std::string>& Values() {
  static std::map<std::string, std::string> values;
  return values;
}
}  // namespace

void Load(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    LogWarning("settings: no file at " + path + ", using defaults");
    return;
  }
  // Parsing finishes before anything is stored, so a syntax error leaves earlier values untouched.
  // Non-string values are kept as JSON text: true becomes "true".
  try {
    auto doc = nlohmann::json::parse(in);
    for (auto& [key, value] : doc.items())
      Values()[key] = value.is_string() ? value.get<std::string>() : value.dump();
  } catch (const std::exception& e) {
    LogError("settings: cannot read " + path + ": " + e.what());
  }
}

void Set(const std::string& key, const std::string& value) { Values()[key] = value; }

std::string Get(const std::string& key, const std::string& fallback) {
  auto it = Values().find(key);
  return it == Values().end() ? fallback : it->second;
}

}  // namespace engine::Settings
