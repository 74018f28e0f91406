// The online tests' ground: the real game server (server/dist/main.js) as a child process on a
// free port, and a clean headless run of the game's scenes with the network delivered between
// frames, as the frame loop does.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object.h"

/// `node server/dist/main.js` on 127.0.0.1 and a port of its choosing; killed when destroyed.
/// Its log lines (JSON, debug level) are kept for the tests to read.
class GameServer {
 public:
  /// `env` adds settings such as "JANKEN_CPU_WAIT_MS=300".
  explicit GameServer(std::vector<std::string> env = {});
  ~GameServer();
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  int port() const { return port_; }
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
  /// Reads what the server has logged so far; the lines that contain `text`.
  std::vector<std::string> LogLines(const std::string& text);

 private:
  int pid_ = -1;
  int out_ = -1;
  int port_ = 0;
  std::string log_;
  std::string dataDir_;
};

class OnlineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  static void Reset();
  /// The shell's and the online scenes, as the game registers them.
  static void RegisterScenes();

  /// One frame of the loop (no drawing), then the network's deliveries.
  static void Frame(float dt = 0.02f);
  /// Frames until `done` or `seconds` of wall-clock time; whether it came true.
  template <class F>
  static bool RunUntil(F done, double seconds = 20) {
    auto start = Now();
    while (!done()) {
      if (Now() - start > seconds) return done();
      Frame();
    }
    return true;
  }
  static void RunFor(double seconds) {
    RunUntil([] { return false; }, seconds);
  }
  static double Now();

  /// An online session as the selection screen leaves it: a name and a fighter.
  static class OnlineModeSession* MakeSession(const std::string& name, const std::string& fighter);
  /// Builds `scene` at once (with the kept objects), as the game's first scene.
  static void StartAt(const std::string& scene);
  /// Whether the active scene is `name` and its transition is over.
  static bool SceneIs(const std::string& name);
  /// From the mode type screen into the public scene against `serverUrl`, as the player goes.
  static void EnterPublicScene(const std::string& serverUrl);

  std::string dataDir_;
};
