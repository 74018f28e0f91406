// What each floor's set-up and the pause menu do: the floor-7 lesson's magic wand, the paid
// reveal of a hidden hand, the CPU's new hand after a pause, opponents and sides.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/automation.h"
#include "engine/render/rect_transform.h"
#include "fixture.h"
#include "widgets/attack_stack.h"

namespace sm {
namespace {

// Tests that loop over a case table call TearDown and SetUp themselves after each case, so
// preferences, session and scene start fresh; the framework's own TearDown then follows the last
// SetUp.
class LevelSetup : public SingleSceneTest {};

// The lesson tops up an empty stock but adds nothing to a held one: 0 wands become 1, while 2 stay
// 2. Each case needs fresh preferences, because winning the floor saves lesson 7 as done.
TEST_F(LevelSetup, TheFloor7LessonGivesExactlyOneMagicWandWhenNoneIsHeld) {
  struct Case {
    int wands, expected;
  };
  for (Case k : {Case{0, 1}, Case{2, 2}}) {
    SCOPED_TRACE(k.wands);
    // Zero has to be passed explicitly, since the default of -1 would leave the session's opening
    // grant in place.
    Climb c{.floor = 7, .lessonsDone = false, .magicWands = k.wands};
    StartClimb(c);
    EXPECT_EQ(session->GetMagicWand(), k.expected);
    EXPECT_FALSE(singleController->attackOptions->attacksContainer->gameObject()->activeSelf()) << "hands hidden in the lesson";
    EXPECT_TRUE(singleController->attackOptions->canUseSuperPowers);
    // The lesson is won with the wand, which the lesson's CPU cannot beat.
    ASSERT_TRUE(RunUntil([this] { return singleController->CanTakePicks(); }, 10));
    singleController->SelectOption(3);
    EXPECT_EQ(session->GetMagicWand(), k.expected - 1);
    ASSERT_TRUE(RunUntil([this] { return session->GetLevel() == 8; }, 15));
    EXPECT_EQ(StoredPreferences::TutorialLevel(7), 1);
    ASSERT_TRUE(RunUntil([this] { return singleController->CanTakePicks(); }, 10));
    EXPECT_TRUE(singleController->attackOptions->attacksContainer->gameObject()->activeSelf()) << "hands back after the lesson";
    TearDown();
    SetUp();
  }
}

// Five coins are one short, so the tap changes neither the purse nor the hidden hand; six pay the
// price exactly and leave 0. Only a paid reveal restarts the count.
TEST_F(LevelSetup, RevealingAHiddenHandCostsSixCoinsAndRestartsTheCountdown) {
  // Floor 9 always has an illuminati CPU. The reveal is a tap on the CPU fighter.
  struct Case {
    int coins;
    bool revealed;
    int left;
  };
  for (Case k : {Case{5, false, 5}, Case{6, true, 0}}) {
    SCOPED_TRACE(k.coins);
    StartClimb({.floor = 9, .coins = k.coins});
    ASSERT_TRUE(singleController->illuminati);
    ASSERT_TRUE(RunUntil([this] { return singleController->CanTakePicks() && singleController->refereeFirstShoutReady; }, 10));
    RunSeconds(5);  // of a 9-step count
    ASSERT_EQ(Automation::Tap("DestroyIlluminati"), "");
    EXPECT_EQ(session->GetCoins(), k.left);
    EXPECT_EQ(singleController->illuminati, !k.revealed);
    // The scene controller and the CPU's controller each hold this flag, and a paid reveal has to
    // clear both.
    EXPECT_EQ(singleController->cpuController->illuminati, !k.revealed);
    // Revealed, the count starts again from 9: no pick for another 8.5 s.
    RunSeconds(k.revealed ? 8.5f : 3.5f);
    // Both cases are now 8.5 s into a nine-step count: 5 + 3.5 without a reveal, 8.5 from the
    // restart with one. One more second passes the end, and the timeout's pick moves the turn to
    // 1.
    EXPECT_EQ(singleController->currentTurn, 0);
    RunSeconds(1.f);
    EXPECT_EQ(singleController->currentTurn, 1);
    TearDown();
    SetUp();
  }
}

TEST_F(LevelSetup, ResumingFromPauseShowsANewCPUHandOnlyWhenTheCPUSwitches) {
  struct Case {
    int difficulty;
    bool changes;
  };
  for (Case k : {Case{3, true}, Case{0, false}}) {
    SCOPED_TRACE(k.difficulty);
    StartClimb({.floor = 1, .difficulty = k.difficulty});
    ASSERT_TRUE(RunUntil([this] { return singleController->CanTakePicks() && singleController->refereeFirstShoutReady; }, 10));
    RunSeconds(0.1f);
    singleController->Pause();
    EXPECT_EQ(Time::timeScale, 0);
    EXPECT_TRUE(singleController->pauseUI->activeSelf());
    Attacks before = singleController->cpuAttack;
    RunSeconds(3);
    EXPECT_EQ(singleController->cpuAttack, before) << "nothing moves while paused";
    EXPECT_EQ(singleController->currentTurn, 0);
    singleController->Pause();
    EXPECT_EQ(Time::timeScale, 1);
    EXPECT_FALSE(singleController->pauseUI->activeSelf());
    // At difficulty 3 the new hand must differ from the old one, so a redraw that could repeat it
    // might fail here; at 0 the hand must stay.
    EXPECT_EQ(singleController->cpuAttack != before, k.changes);
    TearDown();
    SetUp();
  }
}

TEST_F(LevelSetup, TheCPUIsNeverThePlayersCharacter) {
  StartClimb({.floor = 1}, "girlsan");
  auto* mine = session->GetPlayer();
  // The draw is random, so one call proves little. If the player's fighter came up once in 20
  // independent draws, 300 draws would all miss it only about twice in ten million runs.
  for (int i = 0; i < 300; ++i) ASSERT_NE(singleController->RandomCPU(mine), mine);
  EXPECT_NE(singleController->GetCPUIdentifier(), "girlsan");
  // Floor after floor, a new opponent that is not the player.
  for (int floor = 0; floor < 3; ++floor) {
    ASSERT_TRUE(RunUntil([this] { return singleController->CanTakePicks(); }, 15));
    EXPECT_NE(singleController->GetCPUIdentifier(), "girlsan");
    singleController->SelectOption(Beating(singleController->cpuAttack));
    ASSERT_TRUE(RunUntil([this] { return !singleController->CanTakePicks(); }, 5));
  }
}

TEST_F(LevelSetup, WithTheControlsOnTheRightThePlayerStandsRightFacingLeft) {
  StartClimb({.floor = 1, .controlPosition = 1});
  auto* player = singleController->player.get();
  auto* cpu = singleController->cpu.get();
  EXPECT_GT(player->transform.position().x, 0);
  // A negative x scale mirrors the fighter, so the sign tells which way it faces.
  EXPECT_LT(player->transform.localScale.x, 0);
  EXPECT_LT(cpu->transform.position().x, 0);
  EXPECT_GT(cpu->transform.localScale.x, 0);
  EXPECT_EQ(singleController->PlayerStack(), singleController->rightStack.get());
  // The hand buttons sit on the right edge, the super powers on the left.
  EXPECT_EQ(singleController->attackOptions->attacksContainer->anchorMin.x, 1);
  EXPECT_EQ(singleController->attackOptions->superAttacksContainer->anchorMin.x, 0);
  ASSERT_TRUE(RunUntil([this] { return singleController->CanTakePicks() && singleController->refereeFirstShoutReady; }, 10));
  singleController->SelectOption(Beating(singleController->cpuAttack));
  RunSeconds(0.6f);
  EXPECT_TRUE(singleController->rightStack->IsFilled(0));
  EXPECT_FALSE(singleController->leftStack->IsFilled(0));
}

}  // namespace
}  // namespace sm

namespace sm {
namespace {

TEST_F(LevelSetup, FromDifficulty4TheHandButtonsChangePlacesEveryFloor) {
  StartClimb({.floor = 1, .difficulty = 4});
  auto* hands = singleController->attackOptions->attacksContainer->transform();
  // Heights are read in child order, so two equal lists mean that each button kept its place.
  auto order = [hands] {
    std::vector<float> ys;
    for (auto* child : hands->children()) ys.push_back(child->localPosition.y);
    return ys;
  };
  auto first = order();
  std::vector<float> sorted = first;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<float>{-230, 0, 230})) << "the same three places, shuffled";
  // A shuffle of three buttons can land on the first order again, one time in six if all orders
  // are equally likely, so one unchanged floor is no failure. Up to six floors are tried, stopping
  // at the first change.
  bool moved = false;
  for (int floor = 0; floor < 6 && !moved; ++floor) {
    ASSERT_TRUE(RunUntil([this] { return singleController->CanTakePicks() && singleController->refereeFirstShoutReady; }, 20));
    while (singleController->CanTakePicks()) singleController->SelectOption(Beating(singleController->cpuAttack));
    // The pick window must be seen to close first, or the next wait could succeed at once on the
    // floor just won and compare the same order.
    ASSERT_TRUE(RunUntil([this] { return !singleController->CanTakePicks(); }, 5));
    ASSERT_TRUE(RunUntil([this] { return singleController->CanTakePicks(); }, 20));
    moved = order() != first;
  }
  EXPECT_TRUE(moved);
}

}  // namespace
}  // namespace sm
