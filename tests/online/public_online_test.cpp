// The public match scene against the real game server: a lone player is given the server's
// computer opponent, plays, and leaves for the results; and the ways out of a scene whose
// doors never opened.
#include <nlohmann/json.hpp>

#include "engine/render/input.h"
#include "engine/render/text.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "online/exit_online_mode.h"
#include "online/matching_wait.h"
#include "online/online_mode_session.h"
#include "online/public_online_controller.h"
#include "online/public_online_mode_results.h"
#include "online/ranking_displayer.h"
#include "online_fixture.h"
#include "shell/scene_loader_manager.h"
#include "shell/transition_doors.h"
#include "staging/character_in_game_controller.h"
#include "widgets/attack_options.h"
#include "widgets/attack_stack.h"
#include "widgets/level_displayer.h"
#include "widgets/lives_displayer.h"

namespace {
PublicOnlineController* PublicController() { return engine::FindObjectOfType<PublicOnlineController>(); }

bool Tap(const std::string& name) {
  auto* go = engine::World::Get().Find(name);
  return go && engine::Input::Tap(go);
}

std::string TextOf(const std::string& name) {
  auto* go = engine::World::Get().Find(name);
  auto* t = go ? go->GetComponent<engine::Text>() : nullptr;
  return t ? t->text : "<none>";
}
}  // namespace

class PublicOnlineTest : public OnlineTest {
 protected:
  OnlineModeSession* Session() { return engine::FindObjectOfType<OnlineModeSession>(); }
};

TEST_F(PublicOnlineTest, RunAgainstTheComputerEndsOnTheResults) {
  GameServer server({"JANKEN_CPU_WAIT_MS=300", "JANKEN_TRIPLE_CHANCE=0", "JANKEN_PAIR_DELAY_MS=50"});
  EnterPublicScene(server.BaseUrl());
  ASSERT_TRUE(RunUntil([] { return PublicController()->DoorsEverOpened(); })) << TextOf("GameMessage");

  // SETUP carried the session's name and fighter; the opponent is the server's computer.
  auto joins = server.LogLines("\"public.join\"");
  ASSERT_EQ(joins.size(), 1u);
  EXPECT_NE(joins[0].find("\"name\":\"Alice\""), std::string::npos) << joins[0];
  EXPECT_NE(joins[0].find("\"character\":\"girlsan\""), std::string::npos) << joins[0];
  // The computer goes by a player's name, shown as the server gave it.
  auto cpus = server.LogLines("\"public.cpu_opponent\"");
  ASSERT_EQ(cpus.size(), 1u);
  EXPECT_FALSE(TextOf("OpponentName").empty());
  EXPECT_NE(cpus[0].find("\"name\":\"" + TextOf("OpponentName") + "\""), std::string::npos) << cpus[0];
  EXPECT_EQ(TextOf("PlayerName"), "Alice");
  // The server counts one player: the count is read in the singular.
  EXPECT_TRUE(RunUntil([] { auto* m = PublicController()->playersOnlineMessage.get(); return m && m->text == "1 player online"; }, 5))
      << PublicController()->playersOnlineMessage->text;

  // Play hands until a game is decided (ties replay in the same room).
  auto* s = Session();
  for (int round = 0; round < 12 && s->GetVictories() + s->GetDefeats() == 0; ++round) {
    ASSERT_TRUE(RunUntil([] { auto* c = PublicController(); return c->room && !c->attackSelected && !c->inGameRoutine; }));
    ASSERT_TRUE(Tap("SelectScissors"));
    EXPECT_TRUE(PublicController()->attackSelected);
    int before = s->GetVictories() + s->GetDefeats() + s->GetTies();
    ASSERT_TRUE(RunUntil([&] { return s->GetVictories() + s->GetDefeats() + s->GetTies() > before && !PublicController()->inGameRoutine; }));
  }
  ASSERT_EQ(s->GetVictories() + s->GetDefeats(), 1);
  // The echo of the verdict: hearts, streak dots and the floor panel.
  auto* lives = PublicController()->playerLiveDisplayer.get();
  EXPECT_EQ(lives->GetLives(), 3 - s->GetDefeats());
  EXPECT_EQ(lives->GetStreak(), s->GetVictories());
  EXPECT_EQ(PublicController()->levelDisplayer->GetDisplayer()->text, std::to_string(s->GetLevel()));
  EXPECT_TRUE(RunUntil([] { return TextOf("PositionValue") == "1" && TextOf("TotalValue") == "1"; }, 5));

  // Leaving through the exit dialog: the server's totals are shown on the results.
  ASSERT_TRUE(RunUntil([] { return !PublicController()->inGameRoutine; }));
  ASSERT_TRUE(Tap("ShowExitDialog"));
  RunFor(0.2);
  ASSERT_TRUE(Tap("Confirm"));
  ASSERT_TRUE(RunUntil([] { return SceneIs("PublicOnlineModeResults"); }));
  auto ends = server.LogLines("\"public.end\"");
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_NE(ends[0].find("\"reason\":\"left\""), std::string::npos) << ends[0];
  EXPECT_NE(ends[0].find("\"victories\":" + std::to_string(s->GetVictories())), std::string::npos) << ends[0];
  EXPECT_NE(ends[0].find("\"floor\":" + std::to_string(s->GetLevel())), std::string::npos) << ends[0];
  EXPECT_EQ(TextOf("VictoriesResults"), std::to_string(s->GetVictories()));
  EXPECT_EQ(TextOf("DefeatsResults"), std::to_string(s->GetDefeats()));
  EXPECT_EQ(TextOf("LevelResults"), std::to_string(s->GetLevel()));
  // Under its title, beside the player's own fighter, cheering only after more wins than losses.
  RunFor(0.3);
  EXPECT_EQ(TextOf("Title"), "Results");
  auto* shown = engine::World::Get().Find("ResultsFighter");
  ASSERT_TRUE(shown && shown->activeInHierarchy());
  auto* figure = shown->GetComponent<CharacterInGameController>();
  ASSERT_TRUE(figure);
  EXPECT_EQ(figure->GetIdentifier(), "girlsan");
  EXPECT_EQ(figure->GetState(), s->GetVictories() > s->GetDefeats() ? InGameStates::Win : InGameStates::Stand);

  // Retry: a fresh visit at floor 0.
  engine::FindObjectOfType<PublicOnlineModeResults>()->Retry();
  ASSERT_TRUE(RunUntil([] { return engine::SceneManager::ActiveSceneName() == "PublicOnlineMode"; }));
  EXPECT_EQ(Session()->GetLevel(), 0);
  EXPECT_EQ(Session()->GetVictories() + Session()->GetDefeats(), 0);
}

// The transition into the match scene counts as running until its doors open; a player who
// leaves before any game opened must still get out.
TEST_F(PublicOnlineTest, LeavingBeforeTheDoorsEverOpened) {
  {
    SCOPED_TRACE("no server: the second back leaves without waiting");
    EnterPublicScene("http://127.0.0.1:1");
    RunFor(0.5);
    PublicController()->Back();
    RunFor(0.3);
    PublicController()->Back();
    ASSERT_TRUE(RunUntil([] { return SceneIs("OnlineModeSelectionType"); }, 10));
    EXPECT_FALSE(PublicController());
  }
  Reset();
  RegisterScenes();
  {
    SCOPED_TRACE("no opponent yet: the server's ENDSESSION leads to the results");
    GameServer server({"JANKEN_CPU_WAIT_MS=600000"});
    EnterPublicScene(server.BaseUrl());
    ASSERT_TRUE(RunUntil([&] { return !server.LogLines("\"public.join\"").empty(); }));
    RunFor(0.5);
    EXPECT_FALSE(PublicController()->DoorsEverOpened());
    PublicController()->Back();
    ASSERT_TRUE(RunUntil([] { return SceneIs("PublicOnlineModeResults"); }, 10));
  }
}

TEST_F(PublicOnlineTest, ATapOnTheRankingHidesAndShowsIt) {
  GameServer server({"JANKEN_CPU_WAIT_MS=300"});
  EnterPublicScene(server.BaseUrl());
  ASSERT_TRUE(RunUntil([] { return PublicController()->DoorsEverOpened(); }));  // shut doors cover the ranking
  auto* ranking = PublicController()->rankingDisplayer.get();
  auto* position = ranking->positionValue.get();
  ASSERT_TRUE(ranking->IsShown());
  ASSERT_TRUE(Tap("ToggleRanking"));
  RunFor(0.5);
  EXPECT_FALSE(ranking->IsShown());
  EXPECT_EQ(position->color.a, 0.f);
  ASSERT_TRUE(Tap("ToggleRanking")) << "hidden, it still takes the tap that brings it back";
  RunFor(0.5);
  EXPECT_TRUE(ranking->IsShown());
  EXPECT_EQ(position->color.a, 1.f);
}

TEST_F(PublicOnlineTest, TheSearchShowsItsTimeATipAndACancelThatAsksLikeTheBackKey) {
  GameServer server({"JANKEN_CPU_WAIT_MS=600000"});
  EnterPublicScene(server.BaseUrl());
  auto* wait = PublicController()->matchingWait.get();
  ASSERT_NE(wait, nullptr);
  ASSERT_TRUE(RunUntil([&] { return wait->IsShown(); })) << TextOf("GameMessage");
  EXPECT_EQ(TextOf("GameMessage"), "Looking for a rival…");
  // The clock runs on the frames' time (fixed here, much faster than the wall clock).
  auto frames = [](float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / 0.02f + 0.5f); ++i) Frame();
  };
  float before = wait->Waited();
  frames(1.5f);
  EXPECT_EQ(TextOf("MatchingWaited"), std::to_string(static_cast<int>(before + 1.5f)) + " s");
  EXPECT_NE(TextOf("MatchingTip").find(' '), std::string::npos) << "a tip from the table: " << TextOf("MatchingTip");
  int firstTip = wait->TipIndex();
  frames(wait->tipSeconds);
  EXPECT_NE(wait->TipIndex(), firstTip) << "the tips take turns";
  float searched = wait->Waited();

  // Cancel asks as the back key asks; No goes on searching, on the same clock.
  ASSERT_TRUE(Tap("CancelSearch"));
  ASSERT_TRUE(RunUntil([] { return engine::FindObjectOfType<ExitOnlineMode>() != nullptr; }, 2));
  RunFor(0.6);
  EXPECT_FALSE(Tap("CancelSearch")) << "the question covers the button";
  ASSERT_TRUE(Tap("Cancel"));
  ASSERT_TRUE(RunUntil([] { return engine::FindObjectOfType<ExitOnlineMode>() == nullptr; }, 2));
  EXPECT_TRUE(wait->IsShown());
  EXPECT_GT(wait->Waited(), searched) << "the same search, its clock running on";
  // Cancel twice quickly is the back key twice: the question, then leaving, once.
  ASSERT_TRUE(Tap("CancelSearch"));
  RunFor(0.05);
  engine::Input::PressBack();
  ASSERT_TRUE(RunUntil([&] { return !wait->IsShown(); }, 2)) << "gone as soon as the run ends";
  ASSERT_TRUE(RunUntil([] { return SceneIs("PublicOnlineModeResults"); }, 10));
  EXPECT_EQ(server.LogLines("\"public.end\"").size(), 1u);
}

TEST_F(PublicOnlineTest, TheSearchPanelGoesWhenTheGameOpens) {
  GameServer server({"JANKEN_CPU_WAIT_MS=400", "JANKEN_PAIR_DELAY_MS=50"});
  EnterPublicScene(server.BaseUrl());
  auto* wait = PublicController()->matchingWait.get();
  ASSERT_TRUE(RunUntil([&] { return wait->IsShown(); }));
  ASSERT_TRUE(RunUntil([] { return PublicController()->DoorsEverOpened(); }));
  EXPECT_FALSE(wait->IsShown());
  EXPECT_FALSE(Tap("CancelSearch"));
}

// The server's hand clock runs out after one hand of three: its verdict is staged with the
// missing hands, and no tap, power or key during that staging is taken, played or sent; the
// next game's hands start empty.
TEST_F(PublicOnlineTest, NothingIsTakenWhileAVerdictAfterTheHandClockIsStaged) {
  GameServer server({"JANKEN_CPU_WAIT_MS=200", "JANKEN_PAIR_DELAY_MS=20", "JANKEN_TRIPLE_CHANCE=1",
                     "JANKEN_HAND_TIMEOUT_MS=6000"});
  EnterPublicScene(server.BaseUrl());
  auto* s = Session();
  // Frames into the staging at which the player taps; three lost games end the run.
  for (int moment : {0, 25, 90}) {
    SCOPED_TRACE("taps " + std::to_string(moment) + " frames into the staging");
    ASSERT_TRUE(RunUntil([] {
      auto* c = PublicController();
      return c && c->room && !c->attackSelected && !c->inGameRoutine && c->attackOptions->gameObject()->activeInHierarchy() && c->turns == 3 &&
             TransitionDoors::_this->isOpen && !TransitionDoors::_this->isOpening();
    }, 30));
    auto* c = PublicController();
    EXPECT_EQ(c->currentTurn, 0) << "a game's hands start empty";
    ASSERT_TRUE(Tap("SelectScissors"));
    ASSERT_EQ(c->currentTurn, 1);
    ASSERT_TRUE(RunUntil([&] { return c->inGameRoutine; }, 10)) << "the hand clock never ran out";
    for (int i = 0; i < moment && c->inGameRoutine; ++i) Frame();
    ASSERT_TRUE(c->inGameRoutine);
    const int wands = s->GetMagicWand(), supers = s->GetZandoka();
    EXPECT_FALSE(c->attackOptions->gameObject()->activeInHierarchy()) << "the buttons are put away";
    for (const char* button : {"SelectRock", "SelectPaper", "SelecMagicWand", "Zandoka"}) EXPECT_FALSE(Tap(button)) << button;
    // The handlers themselves, as a key or a late event would reach them, take nothing either.
    c->SelectRock();
    c->SelecMagicWand();
    c->attackOptions->Zandoka();
    EXPECT_EQ(c->currentTurn, 1);
    EXPECT_FALSE(c->playerStack->IsFilled(1));
    EXPECT_EQ(s->GetMagicWand(), wands);
    EXPECT_EQ(s->GetZandoka(), supers);
    ASSERT_TRUE(RunUntil([&] { return !c->inGameRoutine; }, 20));
  }
  // What the server judged: the player's one hand and the clock's missing ones, never a tap
  // made during a staging.
  auto results = server.LogLines("\"public.results\"");
  ASSERT_FALSE(results.empty());
  for (const auto& line : results) EXPECT_NE(line.find("[2,-1,-1]"), std::string::npos) << line;
}
