// Reading the server's payloads inside a handler's guard: each helper throws a std::exception
// that names the key when the value is missing or of the wrong type, so the guard can log it.
#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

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
