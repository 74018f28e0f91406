// The private room through a fault proxy to the real game server, with our own clients as the
// other players: the game's connection cut in the lobby, at its hands, while it watches, while
// the bracket shows and while the champion is on screen; short and long cuts are resumed and the
// room plays on to its (next) champion, cuts longer than the server keeps a seat or a restarted
// server say so and lead back to the question screen, and with no server at all back still leaves.
#include <functional>

#include "fault_proxy.h"
#include "online/offline_panel.h"
#include "online/online_tournament_displayer.h"
#include "private_room_fixture.h"
#include "room_guest.h"
#include "shell/transition_doors.h"

namespace {
using namespace std::chrono_literals;
const char* kHandButtons[] = {"SelectRock", "SelectPaper", "SelectScissors"};

bool PicksOpen() {
  auto* c = PrivateController();
  return c->currentPlayerInMatch && !c->attackSelected && !c->IsOffline() && c->attackOptions &&
         c->attackOptions->activeSelf() && TransitionDoors::_this->isOpen && !TransitionDoors::_this->isOpening();
}

struct Phase {
  const char* name;
  bool allVsAll;
  int size;
  std::function<bool()> reached;
  bool inLobbyAfter;  // the room is back in its lobby once resumed, for its owner to start again
};

const Phase kPhases[] = {
    {"Lobby", false, 2, [] { return PrivateController()->owner && PrivateController()->configLayer->activeSelf() && PrivateController()->DoorsEverOpened(); }, true},
    {"Picks", false, 2, PicksOpen, false},
    // The guests hold their hands while the game watches them (see the test).
    {"Spectating", true, 3,
     [] {
       auto* c = PrivateController();
       return !c->currentPlayerInMatch && !c->inGameRoutine && c->gameLayer->activeSelf() &&
              c->spectatorOptions->activeSelf() && TransitionDoors::_this->isOpen;
     },
     false},
    {"Bracket", false, 4, [] { return PrivateController()->phasesLayer && PrivateController()->phasesLayer->gameObject()->activeSelf(); },
     false},
    {"Champion", false, 2, [] { return PrivateController()->isShowingChampion; }, true},
};

bool InLobby() {
  auto* c = PrivateController();
  return c->owner && !c->isShowingChampion && c->configLayer->activeSelf() && c->startButton->interactable &&
         !c->IsOffline() && TransitionDoors::_this->isOpen && !TransitionDoors::_this->isOpening();
}

}  // namespace

class PrivateConnectionFaults : public PrivateOnlineTest {
 protected:
  // Hosts through the proxy, fills the room with guests (they play rock) and starts it.
  void HostRoom(const Phase& phase, FaultProxy& proxy, GameServer& server,
                std::vector<std::unique_ptr<RoomGuest>>& guests) {
    EnterFromQuestion(proxy.BaseUrl(), "");
    ASSERT_TRUE(RunUntil([] { return PrivateController()->DoorsEverOpened() && PrivateController()->owner; }));
    std::string code = Session()->GetCode().value_or("");
    ASSERT_FALSE(code.empty());
    if (phase.allVsAll) {
      ASSERT_TRUE(Tap("RequestNextType"));
      ASSERT_TRUE(RunUntil([] { return PrivateController()->typeIndex == 1; }, 5));
    }
    while (PrivateController()->maxPlayers < phase.size) {
      int before = PrivateController()->maxPlayers;
      ASSERT_TRUE(Tap("RequestMorePlayers"));
      ASSERT_TRUE(RunUntil([&] { return PrivateController()->maxPlayers != before; }, 5));
    }
    // Three different hands, so that no two guests tie for ever.
    const char* names[] = {"Ann", "Ben", "Cid"};
    for (int i = 0; i + 1 < phase.size; ++i)
      guests.push_back(std::make_unique<RoomGuest>(server.BaseUrl(), code, names[i], "oldman", i));
    guests_ = &guests;
    ASSERT_TRUE(RunUntil([&] {
      return static_cast<int>(PrivateController()->onlinePlayers.size()) == phase.size && PrivateController()->startButton->interactable;
    }));
  }
  // The game's part until `done`: at each of its matches, the hand that beats its opponent's (or
  // loses to it, so that the winner stays on and the game watches).
  bool PlayUntil(const std::function<bool()>& done, double seconds = 90, bool lose = false) {
    return RunUntil(
        [&] {
          if (done()) return true;
          if (!PicksOpen()) return false;
          for (auto& g : *guests_)
            if (g->Id() == PrivateController()->playerOneId || g->Id() == PrivateController()->playerTwoId) {
              Tap(kHandButtons[(g->hand + (lose ? 2 : 1)) % 3]);
              if (g->holdHands) g->PlayHands();  // a held opponent plays once the game has
            }
          return false;
        },
        seconds);
  }
  std::vector<std::unique_ptr<RoomGuest>>* guests_ = nullptr;
};

struct PrivateRiddenOutCut {
  const Phase* phase;
  std::chrono::milliseconds cut;
};
class PrivateCutRiddenOut : public PrivateConnectionFaults, public ::testing::WithParamInterface<PrivateRiddenOutCut> {};

TEST_P(PrivateCutRiddenOut, IsResumedAndTheRoomPlaysOn) {
  const Phase& phase = *GetParam().phase;
  const auto cut = GetParam().cut;
  GameServer server({"JANKEN_READY_TIMEOUT_MS=600000"});
  FaultProxy proxy(server.port());
  std::vector<std::unique_ptr<RoomGuest>> guests;
  HostRoom(phase, proxy, server, guests);
  for (auto& g : guests) g->holdHands = phase.allVsAll;
  if (phase.name != std::string("Lobby")) {
    ASSERT_TRUE(Tap("RequestStartMatches"));
  }
  ASSERT_TRUE(PlayUntil(phase.reached, 60, phase.allVsAll))
      << "in match " << PrivateController()->currentPlayerInMatch << " waiting " << PrivateController()->waitingForMatch << " spect "
      << PrivateController()->spectatorOptions->activeSelf() << " staging " << PrivateController()->inGameRoutine << " results "
      << guests[0]->All("RESULTS").size() << " matches " << guests[0]->All("MATCH").size() << " picks "
      << PicksOpen() << " attack " << PrivateController()->attackOptions->activeSelf() << " selected " << PrivateController()->attackSelected;
  const size_t finishes = guests[0]->All("FINISH").size();
  const int turns = PrivateController()->turns;

  proxy.Cut(cut);
  ASSERT_TRUE(RunUntil([] { return PrivateController()->IsOffline(); }, 10));
  ASSERT_TRUE(RunUntil([] { return PrivateController()->offlinePanel->IsShown(); }, 5));
  EXPECT_FALSE(PrivateController()->attackOptions->activeSelf()) << "no hand offline";
  EXPECT_FALSE(PrivateController()->spectatorOptions->activeSelf()) << "no horn offline";
  ASSERT_TRUE(RunUntil([] { return !PrivateController()->IsOffline() || PrivateController()->SessionLost(); }, cut.count() / 1000.0 + 20));
  ASSERT_FALSE(PrivateController()->SessionLost()) << "the server kept the seat";
  EXPECT_FALSE(PrivateController()->offlinePanel->IsShown());

  for (auto& g : guests) {
    if (!g->holdHands) continue;
    g->holdHands = false;
    g->PlayHands();  // the match the game watched goes on
  }
  if (phase.inLobbyAfter) {
    // Still the owner of the same room, with the same settings: a setting goes through, then the start.
    ASSERT_TRUE(RunUntil(InLobby, 20)) << "back in the lobby";
    EXPECT_EQ(static_cast<int>(PrivateController()->onlinePlayers.size()), phase.size);
    EXPECT_EQ(PrivateController()->maxPlayers, phase.size);
    EXPECT_EQ(PrivateController()->turns, turns);
    ASSERT_TRUE(Tap("RequestMoreTurns"));
    ASSERT_TRUE(RunUntil([&] { return PrivateController()->turns != turns; }, 10));
    ASSERT_TRUE(Tap("RequestStartMatches"));
  }
  ASSERT_TRUE(PlayUntil([] { return PrivateController()->isShowingChampion; })) << "the room plays on to its champion";
  // Each guest has seen the champions named before the cut and the one played since, no more.
  for (auto& g : guests) {
    ASSERT_TRUE(RunUntil([&] { return g->All("FINISH").size() >= finishes + 1; }, 10));
  }
  for (auto& g : guests) EXPECT_EQ(g->All("FINISH").size(), finishes + 1);
  if (!phase.allVsAll) {
    EXPECT_EQ(guests[0]->Last("FINISH").value("winner", ""), PrivateController()->connection.manager->Id())
      << "the game wins every match it plays, its seat kept through the cut";
  }
  // Back leaves: once the champion has had its moment, the exit dialog leads to the question screen.
  ASSERT_TRUE(RunUntil(InLobby, 20));
  engine::Input::PressBack();
  RunFor(0.3);
  ASSERT_TRUE(Tap("Confirm"));
  ASSERT_TRUE(RunUntil([] { return SceneIs("PrivateOnlineModeQuestion"); }, 20));
}

std::vector<PrivateRiddenOutCut> PrivateRiddenOutCuts() {
  std::vector<PrivateRiddenOutCut> cuts;
  for (const auto& phase : kPhases)
    for (auto cut : {2000ms, 10000ms}) cuts.push_back({&phase, cut});
  return cuts;
}
INSTANTIATE_TEST_SUITE_P(AtEachPhase, PrivateCutRiddenOut, ::testing::ValuesIn(PrivateRiddenOutCuts()),
                         [](const auto& info) {
                           return std::string(info.param.phase->name) + "_For" +
                                  std::to_string(info.param.cut.count() / 1000) + "s";
                         });

// Longer than the server keeps a seat (its grace shortened to 1 s), or a restarted server that
// knows nothing of the room.
struct LostSeat {
  const char* name;
  const Phase* phase;
  bool restart;
};
class PrivateSeatLost : public PrivateConnectionFaults, public ::testing::WithParamInterface<LostSeat> {};

TEST_P(PrivateSeatLost, SaysSoOnTheQuestionScreen) {
  const LostSeat& c = GetParam();
  const Phase& phase = *c.phase;
  const std::vector<std::string> env{"JANKEN_READY_TIMEOUT_MS=600000", "JANKEN_GRACE_MS=1000"};
  auto server = std::make_unique<GameServer>(env);
  FaultProxy proxy(server->port());
  std::vector<std::unique_ptr<RoomGuest>> guests;
  HostRoom(phase, proxy, *server, guests);
  if (phase.name != std::string("Lobby")) {
    ASSERT_TRUE(Tap("RequestStartMatches"));
  }
  ASSERT_TRUE(PlayUntil(phase.reached, 60));
  if (c.restart) {
    server = std::make_unique<GameServer>(env);
    proxy.Retarget(server->port());
    proxy.Cut(300ms);
  } else {
    proxy.Cut(3000ms);
  }
  ASSERT_TRUE(RunUntil([] { return PrivateController() && PrivateController()->SessionLost(); }, 30));
  EXPECT_EQ(TextOf("OfflineTitle"), "The connection was lost for too long: this game could not be resumed.");
  ASSERT_TRUE(RunUntil([] { return SceneIs("PrivateOnlineModeQuestion"); }, 30));
  // The question screen's banner carries the same message.
  auto* question = engine::FindObjectOfType<PrivateOnlineModeQuestionController>();
  ASSERT_TRUE(question && question->errorContainer);
  auto* banner = question->errorContainer.get();
  ASSERT_FALSE(banner->transform.children().empty());
  auto* text = banner->transform.children()[0]->gameObject()->GetComponent<engine::Text>();
  ASSERT_TRUE(text);
  EXPECT_TRUE(RunUntil([&] { return text->text == "The connection was lost for too long: this game could not be resumed."; }, 5))
      << text->text;
}

std::vector<LostSeat> PrivateLostSeats() {
  std::vector<LostSeat> cases;
  for (const auto& phase : kPhases)
    if (phase.size == 2) cases.push_back({phase.name, &phase, false});  // the loss does not depend on the size
  cases.push_back({"ServerRestarted", &kPhases[1], true});
  return cases;
}
INSTANTIATE_TEST_SUITE_P(AtEachPhase, PrivateSeatLost, ::testing::ValuesIn(PrivateLostSeats()),
                         [](const auto& info) {
                           return std::string(info.param.name) + (info.param.restart ? "" : "_CutLongerThanTheGrace");
                         });

// Nothing listens behind the proxy: the wait is shown, the game gives up with retry and back, and
// back leaves to the question screen.
TEST_F(PrivateConnectionFaults, NoServerAtAllOffersRetryAndBack) {
  FaultProxy proxy(1);
  EnterFromQuestion(proxy.BaseUrl(), "");
  auto* panel = PrivateController()->offlinePanel.get();
  ASSERT_TRUE(RunUntil([&] { return panel->shade->activeSelf(); }, 5));
  EXPECT_EQ(TextOf("OfflineTitle"), "Connecting…");
  ASSERT_TRUE(RunUntil([&] { return panel->GaveUp(); }, 60));
  EXPECT_EQ(TextOf("OfflineTitle").rfind("The game server cannot be reached", 0), 0u) << TextOf("OfflineTitle");
  EXPECT_EQ(TextOf("OfflineWaited"), "20 s");
  ASSERT_TRUE(Tap("RetryConnection"));
  EXPECT_FALSE(panel->GaveUp()) << "a retry waits again";
  ASSERT_TRUE(RunUntil([&] { return panel->GaveUp(); }, 60));
  engine::Input::PressBack();
  ASSERT_TRUE(RunUntil([] { return SceneIs("PrivateOnlineModeQuestion"); }, 10));
  EXPECT_TRUE(Session()->GetCode().value_or("").empty()) << "no room was made";
}
