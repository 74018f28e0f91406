// The game's side of the wire: error messages and how a scene reaches the configured server.
#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/settings.h"
#include "node_peer.h"
#include "online/protocol/online_connection.h"
#include "online/protocol/online_constants.h"

using namespace Zandoka::Online;
using namespace nettest;

// The code is matched exactly, so lower-case "room_full" gets the fallback text, not "Room is
// full". An unknown code, an empty one and a missing one share that fallback.
TEST(OnlineProtocol, ErrorCodesMapToTheirMessages) {
  struct Case {
    std::optional<std::string> code;
    std::string message;
  };
  const Case cases[] = {
      {"ROOM_FULL", "Room is full"},
      {"ROOM_NO_EXISTS", "Invalid code"},
      {"SERVER_FULL", "The server is full, try again in a minute"},
      {"UNKNOW", "Connection could not be established"},
      {"room_full", "Connection could not be established"},
      {"", "Connection could not be established"},
      {std::nullopt, "Connection could not be established"},
  };
  for (const auto& c : cases) {
    // The view borrows the case's own string, which outlives the call, and stays nullopt when
    // there is no code, so "" and missing are tested as separate inputs.
    std::optional<std::string_view> code;
    if (c.code) code = *c.code;
    EXPECT_EQ(Error::GetErrorMessage(code), c.message) << c.code.value_or("(missing)");
  }
}

TEST(OnlineProtocol, TheSocketUrlIsTheServerBaseWithTheSocketIoPath) {
  EXPECT_EQ(SocketUrl("http://127.0.0.1:7355"), "http://127.0.0.1:7355/socket.io/");
  // A trailing slash on the base must not double up, and a base path such as /janken is kept in
  // front of /socket.io/.
  EXPECT_EQ(SocketUrl("https://game.example/"), "https://game.example/socket.io/");
  EXPECT_EQ(SocketUrl("https://game.example/janken"), "https://game.example/janken/socket.io/");
}

TEST(OnlineProtocol, ASceneConnectsToTheConfiguredServer) {
  engine::SetLogQuiet(true);
  EXPECT_EQ(ConfiguredServerUrl(), "http://127.0.0.1:7355");  // nothing configured: the local server

  NodePeer server;
  engine::Settings::Set("serverUrl", "http://127.0.0.1:" + std::to_string(server.port()));  // as --server does
  auto socket = OpenSocket(ConfiguredServerUrl());
  // Starts as null, which is how the wait below knows the reply has not come yet.
  nlohmann::ordered_json seen;
  socket->OnConnect([&] {
    nlohmann::ordered_json setup;
    setup["name"] = "Ana";
    setup["character"] = "boylee";
    setup["connectionType"] = ConnectionType::PUBLIC;
    socket->Emit(Events::General::SETUP, setup);
  });
  socket->On("SETUP_SEEN", [&](const nlohmann::ordered_json& payload) { seen = payload; });
  ASSERT_TRUE(PumpUntil([&] { return !seen.is_null(); }));
  EXPECT_EQ(seen["keys"], nlohmann::ordered_json({"name", "character", "connectionType"}));
  EXPECT_EQ(seen["payload"]["connectionType"], "PUBLIC");
  // Settings outlive this test, so the local address is put back; otherwise later code in this
  // process would look for a peer that is gone.
  engine::Settings::Set("serverUrl", kLocalServerUrl);
}
