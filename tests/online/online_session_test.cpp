// The online ledger and the room's player records, as the screens and controllers use them.
#include <nlohmann/json.hpp>

#include "online/online_mode_session.h"
#include "online/online_player.h"
#include "online_fixture.h"
#include "rules/game_controller.h"

using Json = nlohmann::ordered_json;

class OnlineSessionTest : public OnlineTest {};

// Four wins from 0 give 1, 2, 3 and then 5, as 4 is skipped; two defeats lead from 5 to 3,
// skipping it again, and on to 2.
TEST_F(OnlineSessionTest, FloorsSkipFourBothWaysAndGoBelowZero) {
  auto* s = MakeSession("Alice", "boylee");
  std::vector<int> floors;
  for (int i = 0; i < 4; ++i) {
    s->Win();
    floors.push_back(s->GetLevel());
  }
  EXPECT_TRUE(s->IsGoingUp());
  for (int i = 0; i < 2; ++i) {
    s->Lose();
    floors.push_back(s->GetLevel());
  }
  EXPECT_FALSE(s->IsGoingUp());
  EXPECT_EQ(floors, (std::vector<int>{1, 2, 3, 5, 3, 2}));
  EXPECT_EQ(s->GetVictories(), 4);
  EXPECT_EQ(s->GetDefeats(), 2);
  s->level = 0;
  s->Lose();
  EXPECT_EQ(s->GetLevel(), -1);
  // A draw is counted but leaves the floor where it was, even below zero.
  s->Draw();
  EXPECT_EQ(s->GetLevel(), -1);
  EXPECT_EQ(s->GetTies(), 1);
}

TEST_F(OnlineSessionTest, NameCodeAndErrorRules) {
  auto* s = MakeSession("", "boylee");
  s->SetName("  Bob \t");
  EXPECT_EQ(s->GetName(), "Bob");
  // An empty code reads back as no code at all, not as an empty text.
  s->SetCode("");
  EXPECT_FALSE(s->GetCode());
  s->SetCode("ABCD2345");
  EXPECT_EQ(s->GetCode(), "ABCD2345");
  s->SetError("Invalid code");
  EXPECT_EQ(s->GetError(), "Invalid code");
  EXPECT_FALSE(s->GetError());  // read once

  // A retry starts the public visit afresh but keeps the room code and a pending error.
  GameController::Save(std::string("Saved"));
  s->SetError("Room is full");
  s->level = 7;
  s->kos = 2;
  s->SetMagicWand(2);
  s->SetZandoka(1);
  s->Win();
  s->Reset();
  EXPECT_EQ(s->GetName(), "Saved");
  EXPECT_EQ(s->GetLevel(), 0);
  EXPECT_EQ(s->GetKOs(), 0);
  EXPECT_EQ(s->GetVictories(), 0);
  EXPECT_EQ(s->GetMagicWand() + s->GetZandoka(), 0);
  EXPECT_EQ(s->GetCode(), "ABCD2345");
  EXPECT_EQ(s->GetError(), "Room is full");
}

// Values are taken in the order victories, defeats, ties, floor, kos. In the second set 9.0 passes
// as 9, then "many" ends the reading: victories is already 9, while the rest keep 3, 1, 5 and 2
// although the later values are valid numbers.
TEST_F(OnlineSessionTest, EndSessionTotalsStopAtTheFirstBadValue) {
  auto* s = MakeSession("Alice", "boylee");
  s->SetResults(Json{{"victories", 4}, {"defeats", 3}, {"ties", 1}, {"floor", 5}, {"kos", 2}});
  EXPECT_EQ((std::vector<int>{s->victories, s->defeats, s->ties, s->level, s->kos}), (std::vector<int>{4, 3, 1, 5, 2}));
  s->SetResults(Json{{"victories", 9.0}, {"defeats", "many"}, {"ties", 8}, {"floor", 8}, {"kos", 8}});
  EXPECT_EQ((std::vector<int>{s->victories, s->defeats, s->ties, s->level, s->kos}), (std::vector<int>{9, 3, 1, 5, 2}));
}

TEST_F(OnlineSessionTest, PlayerRecords) {
  Json full = {{"id", "a"}, {"name", "Ann"}, {"identifier", "girlsan"}, {"owner", true}, {"enable", false}, {"lives", 2}};
  auto p = OnlinePlayer::CreateFromDictionary(full);
  EXPECT_EQ(p.id, "a");
  EXPECT_EQ(p.identifier, "girlsan");
  EXPECT_TRUE(p.owner);
  EXPECT_EQ(p.lives, 2);

  Json noLives = full;
  // Missing lives count as 0, and a name of the wrong type is dropped without failing the record.
  noLives.erase("lives");
  noLives["name"] = 42;  // not a text: none
  auto q = OnlinePlayer::CreateFromDictionary(noLives);
  EXPECT_EQ(q.lives, 0);
  EXPECT_FALSE(q.name);

  // These three are required: a record lacking any one of them is refused with an exception.
  for (const char* key : {"id", "owner", "enable"}) {
    Json bad = full;
    bad.erase(key);
    EXPECT_ANY_THROW(OnlinePlayer::CreateFromDictionary(bad)) << key;
  }
  Json notBool = full;
  // A number does not pass for a truth value, not even 1.
  notBool["owner"] = 1;
  EXPECT_ANY_THROW(OnlinePlayer::CreateFromDictionary(notBool));
}
