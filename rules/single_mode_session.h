// The ledger of one single-mode climb: floor (there is no floor 4; below 0 lies the basement),
// lives, direction, combos, score, bonus points, the win streak that gives back a life or a
// super power, coins per floor, records, and the character unlocks and achievements checked
// after every decided level.
//
// The match controller judges turns (Duel) and books each level here with Win, Lose or the
// base Draw. The session finds the scene's difficulty, match controller and hearts display by
// type; without them the rules that need them do nothing.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/sequence.h"
#include "rules/janken_session.h"

class SingleModeDifficulty;
class SingleModeControllerLink;
class LivesDisplayerLink;

class SingleModeSession : public JankenSession {
 public:
  /// The base creation step, then the opening grant of three random super powers.
  void Awake() override;

  int32_t GetLevel() const { return level; }
  int32_t GetLives() const { return lives; }
  bool IsGoingUp() const { return isGoingUp; }
  int32_t GetCurrentCombo() const { return currentCombo; }
  int32_t GetMaxCombo() const { return maxCombo; }
  /// True the first time it is asked, false afterwards.
  bool IsFirstLevel();

  /// A won level: streak, bonus points on floors from 0 up, one floor up (3 is followed by 5),
  /// the floor's coins doubled, then the unlock and achievement rules.
  void Win();
  /// A lost level: streak reset, a life lost only by the first loss after a win, one floor
  /// down (5 is preceded by 3), the floor's coins taken, then the rules.
  void Lose();

  void IncreaseCombo();
  /// Closes the running combo into `combos` (a combo of 0 adds a 0).
  void FinishCombo();
  /// Closed combos + floor points + the running combo + bonus points (may be negative).
  int32_t GetScore() const;

  void AddCoins();
  void SubtractCoins();

  /// Compare with the record (read from the saved game the first time) and store a beaten one.
  bool IsNewLevelRecord();
  bool IsNewComboRecord();
  bool IsNewScoreRecord();

  /// Stores what the climb has earned so far: its coins become the saved game's coins and a
  /// beaten score record is saved. Called when the climb ends and when it is left (the scene
  /// left, the game closed); booking again changes nothing.
  void BookClimb();
  /// Whether a booking of this climb beat the stored score record.
  bool BeatScoreRecord() const { return scoreRecordBeaten_; }
  /// A climb left before its results (or a game closed) keeps its coins and record.
  void OnDestroy() override;

  /// The streak reward: a life, or a random super power when the lives are full.
  void CheckForLives();
  /// Character unlocks and achievements after a decided level.
  void CheckCompleteRules();

  /// Adds one charge (-1 draws one at random; MagicWand until the floor-7 tutorial is done).
  SuperPowers GetSuperPower(int superPowerInt);
  void AddSuperPower(SuperPowers superPower, int howMuch);

  /// A new climb (a retry from the results): base Reset, floor 0, 3 lives, combos, bonus
  /// points and stocks cleared, then the opening grant.
  void Reset();

  int32_t level = 0;                        ///< the floor
  int32_t lives = 3;                        ///< lives left; 0 ends the climb
  int32_t maxLives = 3;                     ///< most lives the player can hold
  int32_t eachLevels03 = 5;                 ///< streak for a reward at difficulty 0-3 (and outside 4-9)
  int32_t eachLevels46 = 4;                 ///< ... at difficulty 4-6
  int32_t eachLevels79 = 3;                 ///< ... at difficulty 7-9
  bool isGoingUp = false;                   ///< true after a win, false after a loss
  bool firstLevel = true;                   ///< until the first display of the floor
  int32_t currentCombo = 0;                 ///< won turns in a row
  int32_t maxCombo = 0;                     ///< best combo of this climb
  int32_t comboFactor = 50;                 ///< points per turn of a combo
  std::vector<int32_t> combos;              ///< points of every closed combo, oldest first
  int32_t difficultyExtraPointsDelta = 50;  ///< bonus per difficulty level for each won level
  int32_t currentExtraPoints = 0;           ///< bonus points of this climb
  int32_t currentWinsStreak = 0;            ///< won levels since the last reward or loss
  int32_t streakExtraPointsDelta = 50;      ///< bonus per difficulty level for each streak reward
  int32_t levelRecord = -1;                 ///< best floor ever; -1 until read
  int32_t comboRecord = -1;                 ///< best combo ever; -1 until read
  int32_t scoreRecord = -1;                 ///< best score ever; -1 until read

 private:
  bool scoreRecordBeaten_ = false;
  void OpeningGrant();
  engine::Sequence LifeAward();
  engine::Sequence SuperPowerAward(int superPowerInt);
  static SingleModeDifficulty* Difficulty();
  static SingleModeControllerLink* Controller();
  static LivesDisplayerLink* LivesDisplay();
};
