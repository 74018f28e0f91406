// The Socket.IO client against a real socket.io 4 server (tests/node/peer.js).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/log.h"
#include "node_peer.h"

using namespace nettest;
using engine::net::SocketManager;

namespace {

// Json is ordered_json here, so keys keep the order they are assigned in and two objects are equal
// only if that order matches too. Reordering these lines changes what the SETUP checks compare.
Json SetupPayload() {
  Json setup;  // the order the game server expects
  setup["name"] = "Ana";
  setup["character"] = "girlsan";
  setup["connectionType"] = "PRIVATE";
  setup["roomId"] = "ABCD";
  return setup;
}

// Server transports: the standard upgrade to WebSocket, or long-polling only.
struct Mode {
  // Becomes the suffix of the test's name through ParamName, so it must be unique and made of
  // letters, digits or underscores.
  const char* name;
  std::vector<std::string> serverArgs;
  const char* transport;  // where the client ends up
};
// googletest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Mode. Without it a failing test would print the struct as raw bytes.
void PrintTo(const Mode& mode, std::ostream* os) { *os << mode.name; }
const Mode kWebSocket{"websocket", {}, "websocket"};
const Mode kPolling{"polling", {"--transports", "polling"}, "polling"};

class EachTransport : public ::testing::TestWithParam<Mode> {
 protected:
  static void SetUpTestSuite() { engine::SetLogQuiet(true); }
  // The session settles on its final transport before the test starts talking.
  static void Settle(Recorder& client) {
    // ASSERT_ macros return only from the function they stand in, which must return void. A
    // failure here ends Settle and is recorded, but the calling test still runs on to its own
    // checks.
    ASSERT_TRUE(client.WaitConnected());
    // Being connected is not enough: a session can start on long-polling and move to WebSocket
    // afterwards, so the name is polled until it matches the mode.
    ASSERT_TRUE(PumpUntil([&] { return client.socket->TransportName() == GetParam().transport; }));
  }
};

std::string ParamName(const ::testing::TestParamInfo<Mode>& info) { return info.param.name; }

}  // namespace

// Settle is left out on purpose of the sequence: in the WebSocket mode these exchanges may fall
// before, during or after the upgrade, and must come through either way.
TEST_P(EachTransport, ConnectsSendsSetupAndExchangesEvents) {
  NodePeer server(GetParam().serverArgs);
  Recorder client(server.Url());
  // Callbacks run from the frame hooks, which turn only inside the waiting helpers, so setting
  // this after the constructor is still in time for the first connection.
  client.onConnect = [&] { client.socket->Emit("SETUP", SetupPayload()); };
  // Sent before any connection exists: it waits and goes out once connected.
  client.socket->Emit("ECHO", Json{{"early", true}});

  ASSERT_TRUE(client.WaitConnected());
  EXPECT_TRUE(client.socket->IsConnected());
  ASSERT_TRUE(client.WaitFor("SETUP_SEEN"));
  Json seen = client.Last("SETUP_SEEN");
  // Four plain strings in braces build a JSON array, and arrays compare by position, so this
  // checks the order in which the server saw the keys.
  EXPECT_EQ(seen["keys"], Json({"name", "character", "connectionType", "roomId"}));
  EXPECT_EQ(seen["payload"], SetupPayload());
  ASSERT_TRUE(client.WaitFor("ECHO"));
  EXPECT_EQ(client.Last("ECHO"), Json({{"early", true}}));

  // Our socket id is the one the server knows us by.
  EXPECT_FALSE(client.socket->Id().empty());
  // If no answer came, Ask returns null, and indexing a null non-const Json yields another null.
  // The comparison then fails instead of crashing.
  EXPECT_EQ(client.Ask("WHOAMI")["id"], client.socket->Id());

  // Keys keep their order both ways; nested values survive.
  Json nested;
  nested["z"] = 1;
  nested["a"] = Json::array({1, "two", nullptr, false});
  nested["m"] = {{"y", 2.5}, {"b", "é"}};
  client.socket->Emit("ECHO", nested);
  // The count runs from the start of the recording, and the early ECHO was the first, so this one
  // is the second.
  ASSERT_TRUE(client.WaitFor("ECHO", 2));
  // Comparing the dumped text makes the key order count at both levels: z, a, m must not come back
  // sorted as a, m, z.
  EXPECT_EQ(client.Last("ECHO").dump(), nested.dump());

  // No argument at all, both ways.
  client.socket->Emit("NOARG");
  ASSERT_TRUE(client.WaitFor("NOARG_SEEN"));
  // An Emit without a payload must send the event name alone; a null sent as an argument would
  // make this 1.
  EXPECT_EQ(client.Last("NOARG_SEEN")["argc"], 0);
  client.socket->Emit("NO_PAYLOAD");
  ASSERT_TRUE(client.WaitFor("EMPTY"));
  // Last also returns null when the event never came, so only the wait before it proves that EMPTY
  // was delivered without a payload.
  EXPECT_TRUE(client.Last("EMPTY").is_null());

  // Numbers as the handlers read them.
  Json numbers = client.Ask("NUMBERS");
  EXPECT_EQ(engine::net::AsInt32(numbers["int"]), 7);
  EXPECT_EQ(engine::net::AsInt32(numbers["whole"]), 3);
  EXPECT_EQ(engine::net::AsInt32(numbers["half"]), 2);
  EXPECT_EQ(engine::net::AsInt32(numbers["neg"]), -3);
  // 2147483647 is the largest 32-bit signed value and still passes; the next check wants a throw
  // rather than a wrapped number.
  EXPECT_EQ(engine::net::AsInt32(numbers["max"]), 2147483647);
  EXPECT_THROW(engine::net::AsInt32(numbers["over"]), std::out_of_range);

  // The move from polling to WebSocket belongs to the same session, so it must not show up as a
  // second connect or as a disconnect.
  EXPECT_EQ(client.connects, 1);
  EXPECT_TRUE(client.disconnects.empty());
  EXPECT_EQ(client.offMainThread, 0);
}

TEST_P(EachTransport, ABurstArrivesInOrderOnTheMainThread) {
  NodePeer server(GetParam().serverArgs);
  Recorder client(server.Url());
  Settle(client);
  client.socket->Emit("BURST", Json{{"count", 1000}});
  ASSERT_TRUE(client.WaitFor("BURST_DONE"));
  std::vector<int> seq;
  for (auto& [name, payload] : client.events)
    if (name == "SEQ") seq.push_back(payload["i"].get<int>());
  // Checked first so that the loop below cannot index past the end. Exactly 1000 entries with
  // entry i equal to i leaves no room for a lost, repeated or swapped event.
  ASSERT_EQ(seq.size(), 1000u);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(seq[i], i);
  EXPECT_EQ(client.offMainThread, 0);
}

TEST_P(EachTransport, MalformedPacketsAreDroppedAndTheConnectionLives) {
  NodePeer server(GetParam().serverArgs);
  Recorder client(server.Url());
  Settle(client);
  client.socket->Emit("MALFORMED");
  // Delivery keeps the sending order, so once this closing event is here, whatever was sent before
  // it has already been handled or dropped.
  ASSERT_TRUE(client.WaitFor("AFTER_MALFORMED"));
  for (auto& [name, payload] : client.events) {
    EXPECT_NE(name, "broken");
    EXPECT_NE(name, "WRONG_NSP");
    EXPECT_NE(name, "BIN");
  }
  EXPECT_EQ(client.socket->Id(), client.Ask("WHOAMI")["id"]);  // same session, still talking
  EXPECT_EQ(client.connects, 1);
  EXPECT_TRUE(client.disconnects.empty());
}

TEST_P(EachTransport, HeartbeatsKeepTheConnectionAndADeadServerIsLeft) {
  auto args = GetParam().serverArgs;
  // An Engine.IO 4 client gives up when no ping comes for the interval plus the timeout, here 200
  // + 600 = 800 ms. The 1500 ms pumped below is longer than that, so a broken heartbeat would
  // show.
  args.insert(args.end(), {"--ping-interval", "200", "--ping-timeout", "600"});
  NodePeer server(args);
  Recorder client(server.Url());
  Settle(client);
  PumpFor(1500ms);  // several ping cycles: the client must have answered each
  EXPECT_TRUE(client.disconnects.empty());
  EXPECT_EQ(client.connects, 1);

  server.Pause();  // the process hangs: sockets stay open, nothing answers
  ASSERT_TRUE(PumpUntil([&] { return !client.disconnects.empty(); }));
  // A stopped process closes nothing, so no end of stream reaches the client and only its own
  // timer can notice. That is why the reason must be this one and not a transport close.
  EXPECT_EQ(client.disconnects[0], "ping timeout");
  EXPECT_TRUE(client.socket->Id().empty());
  server.Resume();
  // The count includes the first connection, so 2 means one reconnection. The server has to be
  // resumed before this, or no attempt would be answered.
  ASSERT_TRUE(client.WaitConnected(2));
  EXPECT_EQ(client.Ask("WHOAMI")["id"], client.socket->Id());
}

TEST_P(EachTransport, AMessageOverTheServersLimitIsDroppedAlone) {
  auto args = GetParam().serverArgs;
  args.insert(args.end(), {"--max-payload", "2000"});
  NodePeer server(args);
  Recorder client(server.Url());
  Settle(client);
  // 5000 characters cannot fit the 2000-byte limit. The small message queued right behind it must
  // still go out, on the same connection.
  client.socket->Emit("ECHO", Json{{"big", std::string(5000, 'x')}});
  client.socket->Emit("ECHO", Json{{"small", 1}});
  ASSERT_TRUE(client.WaitFor("ECHO"));
  EXPECT_EQ(client.Last("ECHO"), Json({{"small", 1}}));
  // Leaves time for a late echo of the big message to arrive and be counted.
  PumpFor(300ms);
  EXPECT_EQ(client.Count("ECHO"), 1);
  EXPECT_EQ(client.connects, 1);
  EXPECT_TRUE(client.disconnects.empty());
}

INSTANTIATE_TEST_SUITE_P(Net, EachTransport, ::testing::Values(kWebSocket, kPolling), ParamName);

// TearDown runs after the test body has returned, when its local managers are already destroyed. A
// manager kept alive beyond the body, in a static for example, would make the wait for the threads
// run out and fail.
class SocketManagerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { engine::SetLogQuiet(true); }
  // Every connection thread is gone before the next test (and the process) goes on.
  void TearDown() override { EXPECT_TRUE(SocketManager::WaitForIoThreads(std::chrono::seconds(10))); }
};

TEST_F(SocketManagerTest, UpgradesToWebSocketOnlyWhenOfferedAndAllowed) {
  NodePeer standard;
  NodePeer pollingOnly({"--transports", "polling"});
  Recorder upgraded(standard.Url());
  SocketManager::Options noUpgrade;
  noUpgrade.upgrade = false;
  // Same server as the first client, so only the client's option can hold it on polling; the third
  // client has default options and a server that offers nothing else.
  Recorder stays(standard.Url(), noUpgrade);
  Recorder notOffered(pollingOnly.Url());
  ASSERT_TRUE(upgraded.WaitConnected());
  ASSERT_TRUE(stays.WaitConnected());
  ASSERT_TRUE(notOffered.WaitConnected());
  // The server is asked again on each pass until it reports the new transport itself; the client's
  // own view is checked afterwards.
  ASSERT_TRUE(PumpUntil([&] { return upgraded.Ask("TRANSPORT")["name"] == "websocket"; }));
  EXPECT_EQ(upgraded.socket->TransportName(), "websocket");
  // The first client has upgraded by now, so another half second is a fair chance for an unwanted
  // upgrade to show on the other two.
  PumpFor(500ms);
  EXPECT_EQ(stays.Ask("TRANSPORT")["name"], "polling");
  EXPECT_EQ(notOffered.Ask("TRANSPORT")["name"], "polling");
  EXPECT_EQ(stays.socket->TransportName(), "polling");
  EXPECT_EQ(notOffered.socket->TransportName(), "polling");
}

TEST_F(SocketManagerTest, ReconnectsByItselfAfterAServerRestartAndSendsSetupAgain) {
  auto server = std::make_unique<NodePeer>();
  // The client keeps the URL it was given, so the second server must listen on this same port to
  // be found.
  int port = server->port();
  Recorder client(server->Url());
  client.onConnect = [&] { client.socket->Emit("SETUP", SetupPayload()); };
  ASSERT_TRUE(client.WaitFor("SETUP_SEEN"));
  std::string firstId = client.socket->Id();

  server->Kill();
  ASSERT_TRUE(PumpUntil([&] { return !client.disconnects.empty(); }));
  // SIGKILL leaves no time for a goodbye, and the broken connection may surface as an end of
  // stream or as an error, so both reasons count.
  EXPECT_TRUE(client.disconnects[0] == "transport close" || client.disconnects[0] == "transport error")
      << client.disconnects[0];
  EXPECT_FALSE(client.socket->IsConnected());
  PumpFor(1500ms);  // a few attempts fail against the closed port
  // The new peer is constructed before the assignment destroys the old one, so the old process
  // must already be dead or it would still hold the port.
  server = std::make_unique<NodePeer>(std::vector<std::string>{}, port);

  ASSERT_TRUE(client.WaitConnected(2));
  ASSERT_TRUE(client.WaitFor("SETUP_SEEN", 2));
  EXPECT_EQ(client.Last("SETUP_SEEN")["payload"], SetupPayload());
  EXPECT_EQ(client.Last("SETUP_SEEN")["connections"], 1);  // the new server's first
  EXPECT_NE(client.socket->Id(), firstId);
  // Failed reconnection attempts are not disconnects: one lost session gives one event, however
  // many tries follow.
  EXPECT_EQ(client.disconnects.size(), 1u);
}

TEST_F(SocketManagerTest, AServerKickIsNotFollowedByAReconnection) {
  NodePeer server;
  Recorder client(server.Url());
  ASSERT_TRUE(client.WaitConnected());
  client.socket->Emit("KICK");
  ASSERT_TRUE(PumpUntil([&] { return !client.disconnects.empty(); }));
  EXPECT_EQ(client.disconnects[0], "io server disconnect");
  PumpFor(2500ms);  // longer than the first reconnection delay can be
  EXPECT_EQ(client.connects, 1);
}

TEST_F(SocketManagerTest, DisconnectSaysGoodbyeAndStopsEverything) {
  NodePeer server;
  Recorder client(server.Url());
  // A second client is needed because the first can no longer ask the server anything once it has
  // disconnected.
  Recorder observer(server.Url());
  ASSERT_TRUE(client.WaitConnected());
  ASSERT_TRUE(observer.WaitConnected());
  // Taken before Disconnect, which leaves Id empty.
  std::string id = client.socket->Id();
  client.socket->Disconnect();
  client.socket->Emit("ECHO", Json{{"late", true}});  // ignored
  ASSERT_TRUE(PumpUntil([&] { return !client.disconnects.empty(); }));
  EXPECT_EQ(client.disconnects[0], "io client disconnect");
  EXPECT_TRUE(client.socket->Id().empty());
  // The goodbye and the question travel on different connections and can arrive in either order,
  // so the question is repeated until the server names this client.
  ASSERT_TRUE(PumpUntil([&] { return observer.Ask("LAST_DISCONNECT")["id"] == id; }));
  // The server gives this reason for an explicit disconnect packet; a socket that merely closed
  // would be reported as a transport close.
  EXPECT_EQ(observer.Last("LAST_DISCONNECT")["reason"], "client namespace disconnect");
  PumpFor(1500ms);
  EXPECT_EQ(client.connects, 1);
  EXPECT_EQ(client.Count("ECHO"), 0);
}

TEST_F(SocketManagerTest, DestroyingTheManagerLeavesNoThreadOrSocketBehind) {
  NodePeer server;
  Recorder observer(server.Url());
  ASSERT_TRUE(observer.WaitConnected());
  // The baseline is taken only after the upgrade, since changing transport also changes which
  // sockets are open. One live thread means that only the observer's is left.
  ASSERT_TRUE(PumpUntil([&] { return observer.socket->TransportName() == "websocket"; }));
  ASSERT_TRUE(PumpUntil([] { return SocketManager::LiveIoThreads() == 1; }));
  int threads = ThreadCount();
  int fds = OpenFdCount();

  // A healthy server: the goodbye reaches it.
  {
    Recorder client(server.Url());
    ASSERT_TRUE(client.WaitConnected());
    ASSERT_TRUE(PumpUntil([&] { return client.socket->TransportName() == "websocket"; }));
    std::string id = client.socket->Id();
    client.socket.reset();
    ASSERT_TRUE(PumpUntil([&] { return observer.Ask("LAST_DISCONNECT")["id"] == id; }));
    EXPECT_EQ(observer.Last("LAST_DISCONNECT")["reason"], "client namespace disconnect");
  }
  ASSERT_TRUE(PumpUntil([] { return SocketManager::LiveIoThreads() == 1; }));
  // The thread count and the descriptors may settle a moment after LiveIoThreads drops, so they
  // are polled rather than read once.
  ASSERT_TRUE(PumpUntil([&] { return ThreadCount() == threads && OpenFdCount() == fds; }))
      << ThreadCount() << " threads (was " << threads << "), " << OpenFdCount() << " fds (was " << fds << ")";

  // A hung server: the destructor returns while the network thread is still trying to say goodbye;
  // that thread gives up by itself.
  NodePeer hung;
  {
    Recorder client(hung.Url());
    ASSERT_TRUE(client.WaitConnected());
    hung.Pause();
    client.socket.reset();
    // One thread is the observer's and the other belongs to the manager just destroyed. Seeing 2
    // proves that the destructor did not wait for its thread.
    EXPECT_EQ(SocketManager::LiveIoThreads(), 2);
  }
  ASSERT_TRUE(PumpUntil([] { return SocketManager::LiveIoThreads() == 1; }));
  // The hung peer is still alive while the counts are compared with a baseline taken before it
  // existed, so NodePeer must hold no thread or open descriptor in this process.
  ASSERT_TRUE(PumpUntil([&] { return ThreadCount() == threads && OpenFdCount() == fds; }))
      << ThreadCount() << " threads (was " << threads << "), " << OpenFdCount() << " fds (was " << fds << ")";
  hung.Resume();
}

TEST_F(SocketManagerTest, AHandlerMayDestroyItsOwnManager) {
  NodePeer server;
  auto socket = std::make_unique<SocketManager>(server.Url());
  int after = 0;
  socket->OnConnect([&] { socket->Emit("BURST", Json{{"count", 50}}); });
  socket->On("SEQ", [&](const Json& payload) {
    // The reset destroys the manager while it is still delivering this event, so nothing in this
    // branch may use the socket afterwards, and the delivery code must not touch the manager once
    // the handler returns.
    if (payload["i"] == 3)
      socket.reset();  // as a controller leaving its scene from inside an event
    else if (payload["i"].get<int>() > 3)
      ++after;
  });
  ASSERT_TRUE(PumpUntil([&] { return socket == nullptr; }));
  PumpFor(300ms);
  // The burst runs from 0 to 49, so delivering the rest of the batch would have counted 46 events,
  // 4 to 49.
  EXPECT_EQ(after, 0);
  ASSERT_TRUE(PumpUntil([] { return SocketManager::LiveIoThreads() == 0; }));
}

// Events arrive in a batch taken once a frame; leaving from inside one of them drops the rest of
// that batch and what comes after, and the disconnect event is the last one delivered.
TEST_F(SocketManagerTest, AHandlerThatDisconnectsEndsTheDeliveryWithTheDisconnectEvent) {
  NodePeer server;
  SocketManager socket(server.Url());
  // Events and the disconnect reason share one list so that their order relative to each other is
  // checked as well.
  std::vector<std::string> delivered;
  socket.OnConnect([&] { socket.Emit("BURST", Json{{"count", 200}}); });
  socket.OnDisconnect([&](const std::string& reason) { delivered.push_back(reason); });
  socket.On("SEQ", [&](const Json& payload) {
    delivered.push_back("SEQ " + std::to_string(payload["i"].get<int>()));
    if (payload["i"] == 3) socket.Disconnect();
  });
  socket.On("BURST_DONE", [&](const Json&) { delivered.push_back("BURST_DONE"); });
  ASSERT_TRUE(PumpUntil([&] { return !delivered.empty() && delivered.back() == "io client disconnect"; }));
  // Anything delivered after the disconnect event would be appended in this time and break the
  // exact comparison below.
  PumpFor(300ms);
  EXPECT_EQ(delivered, (std::vector<std::string>{"SEQ 0", "SEQ 1", "SEQ 2", "SEQ 3", "io client disconnect"}));
}

TEST_F(SocketManagerTest, AThrowingHandlerIsLoggedAndDeliveryGoesOn) {
  NodePeer server;
  Recorder client(server.Url());
  client.socket->On("SEQ", [](const Json& payload) {
    // The burst is 0, 1, 2, so the throw falls in the middle: event 2 and BURST_DONE still have to
    // be delivered after it. An exception that escaped the manager would end the test inside the
    // pump.
    if (payload["i"] == 1) throw std::runtime_error("bad payload");
  });
  ASSERT_TRUE(client.WaitConnected());
  client.socket->Emit("BURST", Json{{"count", 3}});
  ASSERT_TRUE(client.WaitFor("BURST_DONE"));
  EXPECT_TRUE(client.socket->IsConnected());
}

TEST_F(SocketManagerTest, UnusableServersNeverCrashTheGame) {
  {
    SocketManager badUrl("not a url");
    // With an unusable URL neither the constructor nor Emit may throw; the message simply has no
    // connection to go out on.
    badUrl.Emit("SETUP", SetupPayload());
    PumpFor(100ms);
    EXPECT_FALSE(badUrl.IsConnected());
  }
  NodePeer garbage({}, 0, "garbage-peer.js");  // answers every request with nonsense
  SocketManager::Options quick;
  // Short delays fit many refused attempts into the time pumped below.
  quick.reconnectionDelayMs = 50;
  quick.reconnectionDelayMaxMs = 100;
  Recorder client(garbage.Url(), quick);
  PumpFor(1500ms);  // many attempts, each refused
  EXPECT_EQ(client.connects, 0);
  client.socket.reset();
  // The client was still in its retry cycle when its manager was destroyed, so this shows that
  // destruction ends the retries too.
  ASSERT_TRUE(PumpUntil([] { return SocketManager::LiveIoThreads() == 0; }));
}

TEST_F(SocketManagerTest, HttpsVerifiesTheServerCertificate) {
  // The process id keeps test runs going on at the same time out of each other's files.
  auto dir = std::filesystem::temp_directory_path() / ("janken-sio-tls-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::string cert = (dir / "cert.pem").string(), key = (dir / "key.pem").string();
  std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1"
                        " -addext subjectAltName=IP:127.0.0.1 -keyout '" + key + "' -out '" + cert +
                        "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << "openssl could not make a test certificate";

  NodePeer server({"--tls", cert, key});
  SocketManager::Options trusting;
  // The certificate is self-signed, so it serves as its own authority. This option is the only
  // difference between the two clients.
  trusting.caFile = cert;
  Recorder trusted(server.Url("https"), trusting);
  Recorder untrusted(server.Url("https"));
  ASSERT_TRUE(trusted.WaitConnected());
  ASSERT_TRUE(PumpUntil([&] { return trusted.Ask("TRANSPORT")["name"] == "websocket"; }));  // wss
  trusted.socket->Emit("ECHO", Json{{"secure", true}});
  ASSERT_TRUE(trusted.WaitFor("ECHO"));
  PumpFor(1000ms);
  // The trusted client has talked to the same server by now, so a server that is down cannot be
  // the cause of this zero.
  EXPECT_EQ(untrusted.connects, 0);  // a certificate nobody vouches for is refused
  std::filesystem::remove_all(dir);
}

TEST_F(SocketManagerTest, SioCatPrintsEventsAsJsonLinesAndEmitsWhatItReads) {
  std::string tool = std::string(JANKEN_BINARY_DIR) + "/engine/net/sio-cat";
  ASSERT_TRUE(std::filesystem::exists(tool)) << "build the sio-cat target first";
  NodePeer server;
  std::string base = "http://127.0.0.1:" + std::to_string(server.port());
  // The shell's printf writes each argument on its own line. The third has broken JSON: it must
  // add nothing to the output and must not keep KICK from being sent. Error output is discarded so
  // that only JSON lines reach the parser.
  std::string command = "printf '%s\\n' 'SETUP {\"name\":\"Al\",\"character\":\"boylee\"}' 'NOARG' 'BAD {oops' "
                        "'KICK' | '" + tool + "' --linger 2 " + base + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::vector<Json> lines;
  char buffer[4096];
  while (fgets(buffer, sizeof buffer, pipe)) lines.push_back(Json::parse(buffer));
  // A pipeline's status is that of its last command, so this is the exit status of sio-cat: being
  // kicked by the server still counts as a normal end.
  EXPECT_EQ(pclose(pipe), 0);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0]["event"], "connect");
  EXPECT_FALSE(lines[0]["id"].get<std::string>().empty());
  EXPECT_EQ(lines[1]["event"], "SETUP_SEEN");
  // Two plain strings make an array, not an object, because an object needs each element to be a
  // name and value pair itself.
  EXPECT_EQ(lines[1]["data"]["keys"], Json({"name", "character"}));
  EXPECT_EQ(lines[2], Json({{"event", "NOARG_SEEN"}, {"data", {{"argc", 0}}}}));
  EXPECT_EQ(lines[3], Json({{"event", "disconnect"}, {"id", lines[0]["id"]}, {"reason", "io server disconnect"}}));
}

TEST_F(SocketManagerTest, AnAttemptThatGetsNoAnswerTimesOutAndIsRetried) {
  // A server that accepts connections and never says a word.
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Zeroed, so the port stays 0 and bind picks a free one; getsockname reads it back for the URL.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 16), 0);
  socklen_t length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/socket.io/";

  SocketManager::Options quick;
  quick.timeoutMs = 200;
  quick.reconnectionDelayMs = 50;
  quick.reconnectionDelayMaxMs = 100;
  // The accepted sockets are kept open until the manager is gone. Closing one early would end its
  // attempt as a closed connection instead of a timeout.
  std::vector<int> accepted;
  {
    SocketManager socket(url, quick);
    auto giveUp = std::chrono::steady_clock::now() + 15s;
    // No frame hooks run in this loop, so the timeouts and retries have to happen without any help
    // from the frame loop.
    while (accepted.size() < 3 && std::chrono::steady_clock::now() < giveUp) {
      pollfd p{listener, POLLIN, 0};
      // Polling for at most 50 ms lets the loop look at its deadline again; a bare accept would
      // block for good if no further attempt came.
      if (poll(&p, 1, 50) > 0) accepted.push_back(accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
    }
    EXPECT_FALSE(socket.IsConnected());
  }
  EXPECT_GE(accepted.size(), 3u);  // each timed-out attempt is followed by a fresh one
  for (int fd : accepted) close(fd);
  close(listener);
  EXPECT_TRUE(SocketManager::WaitForIoThreads(5s));
}
