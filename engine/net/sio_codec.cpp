/*
 * Turns server addresses and received text into checked values, and outgoing events and request
 * targets into text. The functions keep no state between calls; the parsers report bad input
 * through an empty or discarded result plus a message in `error`, which they leave alone on
 * success. A Url from ParseUrl feeds hostHeader and EngineTarget. Both packet parsers send their
 * JSON through ParseJsonBounded first, so the nesting limit holds before any field is looked at or
 * copied.
 */
#include "engine/net/sio_codec.h"

#include <algorithm>
#include <cctype>

#include "engine/net/percent_encoding.h"

namespace engine::net::wire {

namespace {
// More attachments than any real packet carries; the client skips them one by one.
constexpr std::int64_t kMaxAttachments = 1000;
}  // namespace

std::string Url::hostHeader() const {
  // A colon in the host can only mean an IPv6 address here, and it needs its brackets back to keep
  // the port apart: host "::1" with port "8080" gives "[::1]:8080". The scheme's default port is
  // left out.
  std::string h = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  bool defaultPort = (tls && port == "443") || (!tls && port == "80");
  return defaultPort ? h : h + ":" + port;
}

// Cuts the text from left to right: scheme, authority (host and port), then the tail with path and
// query. The ws and wss schemes are accepted as synonyms of http and https.
std::optional<Url> ParseUrl(std::string_view text, std::string& error) {
  Url url;
  auto schemeEnd = text.find("://");
  if (schemeEnd == std::string_view::npos) {
    error = "no scheme (want http:// or https://)";
    return std::nullopt;
  }
  std::string scheme(text.substr(0, schemeEnd));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  if (scheme == "https" || scheme == "wss") {
    url.tls = true;
  } else if (scheme != "http" && scheme != "ws") {
    error = "unsupported scheme '" + scheme + "'";
    return std::nullopt;
  }
  std::string_view rest = text.substr(schemeEnd + 3);
  auto authorityEnd = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, authorityEnd);
  std::string_view tail = authorityEnd == std::string_view::npos ? "" : rest.substr(authorityEnd);
  // Only the authority is searched, so an '@' in the path or query is still accepted.
  if (authority.find('@') != std::string_view::npos) {
    error = "credentials in the URL are not supported";
    return std::nullopt;
  }
  std::string_view portText;
  if (!authority.empty() && authority.front() == '[') {
    auto close = authority.find(']');
    if (close == std::string_view::npos) {
      error = "unterminated IPv6 address";
      return std::nullopt;
    }
    // Stored without brackets; hostHeader() adds them again.
    url.host = std::string(authority.substr(1, close - 1));
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') {
        error = "junk after the IPv6 address";
        return std::nullopt;
      }
      portText = after.substr(1);
    }
  } else {
    auto colon = authority.rfind(':');
    url.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) portText = authority.substr(colon + 1);
  }
  if (url.host.empty()) {
    error = "no host";
    return std::nullopt;
  }
  if (!portText.empty()) {
    bool digits = std::all_of(portText.begin(), portText.end(), [](unsigned char c) { return std::isdigit(c); });
    // The order matters: std::stoi runs only on one to five digits, so it can neither throw nor
    // overflow. That leaves 0 and 65536 to 99999 to refuse by value.
    if (!digits || portText.size() > 5 || std::stoi(std::string(portText)) == 0 ||
        std::stoi(std::string(portText)) > 65535) {
      error = "bad port '" + std::string(portText) + "'";
      return std::nullopt;
    }
    url.port = std::string(portText);
  } else {
    url.port = url.tls ? "443" : "80";
  }
  // The fragment goes first, so that a '?' inside it is not taken for the start of a query.
  auto fragment = tail.find('#');
  if (fragment != std::string_view::npos) tail = tail.substr(0, fragment);
  auto q = tail.find('?');
  url.path = std::string(tail.substr(0, q));
  if (q != std::string_view::npos) url.query = std::string(tail.substr(q + 1));
  if (url.path.empty()) url.path = "/";
  return url;
}

// The URL's own query comes before the protocol's parameters. Path "/socket.io/", query "a=1",
// transport "polling", cacheBuster 7 and sid "x y" give
// "/socket.io/?a=1&EIO=4&transport=polling&t=7&sid=x%20y". An empty sid leaves that parameter out.
std::string EngineTarget(const Url& url, std::string_view transport, std::string_view sid,
                         std::uint64_t cacheBuster) {
  std::string target = url.path + "?";
  if (!url.query.empty()) target += url.query + "&";
  target += "EIO=4&transport=" + std::string(transport);
  if (transport == "polling") target += "&t=" + std::to_string(cacheBuster);
  if (!sid.empty()) target += "&sid=" + PercentEncode(sid);
  return target;
}

// The returned views point into `body`, which must outlive them.
std::vector<std::string_view> SplitPayload(std::string_view body) {
  std::vector<std::string_view> packets;
  size_t start = 0;
  // With <= rather than <, a trailing separator yields a last empty packet, and an empty body
  // yields one empty packet instead of none.
  while (start <= body.size()) {
    auto end = body.find(kRecordSeparator, start);
    if (end == std::string_view::npos) end = body.size();
    packets.push_back(body.substr(start, end - start));
    start = end + 1;
  }
  return packets;
}

nlohmann::ordered_json ParseJsonBounded(std::string_view text, int maxDepth, std::string& error) {
  // The parser itself is iterative; the callback refuses to keep anything nested too deep, so the
  // result never holds a tree deeper than the limit.
  bool tooDeep = false;
  auto guard = [&](int depth, nlohmann::ordered_json::parse_event_t event, nlohmann::ordered_json&) {
    using Event = nlohmann::ordered_json::parse_event_t;
    // The outermost array or object is reported at depth 0, so with maxDepth 2 "[[1]]" passes and
    // "[[[1]]]" is refused at its third bracket.
    if ((event == Event::object_start || event == Event::array_start) && depth >= maxDepth) tooDeep = true;
    return !tooDeep;
  };
  // The last argument turns exceptions off: invalid text comes back as a discarded value.
  auto doc = nlohmann::ordered_json::parse(text, guard, false);
  // Checked before the parser's own result, so that too deep input gets its own message and is
  // discarded whatever the parser made of it.
  if (tooDeep) {
    error = "JSON nested deeper than " + std::to_string(maxDepth) + " levels";
    return nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
  }
  if (doc.is_discarded()) error = "payload is not valid JSON";
  return doc;
}

// Only the sid is required. Other absent fields keep the defaults of Handshake, while a present
// but bad number refuses the whole packet.
std::optional<Handshake> ParseHandshake(std::string_view json, std::string& error) {
  std::string ignored;
  auto doc = ParseJsonBounded(json, kMaxJsonDepth, ignored);
  if (doc.is_discarded() || !doc.is_object()) {
    error = "open packet is not a JSON object";
    return std::nullopt;
  }
  Handshake h;
  auto sid = doc.find("sid");
  if (sid == doc.end() || !sid->is_string() || sid->get<std::string>().empty()) {
    error = "open packet has no sid";
    return std::nullopt;
  }
  h.sid = sid->get<std::string>();
  // Upgrades are optional: a value that is not an array, or an entry that is not a string, is
  // skipped without an error.
  if (auto up = doc.find("upgrades"); up != doc.end() && up->is_array())
    for (auto& u : *up)
      if (u.is_string()) h.upgrades.push_back(u.get<std::string>());
  // Absurd timings would make the heartbeat watchdog useless or trigger-happy; refuse them.
  auto readMs = [&](const char* key, int& out) {
    auto it = doc.find(key);
    // An absent key is fine and leaves `out` at its default.
    if (it == doc.end()) return true;
    if (!it->is_number_integer() || it->get<std::int64_t>() <= 0 || it->get<std::int64_t>() > 3600000) {
      error = std::string("open packet has a bad ") + key;
      return false;
    }
    out = it->get<int>();
    return true;
  };
  if (!readMs("pingInterval", h.pingInterval) || !readMs("pingTimeout", h.pingTimeout)) return std::nullopt;
  if (auto mp = doc.find("maxPayload"); mp != doc.end()) {
    if (!mp->is_number_integer() || mp->get<std::int64_t>() <= 0) {
      error = "open packet has a bad maxPayload";
      return std::nullopt;
    }
    h.maxPayload = mp->get<std::int64_t>();
  }
  return h;
}

// Reads the parts in their fixed order, with `i` at the first unread character: type, attachment
// count and '-', namespace and ',', ack id, JSON. For example, 51-/chat,7["a"] gives type 5, one
// attachment, namespace "/chat", ackId 7 and the array.
std::optional<SioPacket> ParseSioPacket(std::string_view text, std::string& error) {
  if (text.empty() || text[0] < '0' || text[0] > '6') {
    error = "unknown Socket.IO packet type";
    return std::nullopt;
  }
  SioPacket p;
  p.type = static_cast<SioType>(text[0] - '0');
  size_t i = 1;
  // Reads at most 15 digits, which fit in 64 bits, so std::stoll cannot overflow. Digits beyond
  // that stay unread for the next step, which then fails on them.
  auto readNumber = [&](std::int64_t& out) {
    size_t start = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && i - start < 15) ++i;
    if (i == start) return false;
    out = std::stoll(std::string(text.substr(start, i - start)));
    return true;
  };
  if (p.type == SioType::BinaryEvent || p.type == SioType::BinaryAck) {
    std::int64_t n = 0;
    if (!readNumber(n) || i >= text.size() || text[i] != '-') {
      error = "binary packet without an attachment count";
      return std::nullopt;
    }
    ++i;
    if (n > kMaxAttachments) {
      error = "binary packet with too many attachments";
      return std::nullopt;
    }
    // The narrowing loses nothing, as the count is at most kMaxAttachments by now.
    p.attachments = static_cast<int>(n);
  }
  if (i < text.size() && text[i] == '/') {
    auto comma = text.find(',', i);
    if (comma == std::string_view::npos) {
      // A namespace with nothing after it ("1/chat") is legal for connect/disconnect.
      p.nsp = std::string(text.substr(i));
      i = text.size();
    } else {
      p.nsp = std::string(text.substr(i, comma - i));
      i = comma + 1;
    }
  }
  if (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    std::int64_t id = 0;
    readNumber(id);
    p.ackId = id;
  }
  std::string_view json = text.substr(i);
  if (!json.empty()) {
    p.data = ParseJsonBounded(json, kMaxJsonDepth, error);
    if (p.data.is_discarded()) return std::nullopt;
  }
  // Data is still null when the packet had no JSON, so these checks also refuse a bare "0", "2" or
  // "3". Type and emptiness are tested before indexing, because operator[] on a non-const value
  // can insert elements.
  switch (p.type) {
    case SioType::Connect:
      if (!p.data.is_object() || !p.data.contains("sid") || !p.data["sid"].is_string()) {
        error = "connect packet without a sid";
        return std::nullopt;
      }
      break;
    case SioType::Event:
    case SioType::BinaryEvent:
      if (!p.data.is_array() || p.data.empty() || !p.data[0].is_string()) {
        error = "event packet is not an array starting with the event's name";
        return std::nullopt;
      }
      break;
    case SioType::Ack:
    case SioType::BinaryAck:
      if (!p.data.is_array() || !p.ackId) {
        error = "ack packet without an id and an array";
        return std::nullopt;
      }
      break;
    case SioType::Disconnect:
    case SioType::ConnectError:
      break;
  }
  return p;
}

std::string EncodeEvent(std::string_view name, const nlohmann::ordered_json* payload) {
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  array.push_back(std::string(name));
  // A null pointer means no argument, whereas a pointer to a JSON null is sent as one: ["name"]
  // against ["name",null].
  if (payload) array.push_back(*payload);
  return "2" + array.dump();
}

// The limit counts bytes of the input, so the result can be longer: a separator becomes four
// characters, and cut text gets a note with its full size. Other control characters, line breaks
// included, become '?', which keeps the excerpt on one log line.
std::string Excerpt(std::string_view text, std::size_t limit) {
  std::string out;
  for (unsigned char c : text.substr(0, limit)) {
    if (c == '\x1e')
      out += "\\x1e";
    else if (c < 0x20)
      out += '?';
    else
      out += static_cast<char>(c);
  }
  if (text.size() > limit) out += "...(" + std::to_string(text.size()) + " bytes)";
  return out;
}

}  // namespace engine::net::wire
