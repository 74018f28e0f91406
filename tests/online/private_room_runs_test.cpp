// Whole runs of a private room hosted by the game, with our own clients as the other players:
// an all-vs-all room of three played to its champion (the lives row and the fighters' hearts after
// every decided match, the strong hit of a knockout, the spectators' go-ahead, horns both ways),
// and a tournament of four shown round by round to its champion.
#include <array>
#include <map>
#include <optional>
#include <set>

#include "engine/render/image.h"
#include "engine/render/text.h"
#include "online/online_player_displayer.h"
#include "online/online_tournament_displayer.h"
#include "online/player_deathmatch_displayer.h"
#include "online/player_lives_displayer.h"
#include "online/players_deathmatch_displayers.h"
#include "private_room_fixture.h"
#include "room_guest.h"
#include "staging/character_in_game_controller.h"
#include "widgets/level_displayer.h"
#include "widgets/lives_displayer.h"

namespace {
constexpr int kRock = 0, kPaper = 1, kScissors = 2;
const char* kHandButtons[] = {"SelectRock", "SelectPaper", "SelectScissors"};
int Beating(int hand) {
  return (hand + 1) % 3;
}
int LosingTo(int hand) {
  return (hand + 2) % 3;
}

/// Active copies of a confetti template (the template itself stays inactive).
int ActiveCopies(const engine::Ref<engine::GameObject>& templ) {
  if (!templ || !templ->transform.parent()) return 0;
  int n = 0;
  for (auto* child : templ->transform.parent()->children())
    if (child->gameObject() != templ.get() && child->gameObject()->name == templ->name &&
        child->gameObject()->activeSelf())
      ++n;
  return n;
}

std::map<std::string, int> LivesById(const Json& updateDeathmatch) {
  std::map<std::string, int> lives;
  for (const auto& p : updateDeathmatch.value("players", Json::array()))
    lives[p.value("id", "")] = p.value("lives", -1);
  return lives;
}

bool Grey(const engine::Ref<engine::Image>& image) {
  return image && image->GetFloat("_GrayscaleAmount") > 0.5f;
}
}  // namespace

class PrivateRoomRunTest : public PrivateOnlineTest {
 protected:
  /// Starts the server, hosts from the question screen and waits for the lobby with the code.
  /// A spectator's go-ahead is awaited far longer than any run here takes, so a run that ends
  /// shows that every spectator, the game included, gave it.
  std::string Host(std::vector<std::string> env = {}) {
    env.push_back("JANKEN_READY_TIMEOUT_MS=600000");
    server_.emplace(env);
    EnterFromQuestion(Url(), "");
    EXPECT_TRUE(RunUntil([] { return PrivateController()->DoorsEverOpened() && PrivateController()->owner; }));
    return Session()->GetCode().value_or("");
  }
  /// The owner's taps, each answered by the server before the next.
  void Configure(bool allVsAll, int size) {
    if (allVsAll) {
      ASSERT_TRUE(Tap("RequestNextType"));
      ASSERT_TRUE(RunUntil([] { return PrivateController()->typeIndex == 1; }, 5));
    }
    while (PrivateController()->maxPlayers < size) {
      int before = PrivateController()->maxPlayers;
      ASSERT_TRUE(Tap("RequestMorePlayers"));
      ASSERT_TRUE(RunUntil([&] { return PrivateController()->maxPlayers != before; }, 5));
    }
    ASSERT_EQ(PrivateController()->maxPlayers, size);
  }
  std::string Url() const { return server_->BaseUrl(); }
  std::optional<GameServer> server_;
};

TEST_F(PrivateRoomRunTest, AllVsAllOfThreeToItsChampion) {
  std::string code = Host();
  ASSERT_FALSE(code.empty());
  Configure(true, 3);
  RoomGuest ann(Url(), code, "Ann", "boymask", kRock);
  RoomGuest ben(Url(), code, "Ben", "oldwoman", kScissors);
  ASSERT_TRUE(
      RunUntil([] { return PrivateController()->onlinePlayers.size() == 3 && PrivateController()->startButton->interactable; }));
  std::map<std::string, RoomGuest*> guests{{ann.Id(), &ann}, {ben.Id(), &ben}};
  ASSERT_TRUE(Tap("RequestStartMatches"));

  // Ann's rock beats Ben's scissors; the game loses its first match and wins the others, so Ben
  // is knocked out, then Ann. The guests hold their hands until the test lets them play, so that
  // the horns meet a match still in progress.
  ann.holdHands = ben.holdHands = true;
  int gameMatches = 0, staged = 0, strongSeen = 0, playedFor = -1;
  bool wasStaging = false, hornSent = false, hornHeard = false;
  std::string hornFor;
  int rightConfetti = -1;  // copies before a guest's horn, while waiting for it to show
  bool guestHornShown = false;
  auto heardHorn = [&] {
    for (auto* g : {&ann, &ben})
      for (const auto& h : g->All("HORN"))
        if (h.value("player", "") == hornFor) return true;
    return false;
  };
  auto step = [&] {
    auto* c = PrivateController();
    if (c->isShowingChampion) return true;
    // A decided match has just been staged: the row and the fighters' hearts hold the
    // server's lives, and a knockout was a strong hit that sent the loser off.
    if (wasStaging && !c->inGameRoutine) {
      auto decided = ann.Decided();
      EXPECT_LT(staged, static_cast<int>(decided.size()));
      if (staged < static_cast<int>(decided.size())) {
        const Json& result = decided[static_cast<size_t>(staged)];
        bool strong = result.contains("strong");
        strongSeen += strong;
        auto lives = LivesById(ann.Last("UPDATEDEATHMATCH"));
        bool oneWon = result["winner"] == c->playerOneId;
        auto* loser = (oneWon ? c->playerTwoInGameController : c->playerOneInGameController).get();
        EXPECT_EQ(strong, lives[oneWon ? c->playerTwoId : c->playerOneId] == 0) << result.dump();
        EXPECT_EQ(loser && loser->isDisappeared, strong) << "match " << staged;
        EXPECT_EQ(c->playerOneDisplayer->livesDisplayer->GetLives(), lives[c->playerOneId])
            << "match " << staged;
        EXPECT_EQ(c->playerTwoDisplayer->livesDisplayer->GetLives(), lives[c->playerTwoId])
            << "match " << staged;
        auto& row = c->playersDeathmatchDisplayers->playersDisplayers;
        EXPECT_EQ(row.size(), 3u);
        for (auto& d : row) {
          int l = lives[d->GetIdentifier()];
          EXPECT_EQ(d->lifesLabel->text, "x" + std::to_string(l)) << "match " << staged;
          EXPECT_EQ(Grey(d->avatar), l == 0) << "match " << staged;
        }
      }
      ++staged;
    }
    wasStaging = c->inGameRoutine;
    if (c->waitingForMatch || c->inGameRoutine || playedFor == staged) return false;
    if (c->currentPlayerInMatch) {
      // A spectator's horn for the game's opponent, relayed by the server, shows on the right.
      RoomGuest* opponent = guests.count(c->playerTwoId) ? guests[c->playerTwoId] : nullptr;
      RoomGuest* watcher = opponent == &ann ? &ben : &ann;
      if (!guestHornShown) {
        if (rightConfetti < 0) {
          rightConfetti = ActiveCopies(c->confettiRight);
          watcher->Emit(Json{{"type", "HORN"}, {"player", c->playerTwoId}});
          return false;
        }
        if (ActiveCopies(c->confettiRight) <= rightConfetti) return false;
        guestHornShown = true;
      }
      EXPECT_TRUE(opponent);
      if (!opponent) return false;
      int hand = gameMatches == 0 ? LosingTo(opponent->hand) : Beating(opponent->hand);
      EXPECT_TRUE(Tap(kHandButtons[hand]));
      opponent->PlayHands();
      ++gameMatches;
      playedFor = staged;
      return false;
    }
    // The game watches: its horn for the left fighter reaches the fighters.
    EXPECT_TRUE(c->spectatorOptions->activeSelf());
    EXPECT_FALSE(c->attackOptions->activeSelf());
    if (!hornSent) {
      hornFor = c->playerOneId;
      hornSent = Tap("EmitHorn:1");
      EXPECT_TRUE(hornSent);
      EXPECT_FALSE(c->canEmitHorn);
      EXPECT_FALSE(c->spectatorHornLeft->interactable);
      return false;
    }
    if (!hornHeard && !(hornHeard = heardHorn())) return false;
    ann.PlayHands();
    ben.PlayHands();
    playedFor = staged;
    return false;
  };
  ASSERT_TRUE(RunUntil(step, 60)) << "staged " << staged << " matches";
  EXPECT_EQ(staged, 7);
  EXPECT_EQ(strongSeen, 2);
  EXPECT_TRUE(guestHornShown);
  EXPECT_TRUE(hornHeard);

  // The last one standing is crowned; the row still shows the two knocked out in grey.
  EXPECT_EQ(TextOf("ChampionName"), "Hoster");
  EXPECT_EQ(ann.Last("FINISH").value("winner", ""), PrivateController()->connection.manager->Id());
  int out = 0;
  for (auto& d : PrivateController()->playersDeathmatchDisplayers->playersDisplayers) out += d->lifesLabel->text == "x0";
  EXPECT_EQ(out, 2);
  ASSERT_TRUE(RunUntil(
      [] {
        auto* c = PrivateController();
        return c->configLayer->activeSelf() && !c->openingDoors && !c->closingDoors;
      },
      20));
  EXPECT_TRUE(PrivateController()->playersDeathmatchDisplayers->IsClear());
}

TEST_F(PrivateRoomRunTest, TournamentOfFourShownRoundByRound) {
  // This draw puts the game in the first semifinal, so the other one is decided, and the final
  // drawn, while the game's own verdict is still being staged.
  std::string code = Host({"JANKEN_SEED=5"});
  ASSERT_FALSE(code.empty());
  Configure(false, 4);
  RoomGuest ann(Url(), code, "Ann", "boymask", kRock);
  RoomGuest ben(Url(), code, "Ben", "oldwoman", kPaper);
  RoomGuest cid(Url(), code, "Cid", "adultman", kScissors);
  ASSERT_TRUE(
      RunUntil([] { return PrivateController()->onlinePlayers.size() == 4 && PrivateController()->startButton->interactable; }));
  std::map<std::string, RoomGuest*> guests{{ann.Id(), &ann}, {ben.Id(), &ben}, {cid.Id(), &cid}};
  std::map<std::string, std::string> names{{ann.Id(), "Ann"}, {ben.Id(), "Ben"}, {cid.Id(), "Cid"}};
  names[PrivateController()->connection.manager->Id()] = "Hoster";
  ASSERT_TRUE(Tap("RequestStartMatches"));

  auto* phases = PrivateController()->phasesLayer.get();
  auto slots = [](const engine::Ref<engine::GameObject>& g) {
    return g->GetComponentsInChildren<OnlinePlayerDisplayer>(true);
  };
  int brackets = 0;
  std::vector<std::set<std::string>> stagedOn;
  bool bracketWasShown = false, wasStaging = false;
  std::vector<std::string> banners;
  auto step = [&] {
    auto* c = PrivateController();
    if (c->isShowingChampion) return true;
    bool shown =
        phases->gameObject()->activeSelf() && c->DoorsEverOpened() && !c->openingDoors && !c->closingDoors;
    if (shown && !bracketWasShown) {
      // The bracket of the game's n-th match, as the server drew it then.
      auto matches = ann.All("MATCH");
      EXPECT_LT(brackets, static_cast<int>(matches.size()));
      if (brackets < static_cast<int>(matches.size())) {
        const Json& rounds = matches[static_cast<size_t>(brackets)]["matches"];
        EXPECT_FALSE(phases->quarterFinalsA->activeSelf());
        EXPECT_FALSE(phases->quarterFinalsB->activeSelf());
        EXPECT_TRUE(phases->semiFinalsA->activeSelf());
        EXPECT_TRUE(phases->finalA->activeSelf());
        const engine::Ref<engine::GameObject>* halves[] = {&phases->semiFinalsA, &phases->semiFinalsB};
        for (size_t m = 0; m < 2; ++m) {
          const Json& match = rounds[0][m];
          auto group = slots(*halves[m]);
          for (size_t i = 0; i < 2; ++i) {
            std::string id = match["players"][i].value("id", "");
            bool out = match.contains("winner") && match["winner"] != id;
            EXPECT_EQ(group[i]->playerName->text, names[id]) << "bracket " << brackets;
            EXPECT_EQ(group[i]->playerName->color.a, 1.f) << "bracket " << brackets;
            EXPECT_EQ(Grey(group[i]->avatar), out) << "bracket " << brackets << " " << names[id];
          }
        }
        auto finalA = slots(phases->finalA), finalB = slots(phases->finalB);
        if (rounds[1].is_null()) {
          EXPECT_EQ(finalA[0]->playerName->color.a, 0.f) << "no final drawn yet";
        } else {
          EXPECT_EQ(finalA[0]->playerName->text, names[rounds[1][0]["players"][0].value("id", "")]);
          EXPECT_EQ(finalB[0]->playerName->text, names[rounds[1][0]["players"][1].value("id", "")]);
          EXPECT_FALSE(Grey(finalA[0]->avatar));
          EXPECT_FALSE(Grey(finalB[0]->avatar));
        }
      }
      ++brackets;
    }
    if (shown && c->phaseDisplayer->GetDisplayer() &&
        (banners.empty() || banners.back() != c->phaseDisplayer->GetDisplayer()->text))
      banners.push_back(c->phaseDisplayer->GetDisplayer()->text);
    bracketWasShown = shown;
    // Each verdict is staged on the two fighters it names (compared once all are in).
    if (c->inGameRoutine && !wasStaging) stagedOn.push_back({c->playerOneId, c->playerTwoId});
    wasStaging = c->inGameRoutine;
    if (!c->waitingForMatch && !c->inGameRoutine && c->currentPlayerInMatch && !c->attackSelected) {
      RoomGuest* opponent = guests.count(c->playerTwoId) ? guests[c->playerTwoId] : nullptr;
      if (opponent) {
        EXPECT_TRUE(Tap(kHandButtons[Beating(opponent->hand)]));
      }
    }
    return false;
  };
  ASSERT_TRUE(RunUntil(step, 60)) << "brackets " << brackets;
  EXPECT_EQ(brackets, 3);
  auto results = ann.All("RESULTS");
  ASSERT_EQ(stagedOn.size(), 3u);
  ASSERT_EQ(results.size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    std::set<std::string> named;
    for (const auto& p : results[k]["players"]) named.insert(p.value("id", ""));
    EXPECT_EQ(stagedOn[k], named) << "verdict " << k;
  }
  EXPECT_NE(std::find(banners.begin(), banners.end(), "Semifinals"), banners.end());
  EXPECT_EQ(banners.back(), "The Final");
  EXPECT_EQ(TextOf("ChampionName"), "Hoster");
  EXPECT_EQ(ann.All("MATCH")[0]["match"]["players"][0].value("id", "") == PrivateController()->connection.manager->Id() ||
                ann.All("MATCH")[0]["match"]["players"][1].value("id", "") == PrivateController()->connection.manager->Id(),
            true)
      << "the game fights the first semifinal";
  // Nobody fights in a tournament for lives, and nobody is asked for a go-ahead.
  EXPECT_TRUE(PrivateController()->playersDeathmatchDisplayers->IsClear());
  EXPECT_FALSE(PrivateController()->playerOneDisplayer->livesDisplayer->gameObject()->activeSelf());
}
