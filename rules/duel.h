// How two hands are judged. Every match controller (single mode, public and private online)
// judges with these; only the single-mode forms book the turn in the session.
#pragma once
#include <array>
#include <vector>

#include "rules/attacks.h"

class SingleModeSession;

/// One turn's hands: [0] the player's (player one's in a private room), [1] the opponent's.
using TurnAttacks = std::array<Attacks, 2>;

class Duel {
 public:
  /// The results matrix, [first hand][second hand] over Rock, Paper, Scissors, MagicWand:
  /// +1 the first hand wins, -1 the second wins, 0 a tie. Shared read-only by every controller.
  static constexpr int results[4][4] = {
      {0, -1, +1, -1},
      {+1, 0, -1, -1},
      {-1, +1, 0, -1},
      {+1, +1, +1, 0},
  };

  /// The matrix value for two hands. A hand outside the matrix (the super attack) is the
  /// caller's mistake: it is logged and judged a tie rather than read out of bounds.
  static int Compare(Attacks one, Attacks two);

  /// The result of one turn for the owner of `one`; books nothing (the online form).
  static InGameStates CalcResult(Attacks one, Attacks two);
  /// The result of one turn for the owner of `one`, from the hand codes the game server sends:
  /// a missing hand (a negative code, the server's -1) loses to any hand and ties with another
  /// missing one, as the server books it (the matrix has no row for it); a code past the matrix
  /// (the super attack) ties. Books nothing.
  static InGameStates CalcServerResult(int one, int two);
  /// The single-mode form: the same result, and when `session` is given the turn is booked in
  /// it (combo grown or closed, then the hand and the matrix value appended).
  static InGameStates CalcResult(Attacks one, Attacks two, SingleModeSession* session);

  /// The result of a level from its first `turns` rows: the sign of the summed matrix values.
  /// A decided level's sign is appended to the session's results when `session` is given.
  static InGameStates CalcWholeResult(const std::vector<TurnAttacks>& turnsAttacks, int turns,
                                      SingleModeSession* session);

  /// A button's number or a random pick as a hand: -1 draws 0, 1 or 2 at random; then 1 is
  /// Paper, 2 Scissors, 3 MagicWand and anything else Rock.
  static Attacks IntToAttack(int attack);
  /// Like IntToAttack(attack), drawn again until the hand differs from `pivot`. Meant for
  /// random picks (-1); a fixed number that maps to `pivot` falls back to a random pick
  /// instead of retrying for ever.
  static Attacks IntToAttack(int attack, Attacks pivot);
};
