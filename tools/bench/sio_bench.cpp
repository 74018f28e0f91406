// bench_sio: emit → reply round trips against one local socket.io 4 server (tests/node/peer.js), for
// our client and for the npm socket.io-client on Node.js, over WebSocket and over long-polling.
//
//   bench_sio [--rounds N] [--warmup N]
// Prints a table and one JSON line per measurement. Run from the repository root.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "engine/net/socket_manager.h"
#include "tests/net/node_peer.h"

namespace {

using Clock = std::chrono::steady_clock;
using Json = nlohmann::ordered_json;

// A failed run returns an empty value, whose ok stays false. Successful runs fill the fields by
// position, so their order matters.
struct Figures {
  double roundTripsPerSecond = 0;
  double p50us = 0;
  double p99us = 0;
  bool ok = false;
};

// Needs a sorted, non-empty list and p from 0 to 100. For 5000 samples p = 99 reads index 4950; p
// = 100 would give 5000 and is held at 4999.
double Percentile(const std::vector<double>& sorted, double p) {
  size_t i = std::min(sorted.size() - 1, static_cast<size_t>(p / 100.0 * static_cast<double>(sorted.size())));
  return sorted[i];
}

// Our client. `blocking`: as a tool without a frame loop uses it, blocked until something arrives;
// otherwise as the game's frame loop does, draining what has arrived once per pass and never waiting
// (here passes follow each other at once, where the game's come once a frame).
Figures RunOurs(const std::string& url, bool websocket, int rounds, int warmup, bool blocking) {
  engine::net::SocketManager::Options options;
  options.upgrade = websocket;
  engine::net::SocketManager socket(url, options);
  int received = -1;
  socket.On("PONG", [&](const Json& payload) { received = payload["seq"].get<int>(); });

  auto waitUntil = [&](auto done) {
    auto giveUp = Clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (Clock::now() > giveUp) return false;
      if (blocking)
        socket.WaitForEvents(std::chrono::milliseconds(10));
      else
        std::this_thread::yield();  // the rest of a frame's work, without holding the core
      socket.DeliverEvents();
    }
    return true;
  };
  const char* want = websocket ? "websocket" : "polling";
  if (!waitUntil([&] { return socket.IsConnected() && socket.TransportName() == want; })) return {};

  std::vector<double> samples;
  samples.reserve(static_cast<size_t>(rounds));
  Clock::time_point started;
  for (int seq = 0; seq < warmup + rounds; ++seq) {
    if (seq == warmup) started = Clock::now();
    auto sentAt = Clock::now();
    socket.Emit("PING", Json{{"seq", seq}});
    if (!waitUntil([&] { return received == seq; })) return {};
    if (seq >= warmup) samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sentAt).count());
  }
  double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  std::sort(samples.begin(), samples.end());
  return {rounds / seconds, Percentile(samples, 50), Percentile(samples, 99), true};
}

// socket.io-client on Node.js, the same round trips.
Figures RunNode(const std::string& url, bool websocket, int rounds, int warmup) {
  // The URL is quoted because popen hands the line to a shell, where characters such as & would
  // otherwise end the command.
  std::string command = "node " + nettest::RepoRoot() + "/tests/node/bench-client.js '" + url + "' " +
                        std::to_string(rounds) + " " + std::to_string(warmup) + (websocket ? " websocket" : " polling");
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  std::string output;
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  // The output has been read to its end by now, so the child cannot be stuck on a full pipe. A
  // non-zero exit counts as a failed run.
  if (pclose(pipe) != 0) return {};
  // The false turns exceptions off: output that is not JSON comes back as a discarded value.
  auto doc = Json::parse(output, nullptr, false);
  if (doc.is_discarded()) return {};
  return {doc["roundTripsPerSecond"].get<double>(), doc["p50us"].get<double>(), doc["p99us"].get<double>(), true};
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5000;
  int warmup = 500;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string arg = argv[i];
    if (arg == "--rounds")
      rounds = std::max(1, std::atoi(argv[i + 1]));
    else if (arg == "--warmup")
      warmup = std::max(0, std::atoi(argv[i + 1]));
  }
  engine::SetLogQuiet(true);
  nettest::NodePeer server;
  std::string url = server.Url();
  std::printf("bench_sio: %d sequential PING -> PONG round trips per run, %d warm-up, server %s\n", rounds, warmup,
              url.c_str());
  std::printf("%-10s %-24s %14s %10s %10s\n", "transport", "client", "round trips/s", "p50 us", "p99 us");
  int status = 0;
  for (bool websocket : {true, false}) {
    const char* transport = websocket ? "websocket" : "polling";
    Figures ours = RunOurs(url, websocket, rounds, warmup, false);
    Figures blocking = RunOurs(url, websocket, rounds, warmup, true);
    Figures node = RunNode(url, websocket, rounds, warmup);
    for (auto [name, f] : {std::pair{"janken_sio (C++)", ours}, std::pair{"janken_sio, blocking", blocking},
                           std::pair{"socket.io-client (Node)", node}}) {
      if (!f.ok) {
        std::printf("%-10s %-24s %14s\n", transport, name, "FAILED");
        status = 1;
        continue;
      }
      std::printf("%-10s %-24s %14.0f %10.1f %10.1f\n", transport, name, f.roundTripsPerSecond, f.p50us, f.p99us);
    }
    if (ours.ok && node.ok) {
      Json line = {{"transport", transport},
                   {"ours", {{"roundTripsPerSecond", ours.roundTripsPerSecond}, {"p50us", ours.p50us}, {"p99us", ours.p99us}}},
                   {"oursBlocking", {{"roundTripsPerSecond", blocking.roundTripsPerSecond}, {"p50us", blocking.p50us}, {"p99us", blocking.p99us}}},
                   {"node", {{"roundTripsPerSecond", node.roundTripsPerSecond}, {"p50us", node.p50us}, {"p99us", node.p99us}}},
                   {"throughputRatio", ours.roundTripsPerSecond / node.roundTripsPerSecond},
                   {"p50Ratio", ours.p50us / node.p50us}};
      std::printf("%s\n", line.dump().c_str());
    }
  }
  return status;
}
