/*
 * Judges two hands by looking up a signed matrix value and turning its sign into a win, loss or
 * draw for the first hand's owner. Compare guards that lookup for Attacks values, while
 * CalcServerResult checks raw codes itself. Turns and levels are booked only in a session the
 * caller passes.
 */
#include "rules/duel.h"

#include <string>

#include "engine/log.h"
#include "engine/random.h"
#include "rules/single_mode_session.h"

namespace {
bool InMatrix(Attacks a) {
  return static_cast<int>(a) >= 0 && static_cast<int>(a) < 4;
}
InGameStates FromValue(int v) {
  return v > 0 ? InGameStates::Win : v < 0 ? InGameStates::Lose : InGameStates::Draw;
}
}  // namespace

int Duel::Compare(Attacks one, Attacks two) {
  if (!InMatrix(one) || !InMatrix(two)) {
    engine::LogError("Duel: hands " + std::to_string(static_cast<int>(one)) + " and " +
                     std::to_string(static_cast<int>(two)) + " cannot be judged; counted as a tie");
    return 0;
  }
  return results[static_cast<int>(one)][static_cast<int>(two)];
}

InGameStates Duel::CalcResult(Attacks one, Attacks two) {
  return FromValue(Compare(one, two));
}

InGameStates Duel::CalcServerResult(int one, int two) {
  if (one < 0 || two < 0) {
    if (one < 0 && two < 0) return InGameStates::Draw;
    return one < 0 ? InGameStates::Lose : InGameStates::Win;
  }
  // Both codes are non-negative by now, so this upper check completes the bounds test for the
  // lookup.
  if (one > 3 || two > 3) return InGameStates::Draw;
  return FromValue(results[one][two]);
}

InGameStates Duel::CalcResult(Attacks one, Attacks two, SingleModeSession* session) {
  int v = Compare(one, two);
  InGameStates result = FromValue(v);
  if (session) {
    // A tie closes the combo too: only a win grows it.
    if (result == InGameStates::Win)
      session->IncreaseCombo();
    else
      session->FinishCombo();
    session->AddAttackSequence(one);
    session->AddParcialResultsSequence(v);
  }
  return result;
}

InGameStates Duel::CalcWholeResult(const std::vector<TurnAttacks>& turnsAttacks, int turns,
                                   SingleModeSession* session) {
  int sum = 0;
  for (int i = 0; i < turns && i < static_cast<int>(turnsAttacks.size()); ++i)
    sum += Compare(turnsAttacks[i][0], turnsAttacks[i][1]);
  // Turns of +1, +1 and -1 sum to 1, a win; +1, -1 and 0 sum to 0, a draw that is not booked. No
  // rows also give a draw.
  int sign = sum > 0 ? 1 : sum < 0 ? -1 : 0;
  if (sign != 0 && session) session->AddResultsSequence(sign);
  return FromValue(sign);
}

Attacks Duel::IntToAttack(int attack) {
  if (attack == -1) attack = engine::Random::Range(0, 3);
  switch (attack) {
    case 1:
      return Attacks::Paper;
    case 2:
      return Attacks::Scissors;
    case 3:
      return Attacks::MagicWand;
    default:
      return Attacks::Rock;
  }
}

Attacks Duel::IntToAttack(int attack, Attacks pivot) {
  // Redraws come from three hands, at least two of which differ from any pivot, so the loop can
  // end.
  Attacks a = IntToAttack(attack);
  // A fixed number that maps to the pivot would repeat for ever: pick at random instead.
  while (a == pivot) a = IntToAttack(-1);
  return a;
}
