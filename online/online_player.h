// One player of a private room as the server describes it.
#pragma once
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

struct OnlinePlayer {
  std::optional<std::string> id;          ///< the player's connection id on the server
  std::optional<std::string> name;
  std::optional<std::string> identifier;  ///< the player's fighter
  bool owner = false;                     ///< created the room
  bool enable = false;                    ///< kept; the game does not use it
  int32_t lives = 0;                      ///< all-vs-all lives; 0 when not given

  /// Reads a player record. "id", "name", "identifier", "owner" and "enable" must be present,
  /// "owner" and "enable" as booleans (else this throws, for the caller's guard); the texts are
  /// none when they are not strings; "lives" is optional.
  static OnlinePlayer CreateFromDictionary(const nlohmann::ordered_json& dictionary);
};
