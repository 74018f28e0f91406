// The game's side of our game service against the real server: the account and its owner-only
// token file, climbs on the global boards, achievements queued offline and merged, and a move to
// another device with a transfer code.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/atomic_file.h"
#include "engine/platform.h"
#include "online_fixture.h"
#include "rules/game_service_ids.h"
#include "shell/local_game_service.h"
#include "shell/online_game_service.h"

namespace {

class GameServiceTest : public OnlineTest {
 protected:
  void TearDown() override {
    OnlineGameService::ResetForTests();
    LocalGameService::ResetForTests();
    OnlineTest::TearDown();
  }

  /// A device of its own: a data folder, signed in to the local service, talking to `server`.
  void UseDevice(const std::string& name, const GameServer& server) {
    OnlineGameService::ResetForTests();
    LocalGameService::ResetForTests();
    std::string dir = dataDir_ + "/" + name;
    std::filesystem::create_directories(dir);
    engine::Platform::SetDataPath(dir);
    if (!std::filesystem::exists(LocalGameService::StorePath()))
      engine::WriteFileAtomically(LocalGameService::StorePath(), R"({"profile":{"signedIn":true,"name":"P"}})");
    LocalGameService::Authenticate(SignInPrompt::CanPromptOnce, {});
    OnlineGameService::Configure(server.BaseUrl());
  }

  static bool Settled() {
    return RunUntil([] { return OnlineGameService::Pending() == 0; });
  }

  static bool SignIn(const std::string& name) {
    bool done = false, made = false;
    OnlineGameService::EnsureAccount(name, [&](bool ok) { done = true, made = ok; });
    return RunUntil([&] { return done; }) && Settled() && made;
  }

  static std::vector<OnlineGameService::BoardEntry> Board(const std::string& board, bool aroundMe) {
    bool done = false;
    std::vector<OnlineGameService::BoardEntry> got;
    OnlineGameService::FetchBoard(board, OnlineGameService::Period::AllTime, aroundMe, 10,
                                  [&](bool, std::vector<OnlineGameService::BoardEntry> e) { done = true, got = e; });
    RunUntil([&] { return done; });
    return got;
  }

  static void Unlock(const std::string& id) {
    LocalGameService::ReportProgress(id, 100, {});
    OnlineGameService::AchievementUnlocked(id);
    Settled();
  }
};

TEST_F(GameServiceTest, AccountKeepsItsTokenOwnerOnlyAndAClimbReachesTheGlobalBoards) {
  GameServer server;
  UseDevice("phone", server);
  EXPECT_FALSE(OnlineGameService::HasAccount());
  ASSERT_TRUE(SignIn("Climber"));
  struct stat st {};
  ASSERT_EQ(stat(OnlineGameService::AccountPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the token's file is the player's own";
  std::string file;
  engine::ReadWholeFile(OnlineGameService::AccountPath(), file);
  EXPECT_NE(file.find(OnlineGameService::Token()), std::string::npos);
  for (const auto& line : server.LogLines(""))
    EXPECT_EQ(line.find(OnlineGameService::Token()), std::string::npos) << "the server never logs the token";

  OnlineGameService::ClimbStarted();
  ASSERT_TRUE(Settled());
  OnlineGameService::ClimbFinished(1, 50, 1, 1);
  ASSERT_TRUE(Settled());
  auto around = Board(Leaderboards::FLOORMASTER, true);
  ASSERT_EQ(around.size(), 1u);
  EXPECT_EQ(around[0].playerId, OnlineGameService::PlayerId());
  EXPECT_EQ(around[0].name, "Climber");
  EXPECT_EQ(around[0].score, 1);
  EXPECT_EQ(Board(Leaderboards::MAXSCORE, false).at(0).score, 50);
  // A new online name shows on the boards.
  OnlineGameService::Rename("Climber Two");
  ASSERT_TRUE(Settled());
  EXPECT_EQ(Board(Leaderboards::FLOORMASTER, true).at(0).name, "Climber Two");

  // A result the rules cannot produce is refused, and not sent again and again.
  OnlineGameService::ClimbStarted();
  Settled();
  OnlineGameService::ClimbFinished(1, 999999, 1, 1);
  ASSERT_TRUE(Settled());
  EXPECT_EQ(Board(Leaderboards::MAXSCORE, true).at(0).score, 50);
  engine::ReadWholeFile(OnlineGameService::AccountPath(), file);
  EXPECT_TRUE(nlohmann::json::parse(file).value("pendingClimbs", nlohmann::json::array()).empty());
}

TEST_F(GameServiceTest, ResultsForAnUnreachableServerWaitOnTheDevice) {
  auto server = std::make_unique<GameServer>();
  UseDevice("phone", *server);
  ASSERT_TRUE(SignIn("Patient"));
  OnlineGameService::ClimbStarted();
  ASSERT_TRUE(Settled());
  std::string url = server->BaseUrl();
  // The server goes away mid-climb: the achievement and the result wait on this device.
  server.reset();
  Unlock(GPGSIds::achievement_floor_10);
  OnlineGameService::ClimbFinished(3, 120, 2, 3);
  ASSERT_TRUE(Settled());
  EXPECT_EQ(LocalGameService::UnlockedNotUploaded(), std::vector<std::string>{GPGSIds::achievement_floor_10});
  std::string file;
  engine::ReadWholeFile(OnlineGameService::AccountPath(), file);
  EXPECT_EQ(nlohmann::json::parse(file)["pendingClimbs"].size(), 1u);
  EXPECT_TRUE(OnlineGameService::HasAccount()) << "an unreachable server is not a lost account";
}

TEST_F(GameServiceTest, ATransferCodeMovesThePlayerAndMergesBothDevicesAchievements) {
  GameServer server;
  UseDevice("phone", server);
  ASSERT_TRUE(SignIn("Mover"));
  std::string playerId = OnlineGameService::PlayerId();
  Unlock(GPGSIds::achievement_floor_20);
  bool got = false;
  std::string code;
  OnlineGameService::RequestTransferCode([&](bool ok, std::string c) { got = ok, code = c; });
  ASSERT_TRUE(Settled());
  ASSERT_TRUE(got);
  ASSERT_EQ(code.size(), 8u);

  // The desktop was played on its own before, offline: its trophy waits in its local store.
  UseDevice("desktop", server);
  Unlock(GPGSIds::achievement_combo_x_10);
  ASSERT_TRUE(SignIn("Desk"));
  std::string error = "unset";
  OnlineGameService::ClaimTransferCode(code, [&](std::string e) { error = e; });
  ASSERT_TRUE(RunUntil([&] { return error != "unset"; }));
  ASSERT_TRUE(Settled());
  EXPECT_EQ(error, "");
  EXPECT_EQ(OnlineGameService::PlayerId(), playerId);
  EXPECT_EQ(LocalGameService::AchievementProgress(GPGSIds::achievement_floor_20), 100) << "the account's trophy";
  EXPECT_EQ(LocalGameService::AchievementProgress(GPGSIds::achievement_combo_x_10), 100) << "and its own";

  // Back on the phone, the account holds the desktop's trophy too.
  UseDevice("phone", server);
  bool synced = false;
  OnlineGameService::Sync([&] { synced = true; });
  ASSERT_TRUE(RunUntil([&] { return synced; }));
  EXPECT_EQ(LocalGameService::AchievementProgress(GPGSIds::achievement_combo_x_10), 100);

  OnlineGameService::ClaimTransferCode(code, [&](std::string e) { error = e; });
  ASSERT_TRUE(Settled());
  EXPECT_EQ(error, "CODE_UNKNOWN") << "a code is used once";
}

}  // namespace
