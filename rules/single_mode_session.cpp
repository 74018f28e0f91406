/*
 * Books each decided level into the climb's running totals and derives the score, records, rewards
 * and unlocks from them. Win and Lose run the base step, move the floor, then settle coins and
 * call CheckCompleteRules, so both see the new floor. The streak that Win raises is cashed in
 * separately by CheckForLives, which hands its animation to a sequence. Coins and the score record
 * reach the saved game through BookClimb, while level and combo records are stored when their own
 * checks find them beaten.
 */
#include "rules/single_mode_session.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/random.h"
#include "rules/characters.h"
#include "rules/game_controller.h"
#include "rules/game_service_ids.h"
#include "rules/game_service_reports.h"
#include "rules/players_preferences_controller.h"
#include "rules/single_mode_difficulty.h"
#include "rules/single_mode_links.h"
#include "rules/unlocked_characters.h"

namespace {
/// The super-power tutorial is taught on this floor; until then every power is a MagicWand.
constexpr int kSuperPowerTutorialFloor = 7;

/// The first component of the scene that implements interface T.
template <class T>
T* FindLink() {
  return engine::FindObjectOfType<T>();
}
}  // namespace

// The scene is searched at each call and no pointer is kept, so every caller must handle null.
SingleModeDifficulty* SingleModeSession::Difficulty() {
  return engine::FindObjectOfType<SingleModeDifficulty>();
}
SingleModeControllerLink* SingleModeSession::Controller() {
  return FindLink<SingleModeControllerLink>();
}
LivesDisplayerLink* SingleModeSession::LivesDisplay() {
  return FindLink<LivesDisplayerLink>();
}

// A duplicate session draws no powers here, just as OnDestroy books nothing for it.
void SingleModeSession::Awake() {
  JankenSession::Awake();
  if (!IsDuplicate()) OpeningGrant();
}

// Reads and clears the flag in one step, so asking has a side effect: a second caller gets false.
bool SingleModeSession::IsFirstLevel() {
  bool first = firstLevel;
  firstLevel = false;
  return first;
}

void SingleModeSession::Win() {
  JankenSession::Win();
  ++currentWinsStreak;
  // Runs before the floor moves, so the level just won decides whether there is a bonus. At
  // difficulty 4 with the default delta of 50, a win on floor 0 adds 200 points; a win on floor -1
  // adds none.
  if (auto* difficulty = Difficulty(); difficulty && level >= 0)
    currentExtraPoints += difficulty->GetDifficultyLevel() * difficultyExtraPointsDelta;
  isGoingUp = true;
  level += level == 3 ? 2 : 1;  // there is no floor 4
  AddCoins();
  CheckCompleteRules();
}

void SingleModeSession::Lose() {
  JankenSession::Lose();
  currentWinsStreak = 0;
  // Clearing the direction makes later losses in the same fall free: with 3 lives, win, lose, lose
  // leaves 2. Only another win arms the next loss.
  if (isGoingUp) {
    isGoingUp = false;
    lives = std::max(0, lives - 1);
  }
  // Mirrors the skip in Win: from 5 the climb drops to 3, so moving between floors never lands on
  // 4.
  level -= level == 5 ? 2 : 1;
  SubtractCoins();
  CheckCompleteRules();
}

void SingleModeSession::IncreaseCombo() {
  ++currentCombo;
  if (currentCombo > maxCombo) maxCombo = currentCombo;
}

// With the default factor of 50, a combo of 3 is stored as 150 points. The running count restarts
// at 0, so a combo record must be checked before this call.
void SingleModeSession::FinishCombo() {
  combos.push_back(currentCombo * comboFactor);
  currentCombo = 0;
}

// Sums in 64 bits and clamps at the end, so a large total saturates instead of wrapping. For
// example, 6 victories, 1 defeat and 2 ties on floor 5 give (5 - 1) * 5 = 20 floor points. Below
// floor 0 a positive balance counts against the player.
int32_t SingleModeSession::GetScore() const {
  int64_t closed = 0;
  for (int32_t c : combos) closed += c;
  // The floor points are computed in single precision and truncated toward zero.
  float t = (static_cast<float>(victories - defeats) + static_cast<float>(ties) * -0.5f) *
            static_cast<float>(level);
  constexpr float kLimit = 2147483520.f;  // the largest float below 2^31
  // Converting NaN or an out-of-range float to an integer is undefined, hence the NaN test and the
  // clamp before the cast.
  int64_t floorPoints = std::isnan(t) ? 0 : static_cast<int64_t>(std::clamp(t, -kLimit, kLimit));
  int64_t score =
      closed + floorPoints + static_cast<int64_t>(comboFactor) * currentCombo + currentExtraPoints;
  return static_cast<int32_t>(
      std::clamp<int64_t>(score, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Uses the floor already moved to: if it is worth 3 coins, a win adds 6, while a loss arriving
// there takes 3.
void SingleModeSession::AddCoins() {
  if (auto* difficulty = Difficulty()) coins += 2 * difficulty->GetCoinsPerLevel(level);
}

void SingleModeSession::SubtractCoins() {
  if (auto* difficulty = Difficulty()) coins -= difficulty->GetCoinsPerLevel(level);
  if (coins < 0) coins = 0;
}

// The saved record is loaded only while the field is -1; afterwards the field is kept in step with
// each store. Equalling the record does not count as beating it.
bool SingleModeSession::IsNewLevelRecord() {
  if (levelRecord == -1) levelRecord = GameController::Load().levelRecord;
  if (levelRecord >= level) return false;
  levelRecord = level;
  GameController::SaveLevelRecord(level);
  return true;
}

// Compares the running combo, not maxCombo, so it has to be asked while that combo is still open.
bool SingleModeSession::IsNewComboRecord() {
  if (comboRecord == -1) comboRecord = GameController::Load().comboRecord;
  if (comboRecord >= currentCombo) return false;
  comboRecord = currentCombo;
  GameController::SaveCombosRecord(currentCombo);
  return true;
}

bool SingleModeSession::IsNewScoreRecord() {
  int32_t score = GetScore();
  if (scoreRecord == -1) scoreRecord = GameController::Load().scoreRecord;
  if (scoreRecord >= score) return false;
  scoreRecord = score;
  GameController::SaveScoreRecord(score);
  return true;
}

void SingleModeSession::CheckForLives() {
  auto* difficulty = Difficulty();
  if (!difficulty) return;
  const int32_t dl = difficulty->GetDifficultyLevel();
  const int32_t threshold = dl >= 4 && dl <= 6   ? eachLevels46
                            : dl >= 7 && dl <= 9 ? eachLevels79
                                                 : eachLevels03;
  // Shown before the streak is cleared, so the display receives the full charge that earned the
  // reward.
  if (auto* display = LivesDisplay()) display->SetCharge(threshold, currentWinsStreak);
  if (currentWinsStreak < threshold) return;

  // An unchanged count after clamping means the lives were full, which selects a super power
  // instead. At difficulty 5 with default values, a streak of 4 turns 2 lives into 3 and adds 250
  // points.
  const int32_t before = lives;
  lives = std::max(0, std::min(lives + 1, maxLives));
  currentExtraPoints += dl * streakExtraPointsDelta;
  currentWinsStreak = 0;
  if (lives == before)
    StartSequence(SuperPowerAward(engine::Random::Range(0, kSuperPowerCount)));
  else
    StartSequence(LifeAward());
}

engine::Sequence SingleModeSession::LifeAward() {
  auto* display = LivesDisplay();
  // The link interface is not itself a Component, so this casts across to the display's other
  // base; a null display yields a null owner.
  auto* owner = dynamic_cast<engine::Component*>(display);
  if (!display || !owner) co_return;
  // The display's own sequence: it ends with the display if the scene goes first.
  co_await engine::StartSequence(owner, display->LifeUp(lives));
}

engine::Sequence SingleModeSession::SuperPowerAward(int superPowerInt) {
  // The power is credited before the display is looked up, so it is kept even when no hearts
  // display exists.
  SuperPowers sp = GetSuperPower(superPowerInt);
  if (auto* controller = Controller()) controller->ShowGetSuperPower(sp);
  auto* display = LivesDisplay();
  auto* owner = dynamic_cast<engine::Component*>(display);
  if (!display || !owner) co_return;
  co_await engine::StartSequence(owner, display->FullCharge());
}

// The tutorial override comes after the draw and also replaces an explicitly requested power. The
// returned value is the power actually credited, which may differ from the argument.
SuperPowers SingleModeSession::GetSuperPower(int superPowerInt) {
  if (superPowerInt == -1) superPowerInt = engine::Random::Range(0, kSuperPowerCount);
  if (!StoredPreferences::IsTutorialDone(kSuperPowerTutorialFloor))
    superPowerInt = static_cast<int>(SuperPowers::MagicWand);
  switch (static_cast<SuperPowers>(superPowerInt)) {
    case SuperPowers::Zandoka:
      ++zandoka;
      break;
    case SuperPowers::MagicWand:
      ++magicWand;
      break;
    case SuperPowers::TimeMaster:
      ++timeMaster;
      break;
  }
  return static_cast<SuperPowers>(superPowerInt);
}

void SingleModeSession::AddSuperPower(SuperPowers superPower, int howMuch) {
  switch (superPower) {
    case SuperPowers::Zandoka:
      zandoka += howMuch;
      break;
    case SuperPowers::MagicWand:
      magicWand += howMuch;
      break;
    case SuperPowers::TimeMaster:
      timeMaster += howMuch;
      break;
  }
}

namespace {
bool LastAre(const std::vector<int32_t>& seq, size_t count, int32_t value) {
  // Guards the iterator arithmetic below, which would otherwise start before the beginning of a
  // short sequence.
  if (seq.size() < count) return false;
  return std::all_of(seq.end() - static_cast<std::ptrdiff_t>(count), seq.end(),
                     [&](int32_t v) { return v == value; });
}
}  // namespace

void SingleModeSession::CheckCompleteRules() {
  std::vector<std::string> earned;
  SingleModeControllerLink* controller = Controller();
  const auto& results = resultsSequence;
  const auto& attacks = attackSequence;
  const auto& partial = parcialResultsSequence;
  const bool lastWon = !results.empty() && results.back() == 1;
  const bool lastLost = !results.empty() && results.back() == -1;

  // Entry i here unlocks entry i of the characters array, so both must keep the same order and
  // length. Conditions that use the controller test it for null first.
  const bool rules[] = {
      level == -50,
      level == 7,
      controller && controller->IsIlluminati() && !controller->IsShowingTuto() && lastWon,
      results.size() >= 3 && LastAre(results, 2, 1) && attacks.size() >= 3 &&
          attacks[attacks.size() - 1] == Attacks::Rock && attacks[attacks.size() - 2] == Attacks::Rock,
      level == 30,
      level == 20 &&
          std::none_of(partial.begin(), partial.end(), [](int32_t v) { return v == 0 || v == -1; }),
      level == 41 && controller && controller->GetLevelType() == LevelType::Type::Triple &&
          LastAre(partial, 3, 1),
      controller && controller->CountTurns() == 3 && lastLost &&
          controller->GetCPUIdentifier() == Characters::OLDWOMAN,
  };
  const char* characters[] = {Characters::BOYMASK,    Characters::GIRLTWO,  Characters::YOUNGMAN,
                              Characters::YOUNGWOMAN, Characters::ADULTMAN, Characters::ADULTWOMAN,
                              Characters::OLDMAN,     Characters::OLDWOMAN};
  for (size_t i = 0; i < std::size(rules); ++i) {
    if (!rules[i]) continue;
    if (!UnlockedCharacters::IsUnlocked(characters[i])) UnlockedCharacters::NewUnlock(characters[i]);
    // Queued even when the character was already unlocked, so a rule that holds again reports its
    // achievement again.
    earned.push_back(Characters::achievements::GetAchievementId(characters[i]));
  }
  if (auto id = Achievements::GetAchivementByLevel(level); !id.empty()) earned.push_back(id);
  if (auto id = Achievements::GetAchivementByCombos(currentCombo); !id.empty()) earned.push_back(id);

  // Placed after the unlock loop so that characters are still unlocked when there is nobody to
  // report to.
  if (!GameServiceReports::HasReporter()) return;
  for (const auto& id : earned) GameServiceReports::ReportAchievement(id, 100);
}

void SingleModeSession::OpeningGrant() {
  for (int i = 0; i < 3; ++i) GetSuperPower(-1);
}

void SingleModeSession::BookClimb() {
  if (coins != GameController::Load().coins) GameController::Save(static_cast<int>(coins));
  // The flag is only ever raised here. A second booking finds the score equal to the record and
  // gets false, which must not erase the earlier success; Reset clears it.
  if (IsNewScoreRecord()) scoreRecordBeaten_ = true;
}

void SingleModeSession::OnDestroy() {
  if (!IsDuplicate()) BookClimb();
}

void SingleModeSession::Reset() {
  JankenSession::Reset();
  scoreRecordBeaten_ = false;
  currentCombo = maxCombo = 0;
  level = 0;
  lives = 3;
  combos.clear();
  currentExtraPoints = 0;
  timeMaster = magicWand = zandoka = 0;
  // Must follow the zeroing of the stocks, or the new climb would lose its three opening powers.
  OpeningGrant();
}
