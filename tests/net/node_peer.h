// Test helpers: a real socket.io server (tests/node/peer.js) run as a child process, and a client
// that records what it is delivered.
#pragma once
#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/frame_hooks.h"
#include "engine/net/socket_manager.h"

namespace nettest {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

/// The repository root (tests run from there; the source dir is the fallback).
std::string RepoRoot();

/// `node tests/node/<script>` listening on 127.0.0.1; killed when destroyed.
class NodePeer {
 public:
  /// `port` 0 lets the server pick a free one.
  explicit NodePeer(std::vector<std::string> args = {}, int port = 0, std::string script = "peer.js");
  ~NodePeer();
  NodePeer(const NodePeer&) = delete;
  NodePeer& operator=(const NodePeer&) = delete;

  int port() const { return port_; }
  std::string Url(const char* scheme = "http") const;
  void Kill();                   // SIGKILL, as a crash would
  void Pause() { kill(pid_, SIGSTOP); }   // alive but silent: a hung server
  void Resume() { kill(pid_, SIGCONT); }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

/// Runs the frame hooks (as the game's frame loop does) until `done` holds or `timeout` passes.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 15s);
/// Runs the frame hooks for `duration`.
void PumpFor(std::chrono::milliseconds duration);

/// A client that keeps everything it is delivered and checks it all arrives on this thread.
struct Recorder {
  explicit Recorder(const std::string& url, engine::net::SocketManager::Options options = {});

  std::unique_ptr<engine::net::SocketManager> socket;
  std::thread::id mainThread = std::this_thread::get_id();
  int connects = 0;
  int offMainThread = 0;
  std::vector<std::string> disconnects;
  std::vector<std::pair<std::string, Json>> events;
  std::function<void()> onConnect;  // e.g. send SETUP, as the controllers do

  int Count(const std::string& name) const;
  /// The payload of the latest `name`, or null.
  Json Last(const std::string& name) const;
  /// Waits for the `n`th `name` since the start.
  bool WaitFor(const std::string& name, int n = 1, std::chrono::milliseconds timeout = 15s);
  bool WaitConnected(int n = 1, std::chrono::milliseconds timeout = 15s);
  /// Asks the server and returns its answer event's payload (null if none came).
  Json Ask(const std::string& question, std::chrono::milliseconds timeout = 15s);
};

/// Threads and open file descriptors of this process.
int ThreadCount();
int OpenFdCount();

}  // namespace nettest
