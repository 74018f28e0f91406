// The clash as the player reads it, rendered headless: both hands large where the fists meet,
// the winner's standing and the beaten one cracked and gone, the stamp in the player's words,
// the camera punching in on hard blows, and every sequence of the fight taking exactly the time
// it took before the readout existed.
#include <map>

#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "fixture.h"
#include "staging/clash_readout.h"
#include "staging/staging_hooks.h"

namespace st {
namespace {

using staging::TurnPlan;

struct Readout {
  int hands = 0;
  float tallestHand = 0;     ///< on screen, in pixels
  float handsY = 0;          ///< world y of the hands at the frame they were tallest
  int cracked = 0;
  std::string stamp;
  float zoom = 1;            ///< the camera's deepest punch-in
  int washed = 0;            ///< halves washed in the result's colour: 1 the left, 2 the right
};

/// What the readout shows this frame.
void Look(Readout& r) {
  Camera* cam = Camera::main();
  int hands = 0;
  for (auto& o : World::Get().objects()) {
    if (o->IsDestroyed() || !o->activeInHierarchy()) continue;
    if (o->name == "ClashHand") {
      ++hands;
      auto* sr = o->GetComponent<SpriteRenderer>();
      float px = sr->size.y * o->transform.lossyScale().y * cam->PixelsPerUnit();
      if (px > r.tallestHand) {
        r.tallestHand = px;
        r.handsY = o->transform.position().y;
      }
      if (o->transform.Find("Crack")) ++r.cracked;
    }
    if (o->name == "ClashWash") r.washed |= o->transform.position().x < cam->transform()->position().x ? 1 : 2;
    if (o->name == "ClashStamp")
      if (auto* t = o->GetComponentInChildren<Text>(true); t && t->color.a > 0.5f) r.stamp = t->text;
  }
  r.hands = std::max(r.hands, hands);
  r.zoom = std::max(r.zoom, cam->zoom);
}

int ReadoutPieces() {
  int n = 0;
  for (auto& o : World::Get().objects())
    if (!o->IsDestroyed() && o->activeInHierarchy() && (o->name == "ClashHand" || o->name == "ClashStamp" || o->name == "ClashWash"))
      ++n;
  return n;
}

class ClashReadoutTest : public StagingTest {
 protected:
  void TearDown() override {
    staging::SetTranslator(nullptr);
    StagingTest::TearDown();
  }
};

// Every kind of clash keeps its length to the frame, and reads: hands of at least 15 % of the
// screen's height at fist height, a crack on the beaten one only, the stamp for the player
// (the left fighter here) and its colour over the beaten half, a punch-in only on strong hits
// and super attacks.
TEST_F(ClashReadoutTest, EveryClashKeepsItsTimeAndSaysWhoWon) {
  struct Case {
    const char* name;
    std::vector<TurnPlan> turns;
    InGameStates result;
    bool strong;
    int super;  ///< 0 none, 1 the left fighter's, 2 both
    double seconds;
    const char* stamp;
    int washed;  ///< the beaten halves: 1 the left, 2 the right
  };
  using A = Attacks;
  using S = InGameStates;
  const Case cases[] = {
      {"won", {{A::Rock, A::Scissors, S::Win}}, S::Win, false, 0, 3.25, "WIN!", 2},
      {"lost", {{A::Scissors, A::Rock, S::Lose}}, S::Lose, false, 0, 3.25, "LOSE", 1},
      {"drawn", {{A::Paper, A::Paper, S::Draw}}, S::Draw, false, 0, 1.75 + 1.0, "DRAW", 0},
      {"strong", {{A::Paper, A::Rock, S::Win}}, S::Win, true, 0, 3.25, "WIN!", 2},
      {"three turns",
       {{A::Rock, A::Scissors, S::Win}, {A::Rock, A::Paper, S::Lose}, {A::MagicWand, A::Rock, S::Win}},
       S::Win, false, 0, 6.75, "WIN!", 3},
      {"super", {}, S::Win, false, 1, -1, "WIN!", 2},
      {"both supers", {}, S::Draw, false, 2, -1, "DRAW", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build();
    const float screenH = Renderer::Get().Viewport().h;
    Readout seen;
    double t = 0;
    if (c.super) {
      // The super attack's finish against the time it is given.
      auto* seq = h.sequence;
      t = c.super == 1 ? Run(seq, seq->FinishZandokaOneSide(h.left), [&] { Look(seen); })
                       : Run(seq, seq->FinishZandokaBothSides(), [&] { Look(seen); });
      const double expected = c.super == 1 ? seq->playersAttack + seq->wait + seq->refereeResult
                                           : seq->playersAttack + 0.8 + seq->playersResult;
      EXPECT_NEAR(t, expected, 1e-4);
    } else {
      t = Run(director, director->PlayLevel(c.turns, c.result, c.strong), [&] { Look(seen); });
      EXPECT_NEAR(t, c.seconds, 1e-4);
    }
    EXPECT_GE(seen.tallestHand, 0.15f * screenH) << "hands of " << seen.tallestHand << " px";
    const bool decided = c.result != S::Draw;
    if (!c.super) {
      EXPECT_EQ(seen.hands, 2);
      EXPECT_NEAR(seen.handsY, h.left->transform()->position().y + 0.95f, 0.3f) << "where the fists meet";
    }
    EXPECT_EQ(seen.cracked > 0, decided && !c.super) << "only a beaten hand breaks";
    EXPECT_EQ(seen.stamp, c.stamp);
    EXPECT_EQ(seen.washed, c.washed) << "the beaten side takes the result's colour";
    EXPECT_EQ(seen.zoom > 1.05f, c.strong || c.super != 0) << "punch-in " << seen.zoom;
    EXPECT_EQ(h.camera->zoom, 1.f) << "the camera is back";
    // Nothing of it outlives the level.
    RunSeconds(0.3f);
    EXPECT_EQ(ReadoutPieces(), 0);
    director->StopAllSequences();
    director->ResetStage();
    TearDown();
    SetUp();
  }
}

// A turn's readout is gone before the next turn's hands are called, so the turns of a triple
// level never pile up; and the stamp speaks to the player, whichever side they stand on, or
// names the winner to someone watching. The words come from the player's language.
TEST_F(ClashReadoutTest, TheStampSpeaksToThePlayerInTheirLanguage) {
  struct Case {
    InGameStates result;
    ClashReadout::Viewer viewer;
    const char* key;
  };
  using V = ClashReadout::Viewer;
  for (Case c : {Case{InGameStates::Win, V::Left, "ClashWin"}, Case{InGameStates::Win, V::Right, "ClashLose"},
                 Case{InGameStates::Lose, V::Right, "ClashWin"}, Case{InGameStates::Lose, V::Nobody, "ClashWin"},
                 Case{InGameStates::Draw, V::Right, "ClashDraw"}})
    EXPECT_EQ(ClashReadout::StampKey(c.result, c.viewer), c.key)
        << static_cast<int>(c.result) << " seen by " << static_cast<int>(c.viewer);

  staging::SetTranslator([](const std::string& table, const std::string& key) { return table + ":" + key; });
  Build();
  std::vector<TurnPlan> turns = {{Attacks::Rock, Attacks::Scissors, InGameStates::Win},
                                 {Attacks::Rock, Attacks::Paper, InGameStates::Lose},
                                 {Attacks::Paper, Attacks::Rock, InGameStates::Win}};
  std::vector<std::string> stamps;
  int piledUp = 0;
  InGameStates last = h.referee->state;
  Run(director, director->PlayLevel(turns, InGameStates::Win, false), [&] {
    // The hands are called: the last clash's hands and stamp are gone.
    if (h.referee->state == InGameStates::Attack && last != InGameStates::Attack) piledUp += ReadoutPieces();
    for (auto& o : World::Get().objects())
      if (!o->IsDestroyed() && o->activeInHierarchy() && o->name == "ClashStamp")
        if (auto* t = o->GetComponentInChildren<Text>(true); t && (stamps.empty() || stamps.back() != t->text))
          stamps.push_back(t->text);
    last = h.referee->state;
  });
  EXPECT_EQ(piledUp, 0);
  EXPECT_EQ(stamps, (std::vector<std::string>{"InGame:ClashWin", "InGame:ClashLose", "InGame:ClashWin"}));
}

}  // namespace
}  // namespace st
