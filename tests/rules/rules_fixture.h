// A clean world for every rules test: its own data folder (save file and preferences), no
// objects, no sequences, no plugged-in game service, a seeded random generator.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/platform.h"
#include "engine/random.h"
#include "engine/sequence.h"
#include "engine/time.h"
#include "rules/game_service_reports.h"
#include "rules/unlocked_characters.h"

class RulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    dataDir = (std::filesystem::temp_directory_path() /
               ("janken-rules-" + std::to_string(::getpid()) + "-" + std::to_string(counter++)))
                  .string();
    std::filesystem::remove_all(dataDir);
    engine::Platform::SetDataPath(dataDir);
    engine::SetLogQuiet(true);
    engine::Random::InitState(12345);
    engine::Time::Reset();
    UnlockedCharacters::ForgetForTests();
    GameServiceReports::ClearReporter();
    GameServiceReports::ClearHistory();
  }
  void TearDown() override {
    engine::SequenceScheduler::Get().Clear();
    engine::World::Get().Clear();
    GameServiceReports::ClearReporter();
    UnlockedCharacters::ForgetForTests();
    std::filesystem::remove_all(dataDir);
  }

  std::string SavePath() const { return dataDir + "/zndk.save"; }
  bool SaveExists() const { return std::filesystem::exists(SavePath()); }
  /// Files of the data folder whose name starts with `prefix`.
  std::vector<std::string> FilesStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(dataDir))
      if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path().filename().string());
    return out;
  }
  /// Plugs in a game-service reporter that records the achievements it receives.
  void PlugReporter() {
    GameServiceReports::SetReporter(
        [this](const std::string& id, float progress, bool) {
          reported.push_back(id);
          progresses.push_back(progress);
          return true;
        },
        [](const std::string&, long long) {});
  }
  /// One frame of the sequences and deferred destruction.
  void Frame(float dt = 0.02f) {
    engine::Time::Advance(dt);
    engine::World::Get().UpdateComponents();
    engine::SequenceScheduler::Get().Tick();
    engine::World::Get().FlushDestroyed();
  }

  std::string dataDir;
  std::vector<std::string> reported;
  std::vector<float> progresses;
};
