// Reading the server's payloads inside a handler's guard: each helper throws a std::exception
// that names the key when the value is missing or of the wrong type, so the guard can log it.
#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/log.h"
#include "engine/net/socket_manager.h"

namespace online_payload {

using Json = nlohmann::ordered_json;

/// The value under `key` of an object; throws when the payload is no object or lacks the key.
inline const Json& At(const Json& object, const std::string& key) {
  if (!object.is_object()) throw std::runtime_error("payload is not an object (looking for \"" + key + "\")");
  auto it = object.find(key);
  if (it == object.end()) throw std::runtime_error("payload has no \"" + key + "\"");
  return *it;
}

/// A number under `key` as a 32-bit integer.
inline int32_t Int(const Json& object, const std::string& key) {
  try {
    return engine::net::AsInt32(At(object, key));
  } catch (const std::runtime_error&) {
    throw;
  } catch (const std::exception& e) {
    throw std::runtime_error("\"" + key + "\" is not a 32-bit number: " + e.what());
  }
}

/// A number under `key` as a 32-bit integer, clamped into [lo, hi]: a value from the server enters
/// the game already within what the rules and the screens can hold.
inline int32_t Int(const Json& object, const std::string& key, int32_t lo, int32_t hi) {
  return std::clamp(Int(object, key), lo, hi);
}

/// The largest list any message of the game server carries: a room holds at most eight players,
/// and brackets, hands and rankings are shorter.
constexpr std::size_t kMaxListLength = 8;
/// The most keys of any object the server sends (player records, totals, the hands of a game).
constexpr std::size_t kMaxObjectSize = 32;
/// The longest text (names, ids, codes); the server itself keeps names far shorter.
constexpr std::size_t kMaxStringLength = 256;

/// Why `payload` is larger than anything the screens can show, or empty when it fits. The codec
/// already bounds the nesting, so the walk stays shallow.
inline std::string OversizeReason(const Json& payload) {
  if (payload.is_array() && payload.size() > kMaxListLength)
    return "a list of " + std::to_string(payload.size()) + " entries";
  if (payload.is_object() && payload.size() > kMaxObjectSize)
    return "an object of " + std::to_string(payload.size()) + " keys";
  if (payload.is_string() && payload.get_ref<const std::string&>().size() > kMaxStringLength)
    return "a text of " + std::to_string(payload.get_ref<const std::string&>().size()) + " bytes";
  if (payload.is_object())
    for (auto it = payload.begin(); it != payload.end(); ++it) {
      if (it.key().size() > kMaxStringLength) return "a key of " + std::to_string(it.key().size()) + " bytes";
      if (auto reason = OversizeReason(*it); !reason.empty()) return reason;
    }
  if (payload.is_array())
    for (const auto& item : payload)
      if (auto reason = OversizeReason(item); !reason.empty()) return reason;
  return {};
}

/// `handler` behind a size check: a message holding more than the screens can show is dropped
/// whole, with a log line, before any of it reaches the scene.
inline engine::net::SocketManager::EventHandler Bounded(std::string event, engine::net::SocketManager::EventHandler handler) {
  return [event = std::move(event), handler = std::move(handler)](const Json& payload) {
    if (auto reason = OversizeReason(payload); !reason.empty()) {
      engine::LogWarning(event + ": dropped a message holding " + reason);
      return;
    }
    handler(payload);
  };
}

/// A string under `key`; throws when it is not one.
inline std::string String(const Json& object, const std::string& key) {
  const Json& v = At(object, key);
  if (!v.is_string()) throw std::runtime_error("\"" + key + "\" is not a string");
  return v.get<std::string>();
}

/// A string under `key`, or none when it is absent or not a string.
inline std::optional<std::string> OptionalString(const Json& object, const std::string& key) {
  if (!object.is_object()) return std::nullopt;
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

/// Whether `key` is present with a value other than null.
inline bool Has(const Json& object, const std::string& key) {
  if (!object.is_object()) return false;
  auto it = object.find(key);
  return it != object.end() && !it->is_null();
}

}  // namespace online_payload
