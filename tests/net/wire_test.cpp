// The wire formats, fed with what a broken or hostile server could send.
#include <gtest/gtest.h>

#include "engine/net/percent_encoding.h"
#include "engine/net/sio_codec.h"
#include "engine/net/socket_manager.h"

namespace wire = engine::net::wire;
using Json = nlohmann::ordered_json;

TEST(Wire, UrlsParseOrAreRefused) {
  struct Case {
    const char* text;
    bool ok;
    bool tls;
    const char* host;
    const char* port;
    const char* path;
    const char* hostHeader;
  };
  const Case cases[] = {
      {"http://127.0.0.1:7355/socket.io/", true, false, "127.0.0.1", "7355", "/socket.io/", "127.0.0.1:7355"},
      {"https://game.example/socket.io/", true, true, "game.example", "443", "/socket.io/", "game.example"},
      {"HTTP://h", true, false, "h", "80", "/", "h"},
      {"http://[::1]:9/x", true, false, "::1", "9", "/x", "[::1]:9"},
      {"ws://h:81/p?token=a", true, false, "h", "81", "/p", "h:81"},
      {"127.0.0.1:7355", false, false, "", "", "", ""},
      {"ftp://h/", false, false, "", "", "", ""},
      {"http://:80/", false, false, "", "", "", ""},
      {"http://h:0/", false, false, "", "", "", ""},
      {"http://h:99999/", false, false, "", "", "", ""},
      {"http://h:8x/", false, false, "", "", "", ""},
      {"http://user:pw@h/", false, false, "", "", "", ""},
      {"http://[::1/", false, false, "", "", "", ""},
  };
  for (const auto& c : cases) {
    std::string error;
    auto url = wire::ParseUrl(c.text, error);
    // ASSERT rather than EXPECT, because the checks below dereference the result; one mismatch
    // ends the whole test, not just this row.
    ASSERT_EQ(url.has_value(), c.ok) << c.text << " " << error;
    if (!c.ok) {
      EXPECT_FALSE(error.empty()) << c.text;
      continue;
    }
    EXPECT_EQ(url->tls, c.tls) << c.text;
    EXPECT_EQ(url->host, c.host) << c.text;
    EXPECT_EQ(url->port, c.port) << c.text;
    EXPECT_EQ(url->path, c.path) << c.text;
    EXPECT_EQ(url->hostHeader(), c.hostHeader) << c.text;
  }
  std::string error;
  // Dereferenced without a check because the same URL is an accepted row above, and a failure
  // there would have ended the test.
  auto url = *wire::ParseUrl("ws://h:81/p?token=a", error);
  EXPECT_EQ(wire::EngineTarget(url, "polling", "a b", 7), "/p?token=a&EIO=4&transport=polling&t=7&sid=a%20b");
  // With an empty sid the websocket target carries neither t nor sid, although 7 is still passed.
  // In both targets the URL's own query stays first and the rest is joined with "&".
  EXPECT_EQ(wire::EngineTarget(url, "websocket", "", 7), "/p?token=a&EIO=4&transport=websocket");
}

TEST(Wire, QueryValuesKeepOnlyUnreservedBytesAsTheyAre) {
  struct Case {
    // The text is a std::string so that the row starting with a NUL byte keeps its length of 4; a
    // plain C string would end at once.
    std::string text, encoded;
  } cases[] = {
      {"", ""},
      {"AZaz09-._~", "AZaz09-._~"},
      {"a b&c=d", "a%20b%26c%3Dd"},
      {"%+/?#", "%25%2B%2F%3F%23"},
      {"\xC3\xB1", "%C3%B1"},  // UTF-8 byte by byte
      {std::string("\0\n\x7F\xFF", 4), "%00%0A%7F%FF"},
  };
  for (const auto& c : cases) EXPECT_EQ(engine::net::PercentEncode(c.text), c.encoded) << c.text;
}

TEST(Wire, PollingBodiesSplitOnTheRecordSeparator) {
  // The literal is broken after \x1e because a hex escape swallows every hex digit that follows,
  // so "\x1e42" would be read as one escape. The two adjacent separators must yield an empty part,
  // not be merged.
  auto parts = wire::SplitPayload("2\x1e" "42[\"a\"]\x1e\x1e" "6");
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(parts[0], "2");
  EXPECT_EQ(parts[1], "42[\"a\"]");
  EXPECT_EQ(parts[2], "");
  EXPECT_EQ(parts[3], "6");
}

TEST(Wire, HandshakesAreCheckedBeforeUse) {
  std::string error;
  auto ok = wire::ParseHandshake(
      R"({"sid":"abc","upgrades":["websocket"],"pingInterval":300,"pingTimeout":200,"maxPayload":5000})", error);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->sid, "abc");
  EXPECT_EQ(ok->upgrades, std::vector<std::string>{"websocket"});
  EXPECT_EQ(ok->pingInterval, 300);
  EXPECT_EQ(ok->pingTimeout, 200);
  EXPECT_EQ(ok->maxPayload, 5000);
  // Besides broken JSON, a missing, empty or non-string sid is refused, as are numbers of the
  // wrong type or range: a negative timeout, an interval of 1e99, a zero maxPayload.
  for (const char* bad : {"", "{", "[]", R"({"upgrades":[]})", R"({"sid":""})", R"({"sid":5})",
                          R"({"sid":"a","pingInterval":"fast"})", R"({"sid":"a","pingTimeout":-1})",
                          R"({"sid":"a","pingInterval":1e99})", R"({"sid":"a","maxPayload":0})"}) {
    // Cleared for each row, so a message left by the previous one cannot satisfy the check below.
    error.clear();
    EXPECT_FALSE(wire::ParseHandshake(bad, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

TEST(Wire, SocketIoPacketsParse) {
  std::string error;
  auto connect = wire::ParseSioPacket(R"(0{"sid":"s1"})", error);
  ASSERT_TRUE(connect);
  EXPECT_EQ(connect->type, wire::SioType::Connect);
  EXPECT_EQ(connect->data["sid"], "s1");

  auto event = wire::ParseSioPacket(R"(2["OPEN",{"room":"r","turns":3,"a":1}])", error);
  ASSERT_TRUE(event);
  EXPECT_EQ(event->type, wire::SioType::Event);
  EXPECT_EQ(event->nsp, "/");
  // Compared as text because order is the point: a map sorted by key would put "a" first.
  EXPECT_EQ(event->data[1].dump(), R"({"room":"r","turns":3,"a":1})");  // the server's key order

  // The first digit is the packet type and the digits after it are the ack id, so 212 reads as
  // type 2, id 12.
  auto withAck = wire::ParseSioPacket(R"(212["X"])", error);
  ASSERT_TRUE(withAck);
  EXPECT_EQ(withAck->ackId, 12);

  auto otherNsp = wire::ParseSioPacket(R"(2/admin,["X"])", error);
  ASSERT_TRUE(otherNsp);
  EXPECT_EQ(otherNsp->nsp, "/admin");

  // In "52-" the type is 5 and the count before the dash is 2. The payload holds a single
  // placeholder, so the expected 2 comes from the header.
  auto binary = wire::ParseSioPacket(R"(52-["X",{"_placeholder":true,"num":0}])", error);
  ASSERT_TRUE(binary);
  EXPECT_EQ(binary->attachments, 2);

  EXPECT_TRUE(wire::ParseSioPacket("1", error));
  EXPECT_TRUE(wire::ParseSioPacket(R"(4{"message":"no"})", error));
}

TEST(Wire, MalformedSocketIoPacketsAreRefused) {
  // Covers each part of a packet in turn: unknown types, events without a string name, unclosed or
  // surplus brackets, and binary counts that are absent, not numeric or too large for an int
  // (5999999999).
  for (const char* bad : {"", "7", "x", "2", "2{}", "2[]", "2[1]", R"(2["a")", R"(2["a"]])", "0", R"(0{"sid":1})",
                          "0[]", "5[\"a\"]", "5x-[\"a\"]", "5999999999-[\"a\"]", "3[]", "31", R"(2/admin)", "2\xff\xfe"}) {
    std::string error;
    EXPECT_FALSE(wire::ParseSioPacket(bad, error)) << wire::Excerpt(bad);
    EXPECT_FALSE(error.empty()) << wire::Excerpt(bad);
  }
}

TEST(Wire, DeeplyNestedPayloadsAreRefusedWithoutRecursion) {
  // Builds an event whose payload is `levels` brackets deep: nested(2, '[', ']') gives
  // 2["X",[[]]], three levels with the event array.
  auto nested = [](int levels, char open, char close) {
    return "2[\"X\"," + std::string(static_cast<size_t>(levels), open) + std::string(static_cast<size_t>(levels), close) + "]";
  };
  std::string error;
  // The event array is one level, so the payload itself may nest one less than the limit.
  EXPECT_TRUE(wire::ParseSioPacket(nested(wire::kMaxJsonDepth - 1, '[', ']'), error)) << error;
  // The first value is one level over the limit once the event array is counted; the large ones
  // would put a heavy load on the stack of a parser that recurses per level.
  for (int levels : {wire::kMaxJsonDepth, 60000, 500000}) {
    error.clear();
    EXPECT_FALSE(wire::ParseSioPacket(nested(levels, '[', ']'), error)) << levels;
    // The message must speak of depth, so a refusal for some other reason does not pass.
    EXPECT_NE(error.find("deeper"), std::string::npos) << error;
  }
  // Objects count the same as arrays, and an unterminated deep document is refused as well.
  std::string objects = "2[\"X\",";
  for (int i = 0; i < 60000; ++i) objects += "{\"a\":";
  objects += "1";
  for (int i = 0; i < 60000; ++i) objects += "}";
  objects += "]";
  EXPECT_FALSE(wire::ParseSioPacket(objects, error));
  EXPECT_FALSE(wire::ParseSioPacket("2[\"X\"," + std::string(100000, '['), error));
  EXPECT_FALSE(wire::ParseHandshake(std::string(100000, '[') + std::string(100000, ']'), error));
}

TEST(Wire, EventsEncodeWithKeysInInsertionOrder) {
  Json setup;
  setup["name"] = "Ana";
  setup["character"] = "girlsan";
  setup["connectionType"] = "PRIVATE";
  setup["roomId"] = "ABCD";
  EXPECT_EQ(wire::EncodeEvent("SETUP", &setup),
            R"(2["SETUP",{"name":"Ana","character":"girlsan","connectionType":"PRIVATE","roomId":"ABCD"}])");
  EXPECT_EQ(wire::EncodeEvent("ENDSESSION", nullptr), R"(2["ENDSESSION"])");
  Json attack = {{"attack", 2}};
  EXPECT_EQ(wire::EncodeEvent("room-1", &attack), R"(2["room-1",{"attack":2}])");
  // A lone 0xFF byte is not valid UTF-8, so nlohmann throws when the value is serialised, not when
  // it is stored.
  Json broken = {{"name", std::string("\xff")}};
  EXPECT_THROW(wire::EncodeEvent("SETUP", &broken), nlohmann::json::exception);
}

TEST(Wire, PayloadNumbersReadAsInt32) {
  struct Case {
    const char* json;
    int expected;
  };
  // Fractions round to the nearest integer and ties go to the even one: 2.5 gives 2 but 3.5 gives
  // 4. The smallest int is written as a subtraction because 2147483648 does not fit an int
  // literal.
  for (auto c : {Case{"7", 7}, Case{"-3", -3}, Case{"3.0", 3}, Case{"2.5", 2}, Case{"3.5", 4}, Case{"-2.6", -3},
                 Case{"2147483647", 2147483647}, Case{"-2147483648", -2147483647 - 1}}) {
    EXPECT_EQ(engine::net::AsInt32(Json::parse(c.json)), c.expected) << c.json;
  }
  // The first two lie one past each end of the range; values that are not numbers throw instead of
  // being converted.
  for (const char* bad : {"2147483648", "-2147483649", "1e300", "\"7\"", "null", "true", "[1]"})
    EXPECT_ANY_THROW(engine::net::AsInt32(Json::parse(bad))) << bad;
}
