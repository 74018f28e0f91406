// The private room against the real game server: the scene hosts a room, a second client joins
// it by code, the owner starts a two-player tournament, the final is fought and staged, the
// champion is shown and the room returns to its lobby; and a wrong code leads back to the
// question screen with its message.
#include "engine/render/input_field.h"
#include "engine/render/text.h"
#include "online/player_lives_displayer.h"
#include "online/players_deathmatch_displayers.h"
#include "online/private_online_mode_question_controller.h"
#include "private_room_fixture.h"
#include "room_guest.h"

TEST_F(PrivateOnlineTest, HostedTournamentOfTwoToItsChampion) {
  GameServer server;
  EnterFromQuestion(server.BaseUrl(), "");
  ASSERT_TRUE(RunUntil([] { return Proc()->DoorsEverOpened() && Proc()->owner; }));
  // Hosting sends no code; the server's code is shown, and can be masked.
  auto code = Session()->GetCode();
  ASSERT_TRUE(code);
  EXPECT_EQ(TextOf("RoomCodeText"), *code);
  ASSERT_TRUE(Tap("ToggleCode"));
  EXPECT_EQ(TextOf("RoomCodeText"), "?");
  ASSERT_TRUE(Tap("ToggleCode"));
  EXPECT_EQ(TextOf("RoomCodeText"), *code);
  EXPECT_FALSE(Proc()->startButton->interactable);  // not full yet

  RoomGuest guest(server.BaseUrl(), *code, "Guest");
  ASSERT_TRUE(RunUntil([] { return Proc()->onlinePlayers.size() == 2; }));
  EXPECT_TRUE(Proc()->startButton->gameObject()->activeSelf());
  EXPECT_TRUE(Proc()->startButton->interactable);
  EXPECT_EQ(TextOf("PlayersValue"), "2");

  ASSERT_TRUE(Tap("RequestStartMatches"));
  ASSERT_TRUE(RunUntil([] { return !Proc()->waitingForMatch; }));
  EXPECT_TRUE(Proc()->currentPlayerInMatch);
  EXPECT_TRUE(Proc()->attackOptions->activeSelf());
  EXPECT_FALSE(Proc()->spectatorOptions->activeSelf());
  EXPECT_EQ(Proc()->playerOneDisplayer->playerName->text, "Hoster");
  EXPECT_EQ(Proc()->playerTwoDisplayer->playerName->text, "Guest");
  Json match = guest.Last("MATCH");
  EXPECT_EQ(match.value("round", ""), "FINAL") << match.dump();

  // Rock against the guest's scissors: the host wins the final and is the champion.
  ASSERT_TRUE(Tap("SelectRock"));
  EXPECT_TRUE(Proc()->attackSelected);
  guest.socket->Emit(*code, Json{{"type", "ATTACK"}, {"attack", 2}});
  ASSERT_TRUE(RunUntil([] { return Proc()->isShowingChampion; }, 30));
  EXPECT_EQ(Session()->GetVictories(), 1);
  EXPECT_EQ(TextOf("ChampionName"), "Hoster");
  // The champion stands on the arena's floor (the fight's stage is hidden behind the champion).
  for (int i = 0; i < 60; ++i) Frame();
  ASSERT_TRUE(Proc()->isShowingChampion);
  EXPECT_EQ(Proc()->champion->name, "Champion");
  EXPECT_GT(Proc()->champion->transform.position().y, -0.5f);
  EXPECT_TRUE(Proc()->champion->activeInHierarchy());
  Proc()->Back();  // refused while the champion is on screen
  EXPECT_FALSE(Proc()->backOneTime);
  ASSERT_TRUE(RunUntil(
      [] {
        auto* c = Proc();
        return !c->isShowingChampion && c->configLayer->activeSelf() && !c->openingDoors && !c->closingDoors;
      },
      20));
  EXPECT_FALSE(Proc()->resultsLayer->activeSelf());
}

TEST_F(PrivateOnlineTest, AWrongCodeLeadsBackWithItsMessage) {
  GameServer server;
  EnterFromQuestion(server.BaseUrl(), "ZZZZ2222");
  ASSERT_TRUE(RunUntil([] { return SceneIs("PrivateOnlineModeQuestion"); }));
  // The banner rises with the message of the server's code, stays, and goes.
  auto* question = engine::FindObjectOfType<PrivateOnlineModeQuestionController>();
  ASSERT_TRUE(RunUntil([&] { return question->errorContainer->activeSelf(); }, 5));
  auto* label = question->errorContainer->transform.Find("Text")->gameObject()->GetComponent<engine::Text>();
  EXPECT_FALSE(label->text.empty());
  EXPECT_NE(label->text, "Connection could not be established");
  ASSERT_TRUE(RunUntil([&] { return !question->errorContainer->activeSelf(); }, 10));
  EXPECT_FALSE(Session()->GetError());  // shown once
  // The code that failed is still in the field, and joining is possible again.
  EXPECT_EQ(question->codeInput->text, "ZZZZ2222");
  EXPECT_TRUE(engine::FindObjectOfType<PrivateOnlineModeQuestionController>()->joinGameButton->interactable);
}

TEST(PlayersDeathmatchRow, AvatarsAlternateAroundTheCentre) {
  std::vector<float> odd, even;
  for (int k = 0; k < 3; ++k) odd.push_back(PlayersDeathmatchDisplayers::Position(k, 3, 120));
  for (int k = 0; k < 4; ++k) even.push_back(PlayersDeathmatchDisplayers::Position(k, 4, 120));
  EXPECT_EQ(odd, (std::vector<float>{0, 120, -120}));
  EXPECT_EQ(even, (std::vector<float>{60, -60, 180, -180}));
  EXPECT_EQ(PlayersDeathmatchDisplayers::Position(7, 8, 120), -420);
  EXPECT_EQ(PlayersDeathmatchDisplayers::Position(6, 7, 120), -360);
}

// Neither fighter plays: the server's hand clock runs out, the tie is staged and replayed. No
// tap during the staging is taken, sent or counted in the replay, whose hands start empty.
TEST_F(PrivateOnlineTest, NothingIsTakenWhileAVerdictAfterTheHandClockIsStaged) {
  GameServer server({"JANKEN_HAND_TIMEOUT_MS=2000", "JANKEN_IDLE_GAMES=50"});
  EnterFromQuestion(server.BaseUrl(), "");
  ASSERT_TRUE(RunUntil([] { return Proc()->DoorsEverOpened() && Proc()->owner; }));
  RoomGuest guest(server.BaseUrl(), *Session()->GetCode(), "Guest");  // plays no hand
  ASSERT_TRUE(RunUntil([] { return Proc()->onlinePlayers.size() == 2; }));
  ASSERT_TRUE(Tap("RequestStartMatches"));
  ASSERT_TRUE(RunUntil([] { return !Proc()->waitingForMatch; }));
  auto* c = Proc();
  // Frames into the staging at which the player taps.
  for (int moment : {0, 25, 90}) {
    SCOPED_TRACE("taps " + std::to_string(moment) + " frames into the staging");
    ASSERT_TRUE(RunUntil([&] { return !c->attackSelected && !c->inGameRoutine && c->attackOptions->activeInHierarchy(); }, 20));
    EXPECT_EQ(c->currentTurn, 0) << "the replay's hands start empty";
    ASSERT_TRUE(RunUntil([&] { return c->inGameRoutine; }, 10)) << "the hand clock never ran out";
    for (int i = 0; i < moment && c->inGameRoutine; ++i) Frame();
    ASSERT_TRUE(c->inGameRoutine);
    EXPECT_FALSE(c->attackOptions->activeInHierarchy()) << "the buttons are put away";
    EXPECT_FALSE(Tap("SelectRock"));
    c->SelectPaper();  // the handler itself, as a key or a late event would reach it
    EXPECT_EQ(c->currentTurn, 0);
    EXPECT_FALSE(c->attackSelected);
    ASSERT_TRUE(RunUntil([&] { return !c->inGameRoutine; }, 20));
  }
  // Every round the server judged had both hands missing: no tap of a staging reached it.
  auto results = guest.All("RESULTS");
  ASSERT_GE(results.size(), 3u);
  for (const auto& r : results)
    for (const auto& p : r.value("players", Json::array())) EXPECT_EQ(p.value("attack", Json()), Json::array({-1})) << r.dump();
}

// The lobby's "The tournament will start soon" is the lobby's: in either kind of room it is shown
// once the room is full and gone from the screen when the first match starts.
TEST_F(PrivateOnlineTest, TheLobbysStatusGoesWhenTheFirstMatchStarts) {
  for (bool allVsAll : {false, true}) {
    SCOPED_TRACE(allVsAll ? "all-vs-all" : "tournament");
    GameServer server;
    EnterFromQuestion(server.BaseUrl(), "");
    ASSERT_TRUE(RunUntil([] { return Proc()->DoorsEverOpened() && Proc()->owner; }));
    if (allVsAll) {
      ASSERT_TRUE(Tap("RequestNextType"));
      ASSERT_TRUE(RunUntil([] { return Proc()->typeIndex == 1; }, 5));
    }
    RoomGuest guest(server.BaseUrl(), *Session()->GetCode(), "Guest");
    ASSERT_TRUE(RunUntil([] { return TextOf("GameMessage") == "The tournament will start soon"; }, 10))
        << TextOf("GameMessage");
    ASSERT_TRUE(Tap("RequestStartMatches"));
    ASSERT_TRUE(RunUntil([] { return !Proc()->waitingForMatch && Proc()->attackOptions->activeInHierarchy(); }));
    for (int i = 0; i < 50; ++i) {  // and stays gone through the match's first second
      ASSERT_EQ(TextOf("GameMessage").find("start soon"), std::string::npos) << TextOf("GameMessage");
      Frame();
    }
    TearDown();
    SetUp();
  }
}
