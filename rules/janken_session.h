// The ledger of one run of play, common to every mode: the chosen fighter, coins, level
// counters, super-power stocks and the running sequences of hands and results that the
// difficulty, the unlock rules and the score read.
//
// A session is a component on a root object of a mode's selection scene. It survives scene
// changes so the selection, match and results scenes share it, and there is never more than
// one: a session created while another is alive removes its object at the end of the frame.
// None of the operations is virtual; a derived session's operation of the same name is its own.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/object.h"
#include "rules/attacks.h"

class JankenSession : public engine::Component {
 public:
  /// Creation step: keep this session for the run, or remove it when an older one exists;
  /// then Reset().
  void Awake() override;

  /// The fighter template chosen on the selection screen (not owned).
  void SetPlayer(engine::GameObject* player) { character = player; }
  engine::GameObject* GetPlayer() const { return character.get(); }

  int32_t GetCoins() const { return coins; }
  /// Takes `price` coins when there are enough; otherwise false and nothing changes.
  /// Not saved: the saved coins change only when a climb is booked (SingleModeSession).
  bool SpendCoins(int32_t price);
  /// Coins won in this run (negative when lost).
  int32_t GetSessionCoins() const { return coins - initialCoins; }

  void Win() { ++victories; }
  void Lose() { ++defeats; }
  void Draw() { ++ties; }
  int32_t GetVictories() const { return victories; }
  int32_t GetDefeats() const { return defeats; }
  int32_t GetTies() const { return ties; }

  /// Counters to 0, coins (current and initial) from the saved game, sequences cleared.
  /// The fighter and the super-power stocks are left alone.
  void Reset();

  /// Nothing at this level; the single-mode session has its own.
  void AddCoins() {}
  void SubtractCoins() {}

  void AddAttackSequence(Attacks attack) { attackSequence.push_back(attack); }
  void AddResultsSequence(int32_t result) { resultsSequence.push_back(result); }
  /// +1 per won and -1 per lost level, oldest first; drawn levels are not in it.
  const std::vector<int32_t>& GetResultsSequence() const { return resultsSequence; }
  void AddParcialResultsSequence(int32_t result) { parcialResultsSequence.push_back(result); }
  const std::vector<Attacks>& GetAttackSequence() const { return attackSequence; }
  const std::vector<int32_t>& GetParcialResultsSequence() const { return parcialResultsSequence; }

  int32_t GetTimeMaster() const { return timeMaster; }
  int32_t GetMagicWand() const { return magicWand; }
  int32_t GetZandoka() const { return zandoka; }
  /// Take one charge when the stock is above 0; otherwise false and nothing changes.
  bool SpendTimeMaster() { return SpendCharge(timeMaster); }
  bool SpendMagicWand() { return SpendCharge(magicWand); }
  bool SpendZandoka() { return SpendCharge(zandoka); }

  /// True when this session found an older one at creation and is removing itself.
  bool IsDuplicate() const { return duplicate_; }

  engine::Ref<engine::GameObject> character;  ///< the chosen fighter template
  int32_t coins = 0;                          ///< coins as they stand now
  int32_t initialCoins = 0;                   ///< the saved coins when the run began
  int32_t victories = 0;
  int32_t defeats = 0;
  int32_t ties = 0;
  int32_t timeMaster = 0;                       ///< TimeMaster charges in stock
  int32_t magicWand = 0;                        ///< MagicWand charges in stock
  int32_t zandoka = 0;                          ///< super attack charges in stock
  std::vector<Attacks> attackSequence;          ///< the player's hand of every judged turn
  std::vector<int32_t> resultsSequence;         ///< +1 / -1 per decided level
  std::vector<int32_t> parcialResultsSequence;  ///< +1 / 0 / -1 per judged turn

 private:
  static bool SpendCharge(int32_t& stock);
  bool duplicate_ = false;
};
