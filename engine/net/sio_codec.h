// Wire formats of Engine.IO 4 and Socket.IO 5 as text, without any networking, so that every
// malformed input can be exercised in a plain test. Internal to engine/net (and its tests).
#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::net::wire {

// --- URL ---------------------------------------------------------------------------------------

struct Url {
  bool tls = false;
  std::string host;   // without IPv6 brackets
  std::string port;   // always set ("80"/"443" when the URL gives none)
  std::string path;   // e.g. "/socket.io/"; never empty
  std::string query;  // the URL's own query, without '?', kept in every request
  std::string hostHeader() const;  // host[:port] as the Host header wants it
};

/// Parses "http(s)://host[:port][/path][?query]". Empty on anything else, with `error` set.
std::optional<Url> ParseUrl(std::string_view text, std::string& error);

/// The request target for one Engine.IO request on `url` ("/socket.io/?EIO=4&transport=...").
std::string EngineTarget(const Url& url, std::string_view transport, std::string_view sid,
                         std::uint64_t cacheBuster);

// --- Engine.IO ---------------------------------------------------------------------------------

// Engine.IO packet types are the first character of a text packet.
enum class EioType : char {
  Open = '0',
  Close = '1',
  Ping = '2',
  Pong = '3',
  Message = '4',
  Upgrade = '5',
  Noop = '6',
};

/// Long-polling bodies carry several packets separated by the record separator (0x1e).
constexpr char kRecordSeparator = '\x1e';
std::vector<std::string_view> SplitPayload(std::string_view body);

struct Handshake {
  std::string sid;
  std::vector<std::string> upgrades;
  int pingInterval = 25000;
  int pingTimeout = 20000;
  std::int64_t maxPayload = 1000000;
};

/// Reads the open packet's JSON (the text after '0').
std::optional<Handshake> ParseHandshake(std::string_view json, std::string& error);

// --- Socket.IO ---------------------------------------------------------------------------------

enum class SioType : int {
  Connect = 0,
  Disconnect = 1,
  Event = 2,
  Ack = 3,
  ConnectError = 4,
  BinaryEvent = 5,
  BinaryAck = 6,
};

struct SioPacket {
  SioType type = SioType::Event;
  std::string nsp = "/";
  int attachments = 0;                 // binary packets only
  std::optional<std::int64_t> ackId;   // the server wants an acknowledgement
  nlohmann::ordered_json data;         // null when the packet has none
};

/// Deepest nesting of arrays and objects accepted in a packet. The game's payloads need a handful of
/// levels; far deeper ones are refused before anything recursive (copies, dumps) can touch them.
constexpr int kMaxJsonDepth = 32;

/// Parses JSON text, refusing nesting deeper than `maxDepth`. Discarded (is_discarded()) on invalid
/// or too deep input, with `error` set.
nlohmann::ordered_json ParseJsonBounded(std::string_view text, int maxDepth, std::string& error);

/// Parses the text of an Engine.IO message as a Socket.IO packet and checks that its data fits the
/// type (a connect carries an object with a string "sid", an event a non-empty array that starts
/// with the event's name). Empty with `error` set otherwise.
std::optional<SioPacket> ParseSioPacket(std::string_view text, std::string& error);

/// "2[name]" or "2[name,payload]" for the default namespace. Throws nlohmann::json::exception for a
/// payload that cannot be encoded (invalid UTF-8).
std::string EncodeEvent(std::string_view name, const nlohmann::ordered_json* payload);

/// At most `limit` characters of `text`, for log lines about rejected input.
std::string Excerpt(std::string_view text, std::size_t limit = 120);

}  // namespace engine::net::wire
