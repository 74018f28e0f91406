// Resuming a dropped connection: the client against a real socket.io 4 server with connection state
// recovery on (tests/node/peer.js --recovery), and without it.
#include <gtest/gtest.h>

#include "engine/log.h"
#include "node_peer.h"

using namespace nettest;

namespace {

class SessionRecoveryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { engine::SetLogQuiet(true); }
};

// A client that counts the messages its manager threw away.
struct Client : Recorder {
  using Recorder::Recorder;
  int dropped = 0;
  void CountDrops() {
    socket->OnDropped([this](int count) { dropped += count; });
  }
};

std::vector<int> Indices(const Recorder& client, const std::string& name) {
  std::vector<int> seen;
  for (auto& [event, payload] : client.events)
    if (event == name) seen.push_back(payload.is_object() && payload.contains("i") ? payload["i"].get<int>() : -1);
  return seen;
}

}  // namespace

TEST_F(SessionRecoveryTest, ADroppedTransportIsRestoredWithItsIdAndTheMissedEventsInOrder) {
  NodePeer server({"--recovery", "60000"});
  Client client(server.Url());
  client.CountDrops();
  ASSERT_TRUE(client.WaitConnected());
  EXPECT_FALSE(client.socket->Recovered());
  EXPECT_TRUE(client.socket->ServerKeepsSessions());
  Json first = client.Ask("SESSION");  // an event seen, so the client has an offset to resume from
  ASSERT_FALSE(first.is_null());
  EXPECT_EQ(first["recovered"], false);
  std::string id = client.socket->Id();

  // Two drops in a row: the second resumes from the offset the first restore brought.
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("drop " + std::to_string(round));
    client.events.clear();
    client.socket->Emit("DROP", Json{{"count", 5}});
    ASSERT_TRUE(PumpUntil([&] { return static_cast<int>(client.disconnects.size()) == round; }));
    EXPECT_FALSE(client.socket->IsConnected());
    client.socket->Emit("NOTE", Json{{"offline", round}});  // made while offline

    ASSERT_TRUE(client.WaitConnected(round + 1));
    EXPECT_TRUE(client.socket->Recovered());
    EXPECT_EQ(client.socket->Id(), id);
    ASSERT_TRUE(client.WaitFor("MISSED_DONE"));
    EXPECT_EQ(Indices(client, "MISSED"), (std::vector<int>{0, 1, 2, 3, 4}));
    // The offsets the server appends never reach the handlers.
    EXPECT_EQ(client.Last("MISSED"), Json({{"i", 4}}));
    EXPECT_EQ(client.Last("MISSED_DONE"), Json({{"count", 5}}));

    Json session = client.Ask("SESSION");
    EXPECT_EQ(session["recovered"], true);
    EXPECT_EQ(session["id"], id);
  }
  // What was made offline went out into the restored session, in order.
  Json notes = client.Ask("NOTES");
  EXPECT_EQ(notes["notes"], Json::parse(R"([{"offline":1},{"offline":2}])"));
  EXPECT_EQ(client.dropped, 0);
}

// Whenever the session cannot be restored, the reconnection is a new session and the messages made
// for the lost one are dropped (and said so) rather than sent into it.
struct Unrestorable {
  const char* name;
  std::vector<std::string> serverArgs;
  bool restartServer;
};
void PrintTo(const Unrestorable& c, std::ostream* os) { *os << c.name; }

class UnrestorableSession : public ::testing::TestWithParam<Unrestorable> {
 protected:
  static void SetUpTestSuite() { engine::SetLogQuiet(true); }
};

TEST_P(UnrestorableSession, ReconnectsAsANewSessionAndDropsWhatWasMadeOffline) {
  const auto& c = GetParam();
  auto server = std::make_unique<NodePeer>(c.serverArgs);
  int port = server->port();
  Client client(server->Url());
  client.CountDrops();
  ASSERT_TRUE(client.WaitConnected());
  ASSERT_FALSE(client.Ask("SESSION").is_null());
  std::string id = client.socket->Id();

  if (c.restartServer) {
    server->Kill();
  } else {
    client.socket->Emit("DROP");
  }
  ASSERT_TRUE(PumpUntil([&] { return !client.disconnects.empty(); }));
  client.socket->Emit("NOTE", Json{{"offline", true}});
  client.socket->Emit("NOTE", Json{{"offline", true}});
  if (c.restartServer) server = std::make_unique<NodePeer>(c.serverArgs, port);

  ASSERT_TRUE(client.WaitConnected(2));
  EXPECT_FALSE(client.socket->Recovered());
  EXPECT_EQ(client.socket->ServerKeepsSessions(), !c.serverArgs.empty());
  EXPECT_NE(client.socket->Id(), id);
  ASSERT_TRUE(PumpUntil([&] { return client.dropped == 2; }));
  client.socket->Emit("NOTE", Json{{"online", true}});  // made in the new session: sent
  EXPECT_EQ(client.Ask("NOTES")["notes"], Json::parse(R"([{"online":true}])"));
  EXPECT_EQ(client.Ask("SESSION")["recovered"], false);
}

INSTANTIATE_TEST_SUITE_P(
    Net, UnrestorableSession,
    ::testing::Values(Unrestorable{"ServerKeepsNoSessions", {}, false},
                      Unrestorable{"GraceOver", {"--recovery", "100"}, false},
                      Unrestorable{"ServerRestarted", {"--recovery", "60000"}, true}),
    [](const ::testing::TestParamInfo<Unrestorable>& info) { return std::string(info.param.name); });
