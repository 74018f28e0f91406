// The public match scene through a fault proxy to the real game server: the connection cut at
// each phase of a run, for a short and a long outage and for longer than the server keeps a
// session; a restarted server; no server at all. After each: the run's numbers are the server's,
// nothing hangs, and back always leaves.
#include <functional>
#include <regex>
#include <set>

#include "engine/render/input.h"
#include "engine/render/text.h"
#include "engine/net/socket_manager.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "fault_proxy.h"
#include "online/exit_online_mode.h"
#include "online/offline_panel.h"
#include "online/online_mode_session.h"
#include "online/public_online_controller.h"
#include "widgets/attack_options.h"
#include "online_fixture.h"
#include "shell/scene_loader_manager.h"
#include "shell/transition_doors.h"

namespace {
using namespace std::chrono_literals;

PublicOnlineController* PublicController() { return engine::FindObjectOfType<PublicOnlineController>(); }
OnlineModeSession* Session() { return engine::FindObjectOfType<OnlineModeSession>(); }

bool Tap(const std::string& name) {
  auto* go = engine::World::Get().Find(name);
  return go && go->activeInHierarchy() && engine::Input::Tap(go);
}

std::string TextOf(const std::string& name) {
  auto* go = engine::World::Get().Find(name);
  auto* t = go ? go->GetComponent<engine::Text>() : nullptr;
  return t ? t->text : "<none>";
}

int Games() {
  auto* s = Session();
  return s ? s->GetVictories() + s->GetDefeats() + s->GetTies() : -1;
}

bool PicksOpen() {
  auto* c = PublicController();
  auto* doors = TransitionDoors::_this;
  return c && c->room && !c->attackSelected && !c->inGameRoutine && !c->IsOffline() && doors && doors->isOpen &&
         !doors->isOpening() && c->attackOptions && c->attackOptions->gameObject()->activeSelf();
}

// Where in a run the connection is cut.
struct Phase {
  const char* name;
  std::function<bool()> reached;  // run frames until this holds
  bool pickFirst;                 // a hand is given before waiting for the phase
};

const Phase kPhases[] = {
    // Once the server has spoken: a connection that has had no event yet has nothing to resume from.
    {"WaitingForARival", [] { return !PublicController()->IsOffline() && !PublicController()->room && TextOf("GameMessage") == "Looking for a rival…"; },
     false},
    {"DoorsOpening", [] { return PublicController()->room && TransitionDoors::_this->isOpening(); }, false},
    {"PicksOpen", PicksOpen, false},
    {"Staging", [] { return PublicController()->inGameRoutine; }, true},
    {"Results", [] { return Games() > 0 && !PublicController()->inGameRoutine; }, true},
};

}  // namespace

class PublicConnectionFaults : public OnlineTest {
 protected:
  // Plays hands until `games` more games have been booked.
  void Play(int games) {
    int target = Games() + games;
    for (int round = 0; round < 20 && Games() < target; ++round) {
      ASSERT_TRUE(RunUntil([] { return PicksOpen() || (PublicController()->room && PublicController()->attackSelected); }, 40))
          << TextOf("GameMessage");
      if (PicksOpen()) {
        ASSERT_TRUE(Tap("SelectScissors"));
      }
      int before = Games();
      ASSERT_TRUE(RunUntil([&] { return Games() > before && !PublicController()->inGameRoutine; }, 40));
    }
    ASSERT_GE(Games(), target);
  }
  // The server's record of this player's games, from its log.
  struct Tally {
    int wins = 0, losses = 0, ties = 0;
  };
  static Tally ServerTally(GameServer& server) {
    static const std::regex player("\"player\":\"([^\"]+)\""), winner("\"winner\":(null|\"([^\"]*)\")");
    Tally tally;
    auto joins = server.LogLines("\"public.join\"");
    std::smatch m;
    if (joins.empty() || !std::regex_search(joins[0], m, player)) return tally;
    const std::string me = m[1];
    static const std::regex room("\"room\":\"([^\"]+)\"");
    std::set<std::string> mine;  // the rooms of this player's games
    for (const auto& line : server.LogLines("\"public.open\""))
      if (line.find("\"" + me + "\"") != std::string::npos && std::regex_search(line, m, room)) mine.insert(m[1]);
    for (const auto& line : server.LogLines("\"public.results\"")) {
      if (!std::regex_search(line, m, room) || !mine.count(m[1]) || !std::regex_search(line, m, winner)) continue;
      if (m[1] == "null") ++tally.ties;
      else if (m[2] == me) ++tally.wins;
      else ++tally.losses;
    }
    return tally;
  }
  // The client's count of the run equals the server's; then the exit dialog leads to the results,
  // which show the server's totals of the same run.
  void LeaveAndCompare(GameServer& server) {
    auto* s = Session();
    ASSERT_TRUE(RunUntil([] { return !PublicController()->inGameRoutine; }));
    Tally before = ServerTally(server);
    EXPECT_EQ(s->GetVictories(), before.wins);
    EXPECT_EQ(s->GetDefeats(), before.losses);
    EXPECT_EQ(s->GetTies(), before.ties);
    ASSERT_TRUE(Tap("ShowExitDialog"));
    RunFor(0.2);
    ASSERT_TRUE(Tap("Confirm"));
    ASSERT_TRUE(RunUntil([] { return SceneIs("PublicOnlineModeResults"); }, 30));
    Tally after = ServerTally(server);  // leaving a game in progress costs it
    EXPECT_EQ(TextOf("VictoriesResults"), std::to_string(after.wins));
    EXPECT_EQ(TextOf("DefeatsResults"), std::to_string(after.losses));
    EXPECT_LE(after.losses - before.losses, 1);
    EXPECT_EQ(server.LogLines("\"public.join\"").size(), 1u) << "one run, never a fresh one";
  }
};

// Outages the server rides out (its grace period is longer): the run goes on where it was.
struct PublicRiddenOutCut {
  const Phase* phase;
  std::chrono::milliseconds cut;
};
class PublicCutRiddenOut : public PublicConnectionFaults, public ::testing::WithParamInterface<PublicRiddenOutCut> {};

TEST_P(PublicCutRiddenOut, IsResumedAndTheRunGoesOn) {
  const Phase& phase = *GetParam().phase;
  const auto cut = GetParam().cut;
  GameServer server({"JANKEN_CPU_WAIT_MS=700", "JANKEN_PAIR_DELAY_MS=50", "JANKEN_TRIPLE_CHANCE=0"});
  FaultProxy proxy(server.port());
  EnterPublicScene(proxy.BaseUrl());
  ASSERT_TRUE(RunUntil([] { return PublicController() && !PublicController()->IsOffline(); }));
  ASSERT_TRUE(PublicController()->connection.manager->ServerKeepsSessions());
  if (phase.pickFirst) {
    ASSERT_TRUE(RunUntil(PicksOpen, 30));
    ASSERT_TRUE(Tap("SelectScissors"));
  }
  ASSERT_TRUE(RunUntil(phase.reached, 30));
  int gamesBefore = Games();

  proxy.Cut(cut);
  ASSERT_TRUE(RunUntil([] { return PublicController()->IsOffline(); }, 10));
  // Offline: the panel shows the wait; no door opens and no hand goes out.
  auto* panel = PublicController()->offlinePanel.get();
  ASSERT_TRUE(RunUntil([&] { return panel->IsShown(); }, 5));
  RunFor(0.3);
  EXPECT_EQ(TextOf("OfflineTitle").rfind("Reconnecting", 0), 0u) << TextOf("OfflineTitle");
  EXPECT_FALSE(TransitionDoors::_this->isOpening()) << "no door opens offline";
  int turn = PublicController()->currentTurn;
  Tap("SelectRock");
  PublicController()->SelectPaper();  // even a call that bypasses the shade
  EXPECT_EQ(PublicController()->currentTurn, turn) << "no pick is taken offline";

  ASSERT_TRUE(RunUntil([] { return !PublicController()->IsOffline() || PublicController()->SessionLost(); }, cut.count() / 1000.0 + 20));
  ASSERT_FALSE(PublicController()->SessionLost()) << "the server kept the session";
  EXPECT_FALSE(panel->IsShown());
  EXPECT_GE(Games(), gamesBefore) << "nothing booked before the cut is lost";
  Play(1);
  LeaveAndCompare(server);
}

std::vector<PublicRiddenOutCut> PublicRiddenOutCuts() {
  std::vector<PublicRiddenOutCut> cuts;
  for (auto cut : {2000ms, 10000ms})
    for (const auto& phase : kPhases) cuts.push_back({&phase, cut});
  return cuts;
}
INSTANTIATE_TEST_SUITE_P(AtEachPhase, PublicCutRiddenOut, ::testing::ValuesIn(PublicRiddenOutCuts()),
                         [](const auto& info) {
                           return std::string(info.param.phase->name) + "_For" +
                                  std::to_string(info.param.cut.count() / 1000) + "s";
                         });

// Longer than the server keeps a session (its grace shortened to 1 s), or a restarted server: a
// clear message, then the mode selection; never a fresh run begun unasked.
struct LostSession {
  const char* name;
  const Phase* phase;
  bool restart;
};
class PublicSessionLost : public PublicConnectionFaults, public ::testing::WithParamInterface<LostSession> {};

TEST_P(PublicSessionLost, SaysSoAndReturnsToTheModeSelection) {
  const LostSession& c = GetParam();
  std::vector<std::string> env{"JANKEN_CPU_WAIT_MS=700", "JANKEN_PAIR_DELAY_MS=50", "JANKEN_TRIPLE_CHANCE=0",
                               "JANKEN_GRACE_MS=1000"};
  auto server = std::make_unique<GameServer>(env);
  FaultProxy proxy(server->port());
  EnterPublicScene(proxy.BaseUrl());
  ASSERT_TRUE(RunUntil([] { return PublicController() && !PublicController()->IsOffline(); }));
  if (c.phase->pickFirst) {
    ASSERT_TRUE(RunUntil(PicksOpen, 30));
    ASSERT_TRUE(Tap("SelectScissors"));
  }
  ASSERT_TRUE(RunUntil(c.phase->reached, 30));
  if (c.restart) {
    server = std::make_unique<GameServer>(env);
    proxy.Retarget(server->port());
    proxy.Cut(300ms);
  } else {
    proxy.Cut(3000ms);
  }
  ASSERT_TRUE(RunUntil([] { return PublicController() && PublicController()->SessionLost(); }, 30));
  EXPECT_EQ(TextOf("OfflineTitle"), "The connection was lost for too long: this game could not be resumed.");
  EXPECT_TRUE(server->LogLines("\"public.join\"").empty() || !c.restart) << "no fresh run on the new server";
  ASSERT_TRUE(RunUntil([] { return SceneIs("OnlineModeSelectionType"); }, 30));
  if (!c.restart) {
    EXPECT_EQ(server->LogLines("\"public.join\"").size(), 1u) << "no fresh run";
  }
}

std::vector<LostSession> PublicLostSessions() {
  std::vector<LostSession> cases;
  for (const auto& phase : kPhases) cases.push_back({phase.name, &phase, false});
  cases.push_back({"ServerRestarted", &kPhases[2], true});
  return cases;
}
INSTANTIATE_TEST_SUITE_P(AtEachPhase, PublicSessionLost, ::testing::ValuesIn(PublicLostSessions()),
                         [](const auto& info) {
                           return std::string(info.param.name) + (info.param.restart ? "" : "_CutLongerThanTheGrace");
                         });

TEST_F(PublicConnectionFaults, NoServerAtAllOffersRetryAndBack) {
  FaultProxy proxy(1);  // nothing listens behind it
  EnterPublicScene(proxy.BaseUrl());
  auto* panel = PublicController()->offlinePanel.get();
  ASSERT_TRUE(RunUntil([&] { return panel->shade->activeSelf(); }, 5));
  EXPECT_EQ(TextOf("OfflineTitle"), "Connecting…");
  EXPECT_FALSE(Tap("RetryConnection")) << "no buttons while still trying";
  // Only the back key's own button: it asks before leaving, as the key does now.
  ASSERT_TRUE(Tap("Back"));
  ASSERT_TRUE(RunUntil([] { return engine::FindObjectOfType<ExitOnlineMode>() != nullptr; }, 2));
  RunFor(0.6);
  ASSERT_TRUE(Tap("Cancel"));
  ASSERT_TRUE(RunUntil([] { return engine::FindObjectOfType<ExitOnlineMode>() == nullptr; }, 2));
  ASSERT_TRUE(RunUntil([&] { return panel->GaveUp(); }, 60));
  EXPECT_EQ(TextOf("OfflineTitle").rfind("The game server cannot be reached", 0), 0u) << TextOf("OfflineTitle");
  EXPECT_EQ(TextOf("OfflineWaited"), "20 s");
  ASSERT_TRUE(Tap("RetryConnection"));
  EXPECT_FALSE(panel->GaveUp()) << "a retry waits again";
  EXPECT_EQ(TextOf("OfflineTitle"), "Connecting…");
  ASSERT_TRUE(RunUntil([&] { return panel->GaveUp(); }, 60));
  ASSERT_TRUE(Tap("LeaveOffline"));
  ASSERT_TRUE(RunUntil([] { return SceneIs("OnlineModeSelectionType"); }, 10));
}

// Leaving while offline: the back key still opens the exit dialog over the shade, and the leave
// goes out once the session is back, so the server ends this run (not a new one) with its totals.
TEST_F(PublicConnectionFaults, ALeaveConfirmedOfflineIsSentToTheResumedSession) {
  GameServer server({"JANKEN_CPU_WAIT_MS=700", "JANKEN_PAIR_DELAY_MS=50", "JANKEN_TRIPLE_CHANCE=0"});
  FaultProxy proxy(server.port());
  EnterPublicScene(proxy.BaseUrl());
  Play(1);
  int victories = Session()->GetVictories();
  proxy.Cut(3000ms);
  ASSERT_TRUE(RunUntil([] { return PublicController()->IsOffline(); }, 10));
  engine::Input::PressBack();
  RunFor(0.3);
  ASSERT_TRUE(Tap("Confirm")) << "the exit dialog stands over the offline shade";
  ASSERT_TRUE(RunUntil([] { return SceneIs("PublicOnlineModeResults"); }, 30));
  auto ends = server.LogLines("\"public.end\"");
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_NE(ends[0].find("\"reason\":\"left\""), std::string::npos) << ends[0];
  EXPECT_EQ(TextOf("VictoriesResults"), std::to_string(victories));
  EXPECT_EQ(server.LogLines("\"public.join\"").size(), 1u);
}
