// The player's stored preferences: integers, floats and texts by key, in one JSON file in the
// data folder ("prefs.json"). Every write goes to a temporary file that is then renamed over the
// store, so a crash at any moment leaves either the old or the new store, never a broken one.
// Read at each use, as the game expects; the file is small.
#pragma once
#include <string>

namespace engine::Prefs {

int GetInt(const std::string& key, int fallback = 0);
float GetFloat(const std::string& key, float fallback = 0.f);
std::string GetString(const std::string& key, const std::string& fallback = "");
void SetInt(const std::string& key, int value);
void SetFloat(const std::string& key, float value);
void SetString(const std::string& key, const std::string& value);
bool HasKey(const std::string& key);
void DeleteKey(const std::string& key);
void DeleteAll();
/// The store's file (in the data folder).
std::string StorePath();

}  // namespace engine::Prefs
