// The single-mode difficulty (0 to 9): follows the player's recent results, reviewed after
// every fifth decided level and saved one step lower than reached, so the next climb starts a
// little easier. It sets the CPU's hand speed, the countdown, the illuminati CPUs and the
// button shuffle, and tells each floor's level type and coins.
//
// A component of the single-mode scene's controller object; the session finds it in the scene.
#pragma once
#include <cstdint>

#include "engine/object.h"
#include "rules/attacks.h"

class SingleModeDifficulty : public engine::Component {
 public:
  /// Takes the saved difficulty level.
  void Start() override;

  /// The level, read from the saved game first when it is still unset.
  int32_t GetDifficultyLevel();
  /// The periodic review, at every `recalculateEach` decided levels of the scene's session.
  void CalcDifficulty();
  /// Seconds per CPU hand change, or -1 when the CPU keeps its hand (level 0).
  float GetSpeed() const;
  /// Countdown steps (one per second).
  int32_t GetCountdown() const;
  /// The level type of floor `level`.
  LevelType::Type GetType(int32_t level) const;
  /// Whether the CPU of floor `level` hides its hand.
  bool Illuminati(int32_t level) const;
  /// The coins floor `level` is worth.
  int32_t GetCoinsPerLevel(int32_t level) const;
  bool ShuffleAttacks() const { return level >= shuffleAttackFrom; }

  static constexpr int32_t tutorialTripleTurn = 5;    ///< first visit teaches the Triple level
  static constexpr int32_t tutorialDestinyTurn = 10;  ///< first visit teaches the Destiny level

  int32_t specialLevel = 5;         ///< floors divisible by it (but 0) are special; positive
  float baseTime = 1.8f;            ///< seconds per CPU hand change at difficulty 0
  float deltaTime = 0.18f;          ///< seconds removed per difficulty level
  float minSpeed = 0.3f;            ///< shortest time per hand change
  int32_t illuminatiTutorial = 9;   ///< the floor (by absolute value) always illuminati
  int32_t illuminatiFrom = 4;       ///< lowest level with random illuminati CPUs
  int32_t shuffleAttackFrom = 4;    ///< lowest level with shuffled attack buttons
  int32_t coinsNormalLevel = 1;     ///< coins of an ordinary floor
  int32_t coinsSpecialLevel = 3;    ///< coins of a special floor
  int32_t recalculateEach = 5;      ///< review at multiples of this many decided levels; >= 5
  int32_t countDownSecondsMax = 9;  ///< countdown steps at difficulty 0
  int32_t countDownSecondsMin = 3;  ///< fewest countdown steps
  int32_t level = -1;               ///< the difficulty level; -1 until read
  int32_t minLevel = 0;             ///< lowest difficulty level
  int32_t maxLevel = 9;             ///< highest difficulty level
  int32_t lastChangeDificulty = 0;  ///< the last review's change: +1, -1 or 0

 private:
  bool IsSpecial(int32_t floor) const;
};
