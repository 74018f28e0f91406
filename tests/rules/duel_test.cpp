/*
 * Checks how hands are judged and how the outcome reaches a single-mode session. The plain tests
 * cover judging alone: the matrix, the server's numeric hands and the mapping from numbers to
 * hands. The DuelBooking tests use the rules fixture's clean world and pass a session, which
 * collects attacks, combos and level results from call to call, so the order of calls matters
 * there. With a null session the same judging runs and nothing is recorded.
 */
#include "rules/duel.h"

#include <map>

#include "rules/single_mode_session.h"
#include "rules_fixture.h"

using A = Attacks;
using S = InGameStates;

// All sixteen ordered pairs of the four ordinary hands are listed, so both directions are checked:
// Rock against Paper loses and Paper against Rock wins. The wand beats the other three and draws
// only with itself.
TEST(Duel, MatrixJudgesEveryPairFromTheFirstHand) {
  struct Case {
    A one, two;
    S expected;
  } cases[] = {
      {A::Rock, A::Rock, S::Draw},         {A::Rock, A::Paper, S::Lose},
      {A::Rock, A::Scissors, S::Win},      {A::Rock, A::MagicWand, S::Lose},
      {A::Paper, A::Rock, S::Win},         {A::Paper, A::Paper, S::Draw},
      {A::Paper, A::Scissors, S::Lose},    {A::Paper, A::MagicWand, S::Lose},
      {A::Scissors, A::Rock, S::Lose},     {A::Scissors, A::Paper, S::Win},
      {A::Scissors, A::Scissors, S::Draw}, {A::Scissors, A::MagicWand, S::Lose},
      {A::MagicWand, A::Rock, S::Win},     {A::MagicWand, A::Paper, S::Win},
      {A::MagicWand, A::Scissors, S::Win}, {A::MagicWand, A::MagicWand, S::Draw},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Duel::CalcResult(c.one, c.two), c.expected)
        << static_cast<int>(c.one) << " vs " << static_cast<int>(c.two);
}

// A hand outside the matrix compares as 0 on either side, be it the super attack or a number below
// the first hand. This test has no rules fixture, so it quiets the log itself.
TEST(Duel, SuperAttackIsNotJudgedByTheMatrix) {
  engine::SetLogQuiet(true);
  EXPECT_EQ(Duel::Compare(A::Zandoka, A::Rock), 0);
  EXPECT_EQ(Duel::Compare(A::Rock, static_cast<A>(-1)), 0);
}

// The missing hand, -1, is decided before the super attack's tie: -1 against 4 loses, although 4
// against an ordinary hand draws. Two missing hands draw.
TEST(Duel, ServerHandsJudgeAMissingHandAsLostToAnyHandAndTheSuperAttackAsATie) {
  struct Case {
    int one, two;
    S expected;
  } cases[] = {
      {0, 2, S::Win},  {2, 0, S::Lose}, {3, 1, S::Win},  {1, 1, S::Draw},   // the matrix
      {-1, 0, S::Lose}, {3, -1, S::Win}, {-1, -1, S::Draw}, {-1, 4, S::Lose},  // a missing hand
      {4, 0, S::Draw}, {0, 4, S::Draw}, {4, 4, S::Draw},                      // past the matrix
  };
  for (const auto& c : cases) EXPECT_EQ(Duel::CalcServerResult(c.one, c.two), c.expected) << c.one << " vs " << c.two;
}

// Only -1 asks for a random hand. Other numbers outside 0 to 3, such as 4, 9 and -7, give Rock.
TEST(Duel, IntToAttackMapsNumbersAndDrawsOnlyOrdinaryHands) {
  EXPECT_EQ(Duel::IntToAttack(0), A::Rock);
  EXPECT_EQ(Duel::IntToAttack(1), A::Paper);
  EXPECT_EQ(Duel::IntToAttack(2), A::Scissors);
  EXPECT_EQ(Duel::IntToAttack(3), A::MagicWand);
  EXPECT_EQ(Duel::IntToAttack(4), A::Rock);
  EXPECT_EQ(Duel::IntToAttack(9), A::Rock);
  EXPECT_EQ(Duel::IntToAttack(-7), A::Rock);

  // The fixed seed makes the draws repeatable. Of 30000 draws each hand should come about 10000
  // times, give or take 1000. The map must hold exactly three keys, which shows that the wand is
  // never drawn; the size is read before the counts are looked up, since operator[] would add a
  // missing key.
  engine::Random::InitState(7);
  std::map<A, int> counts;
  const int draws = 30000;
  for (int i = 0; i < draws; ++i) counts[Duel::IntToAttack(-1)]++;
  EXPECT_EQ(counts.size(), 3u);
  for (A a : {A::Rock, A::Paper, A::Scissors}) EXPECT_NEAR(counts[a], draws / 3, draws / 30);
}

TEST(Duel, IntToAttackWithPivotNeverReturnsThePivot) {
  engine::Random::InitState(3);
  // An even draw that ignored the pivot would give Paper about 100 times in 300, so a broken
  // exclusion can't slip through by luck.
  for (int i = 0; i < 300; ++i) EXPECT_NE(Duel::IntToAttack(-1, A::Paper), A::Paper);
  // A fixed number that maps to the pivot must not hang.
  EXPECT_NE(Duel::IntToAttack(1, A::Paper), A::Paper);
  // A number that maps to something other than the pivot keeps its own hand.
  EXPECT_EQ(Duel::IntToAttack(2, A::Paper), A::Scissors);
}

class DuelBooking : public RulesTest {};

TEST_F(DuelBooking, WholeLevelGoesToWhoWonMoreTurns) {
  auto* session = engine::GameObject::Create("Session")->AddComponent<SingleModeSession>();
  struct Case {
    std::vector<TurnAttacks> turns;
    S expected;
    std::vector<int> resultsAfter;
  } cases[] = {
      // win, loss, draw: a draw, nothing recorded
      {{{A::Rock, A::Scissors}, {A::Rock, A::Paper}, {A::Rock, A::Rock}}, S::Draw, {}},
      // win, draw, draw: a win
      {{{A::Paper, A::Rock}, {A::Rock, A::Rock}, {A::Paper, A::Paper}}, S::Win, {1}},
      // loss, loss, win: a loss
      {{{A::Rock, A::Paper}, {A::Scissors, A::Rock}, {A::MagicWand, A::Rock}}, S::Lose, {1, -1}},
  };
  // One session serves all the cases, so resultsAfter is the running list: the draw leaves it
  // empty, the win makes it {1} and the loss {1, -1}. Reordering the cases means rewriting these
  // lists.
  for (auto& c : cases) {
    EXPECT_EQ(Duel::CalcWholeResult(c.turns, 3, session), c.expected);
    EXPECT_EQ(session->GetResultsSequence(),
              std::vector<int32_t>(c.resultsAfter.begin(), c.resultsAfter.end()));
  }
  // Only the level's own turns count: one turn of a normal level.
  std::vector<TurnAttacks> leftover = {{A::Rock, A::Scissors}, {A::Rock, A::Paper}, {A::Rock, A::Paper}};
  // The first turn alone is a win; counting all three would give one win against two losses and so
  // a loss.
  EXPECT_EQ(Duel::CalcWholeResult(leftover, 1, nullptr), S::Win);
}

TEST_F(DuelBooking, TurnsAreBookedInTheSessionOnlyWhenThereIsOne) {
  auto* session = engine::GameObject::Create("Session")->AddComponent<SingleModeSession>();
  EXPECT_EQ(Duel::CalcResult(A::Rock, A::Scissors, session), S::Win);
  EXPECT_EQ(Duel::CalcResult(A::Paper, A::Rock, session), S::Win);
  EXPECT_EQ(session->GetCurrentCombo(), 2);
  // The draw breaks the run of two: the current combo falls to 0, the maximum stays at 2 and 100
  // joins the combos list. The loss that follows finds no run to close and adds a 0.
  EXPECT_EQ(Duel::CalcResult(A::Rock, A::Rock, session), S::Draw);
  EXPECT_EQ(session->GetCurrentCombo(), 0);
  EXPECT_EQ(session->GetMaxCombo(), 2);
  EXPECT_EQ(session->combos, std::vector<int32_t>{100});
  EXPECT_EQ(Duel::CalcResult(A::Scissors, A::Rock, session), S::Lose);
  EXPECT_EQ(session->combos, (std::vector<int32_t>{100, 0}));
  // The attack list holds the first hand of each booked turn, draws and losses included, and the
  // turn results line up with it as 1, 0 or -1.
  EXPECT_EQ(session->GetAttackSequence(), (std::vector<A>{A::Rock, A::Paper, A::Rock, A::Scissors}));
  EXPECT_EQ(session->TurnResults(), (std::vector<int32_t>{1, 1, 0, -1}));

  // No session: the right result, nothing booked anywhere.
  EXPECT_EQ(Duel::CalcResult(A::Rock, A::MagicWand, nullptr), S::Lose);
  EXPECT_EQ(session->GetAttackSequence().size(), 4u);
}
