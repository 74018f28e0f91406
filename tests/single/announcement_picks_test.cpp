// Picks made while the referee announces a three-turn floor: the hand buttons are open from the
// start of the announcement, so a tap at any moment of it must meet the hand the new CPU shows,
// and must leave the level's pause able to show the CPU's hand again.
#include "engine/automation.h"
#include "fixture.h"
#include "staging/character_in_game_controller.h"
#include "staging/referee.h"

namespace sm {
namespace {

class AnnouncementPicks : public SingleSceneTest {
 protected:
  bool Announcing() const {
    auto* banner = smc && smc->referee ? smc->referee->announcement.get() : nullptr;
    return banner && banner->activeSelf();
  }
  /// Wins floor 3 (whose CPU keeps one hand at difficulty 0) and waits for floor 5's
  /// announcement to begin. The hand floor 3's CPU played, or nullopt when floor 5 is no
  /// three-turn floor for this seed.
  std::optional<Attacks> WinFloor3IntoTheAnnouncement(uint64_t seed) {
    StartClimb({.floor = 3, .seed = seed});
    if (!RunUntil([this] { return smc->CanTakePicks() && smc->refereeFirstShoutReady; }, 15)) return std::nullopt;
    Frames(1);  // the countdown's first frame draws the CPU's hand
    Attacks previous = smc->cpuAttack;
    EXPECT_EQ(Automation::Tap("SelectOption:" + std::to_string(Beating(previous))), "");
    if (!RunUntil([this] { return session->GetLevel() == 5 && smc->CanTakePicks(); }, 20)) return std::nullopt;
    if (smc->levelType != LevelType::Type::Triple) return std::nullopt;
    EXPECT_TRUE(Announcing());
    return previous;
  }
};

TEST_F(AnnouncementPicks, APickAtAnyMomentOfTheAnnouncementMeetsTheHandShown) {
  // A seed whose floor 5 announces three turns, after a floor-3 CPU that did not play the
  // fresh fighter's Rock (so a stale hand would show in the judged pair).
  uint64_t seed = 0;
  for (uint64_t s = 1; s < 80 && !seed; ++s) {
    auto previous = WinFloor3IntoTheAnnouncement(s);
    if (previous && *previous != Attacks::Rock) seed = s;
    TearDown();
    SetUp();
  }
  ASSERT_NE(seed, 0u) << "no seed gives a three-turn floor 5 after a CPU that did not play Rock";

  for (float at : {0.f, 0.25f, 0.5f, 0.75f, 0.95f}) {
    SCOPED_TRACE("a pick " + std::to_string(at) + " of the way through the announcement");
    ASSERT_TRUE(WinFloor3IntoTheAnnouncement(seed));
    RunSeconds(at * smc->referee->timeAnnouncement);
    ASSERT_TRUE(Announcing());
    ASSERT_TRUE(smc->cpuController->preAttackDisplayer()->activeSelf()) << "the CPU shows a hand";
    Attacks shown = smc->cpuController->GetCurrentAttack();
    ASSERT_EQ(Automation::Tap("SelectOption:" + std::to_string(Beating(shown))), "");
    ASSERT_EQ(smc->currentTurn, 1);
    EXPECT_EQ(smc->turnsAttacks[0][1], shown) << "judged against another hand than the one shown";
    EXPECT_EQ(Duel::Compare(smc->turnsAttacks[0][0], smc->turnsAttacks[0][1]), 1);
    EXPECT_FALSE(Announcing()) << "the pick ends the announcement";
    // The second turn's countdown: a pause and a resume show the CPU's hand again.
    Frames(2);
    ASSERT_EQ(Automation::Tap("Pause"), "");
    EXPECT_FALSE(smc->cpuController->preAttackDisplayer()->activeSelf());
    ASSERT_EQ(Automation::Tap("Resume"), "");
    EXPECT_TRUE(smc->cpuController->preAttackDisplayer()->activeSelf()) << "hidden for the rest of the level";
    TearDown();
    SetUp();
  }
}

}  // namespace
}  // namespace sm
