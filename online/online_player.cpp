/*
 * Turns one server record into a player, throwing on a record of the wrong shape so that no
 * half-filled player is returned.
 */
#include "online/online_player.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "online/online_payload.h"
#include "online/protocol/online_constants.h"

namespace {
bool RequiredBool(const nlohmann::ordered_json& d, const std::string& key) {
  const auto& v = online_payload::At(d, key);
  if (!v.is_boolean()) throw std::runtime_error("player record: \"" + key + "\" is not a boolean");
  return v.get<bool>();
}
}  // namespace

OnlinePlayer OnlinePlayer::CreateFromDictionary(const nlohmann::ordered_json& dictionary) {
  OnlinePlayer p;
  // OptionalString gives none both for an absent key and for a value that is no string, so
  // presence has to be checked apart; a null name passes.
  for (const char* key : {"id", "name", "identifier"}) online_payload::At(dictionary, key);
  p.id = online_payload::OptionalString(dictionary, "id");
  p.name = online_payload::OptionalString(dictionary, "name");
  p.identifier = online_payload::OptionalString(dictionary, "identifier");
  p.owner = RequiredBool(dictionary, "owner");
  p.enable = RequiredBool(dictionary, "enable");
  // A count outside 0 to maxLives is pulled to the nearer end, so -2 becomes 0.
  if (dictionary.contains("lives"))
    p.lives = online_payload::Int(dictionary, "lives", 0, Zandoka::Online::Other::Private::maxLives);
  return p;
}
