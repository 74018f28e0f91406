// The vocabulary every mode shares: the hands, the fighter states that double as turn results,
// the super powers and the single-mode level kinds. The integers are part of the protocol with
// the game server and index the results matrix, so they never change.
#pragma once

/// The hands. `Zandoka` marks the super attack and is never judged.
enum class Attacks : int { Rock = 0, Paper = 1, Scissors = 2, MagicWand = 3, Zandoka = 4 };

/// A fighter's or the referee's state; the last three are also the result of a turn or a level,
/// seen from the owner of the first hand (the left fighter in the staging).
enum class InGameStates : int { Stand = 0, Charge = 1, Attack = 2, Wait = 3, Win = 4, Lose = 5, Draw = 6 };

/// The three super powers. `kSuperPowerCount` is the range of every random super-power draw.
enum class SuperPowers : int { TimeMaster = 0, MagicWand = 1, Zandoka = 2 };
inline constexpr int kSuperPowerCount = 3;

namespace Zandoka::SinglePlayer {

/// Single-mode level kinds and what each one means for a level.
struct LevelType {
  enum class Type : int { Normal = 0, Triple = 1, Destiny = 2 };

  struct Normal {
    static constexpr int turns = 1;
    static constexpr bool showCPUAttack = true;
  };
  struct Triple {
    static constexpr int turns = 3;
    static constexpr bool showCPUAttack = true;
    static constexpr const char* announcement = "Triple";
  };
  struct Destiny {
    static constexpr int turns = 1;
    static constexpr bool showCPUAttack = false;  ///< the CPU's hand stays hidden
    static constexpr const char* announcement = "Trust";
    static constexpr int basePercentaje = 95;  ///< base chance, in percent, to win the level
    static constexpr int matchesToReview = 5;  ///< +1 % per won level among this many last ones
    static constexpr int time = 1;             ///< countdown seconds (one referee step)
  };

  /// Turns of a level of type `type`.
  static constexpr int Turns(Type type) { return type == Type::Triple ? Triple::turns : 1; }
  /// Whether the CPU's changing hand is shown while the countdown runs.
  static constexpr bool ShowCPUAttack(Type type) { return type != Type::Destiny; }
  /// What the referee shouts before the first countdown; "" for a normal level.
  static constexpr const char* Announcement(Type type) {
    return type == Type::Triple ? Triple::announcement : type == Type::Destiny ? Destiny::announcement : "";
  }
};

}  // namespace Zandoka::SinglePlayer

using Zandoka::SinglePlayer::LevelType;
