// Deployment settings: values chosen by whoever ships the game, not by the player (the game
// server's address, game-service identifiers, invitation links). They come from a JSON file,
// `assets/settings.json` unless `--settings FILE` names another, and single values can be
// overridden on the command line (`--server URL` sets "serverUrl").
#pragma once
#include <string>

namespace engine::Settings {

/// Loads the settings file; a missing or broken file is logged and leaves the defaults.
void Load(const std::string& path);
/// Overrides one value for this run.
void Set(const std::string& key, const std::string& value);
/// The value under `key`, or `fallback` when the file does not give one.
std::string Get(const std::string& key, const std::string& fallback = "");

}  // namespace engine::Settings
