// Leaving and losing the connection at each moment of a public game's opening doors: the leave
// always reaches the results, and a drop turns the doors round, then opens them on the same game
// once the connection is back.
#include "engine/render/input.h"
#include "engine/render/text.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "fault_proxy.h"
#include "online/public_online_controller.h"
#include "online/public_online_mode_results.h"
#include "online_fixture.h"
#include "shell/scene_loader_manager.h"
#include "shell/transition_doors.h"
#include "widgets/attack_options.h"

namespace {
using namespace std::chrono_literals;

PublicOnlineController* Puoc() { return engine::FindObjectOfType<PublicOnlineController>(); }

bool Tap(const std::string& name) {
  auto* go = engine::World::Get().Find(name);
  return go && go->activeInHierarchy() && engine::Input::Tap(go);
}

bool Opening() {
  auto* c = Puoc();
  return c && c->room && TransitionDoors::_this->isOpening();
}

bool PicksOpen() {
  auto* c = Puoc();
  auto* doors = TransitionDoors::_this;
  return c && c->room && !c->attackSelected && !c->inGameRoutine && !c->IsOffline() && doors->isOpen &&
         !doors->isOpening() && c->attackOptions->gameObject()->activeSelf();
}

// An opening takes about 25 frames of the tests' 20 ms: every third frame of it, and just after.
constexpr int kMoments[] = {0, 3, 6, 9, 12, 15, 18, 21, 24, 27};
}  // namespace

// Each case is one moment, from a fresh run of its own.
class PublicDoorMoments : public OnlineTest, public ::testing::WithParamInterface<int> {};

TEST_P(PublicDoorMoments, LeavingReachesTheResults) {
  const int moment = GetParam();
  GameServer server({"JANKEN_CPU_WAIT_MS=200", "JANKEN_PAIR_DELAY_MS=20", "JANKEN_TRIPLE_CHANCE=0"});
  EnterPublicScene(server.BaseUrl());
  SCOPED_TRACE("leave confirmed " + std::to_string(moment) + " frames into the opening");
  ASSERT_TRUE(RunUntil(Opening, 30));
  for (int i = 0; i < moment; ++i) Frame();
  Puoc()->Back();  // what the exit dialog's Confirm does
  ASSERT_TRUE(RunUntil([] { return SceneIs("PublicOnlineModeResults"); }, 20))
      << "no hang behind the doors: scene " << engine::SceneManager::ActiveSceneName() << " transition "
      << SceneLoaderManager::transitionInProgress << " opening " << TransitionDoors::_this->isOpening()
      << " closing " << TransitionDoors::_this->isClosing() << " open " << TransitionDoors::_this->isOpen
      << " controller " << (Puoc() != nullptr) << " ever " << (Puoc() && Puoc()->DoorsEverOpened());
  EXPECT_FALSE(TransitionDoors::_this->isOpening());
  EXPECT_FALSE(TransitionDoors::_this->isClosing());
  engine::FindObjectOfType<PublicOnlineModeResults>()->Retry();
  ASSERT_TRUE(RunUntil([] { return engine::SceneManager::ActiveSceneName() == "PublicOnlineMode" && Puoc(); }));
}

TEST_P(PublicDoorMoments, ADropTurnsTheDoorsAndResumesTheGame) {
  const int moment = GetParam();
  GameServer server({"JANKEN_CPU_WAIT_MS=200", "JANKEN_PAIR_DELAY_MS=20", "JANKEN_TRIPLE_CHANCE=0"});
  FaultProxy proxy(server.port());
  EnterPublicScene(proxy.BaseUrl());
  SCOPED_TRACE("dropped " + std::to_string(moment) + " frames into the opening");
  ASSERT_TRUE(RunUntil(Opening, 30)) << engine::SceneManager::ActiveSceneName();
  std::string room = *Puoc()->room;
  for (int i = 0; i < moment; ++i) Frame();
  proxy.Cut(1000ms);
  ASSERT_TRUE(RunUntil([] { return Puoc()->IsOffline(); }, 10));
  bool wasOpening = TransitionDoors::_this->isOpening();
  // Offline, doors still opening turn round and come to rest shut; doors already open stay
  // open under the shade. Either way no hand can be given.
  ASSERT_TRUE(RunUntil([] { return !TransitionDoors::_this->isOpening() && !TransitionDoors::_this->isClosing(); }, 5));
  if (Puoc()->IsOffline()) {
    if (wasOpening) {
      EXPECT_FALSE(TransitionDoors::_this->isOpen);
    }
    EXPECT_FALSE(Puoc()->attackOptions->gameObject()->activeSelf());
  }
  // Back online: the same game opens and takes the hand.
  ASSERT_TRUE(RunUntil(PicksOpen, 30));
  EXPECT_EQ(*Puoc()->room, room);
  // Played to its end (a tie replays in the same room).
  ASSERT_TRUE(RunUntil(
      [] {
        if (!Puoc()) return true;  // on the way to the results
        if (PicksOpen()) Tap("SelectRock");
        return !Puoc()->room && !Puoc()->inGameRoutine;
      },
      60));
}

INSTANTIATE_TEST_SUITE_P(AtEachMomentOfAnOpening, PublicDoorMoments, ::testing::ValuesIn(kMoments),
                         [](const auto& info) { return "Frame" + std::to_string(info.param); });
