/*
 * Keeps one number, level, and derives hand speed, countdown, random illuminati and button
 * shuffling from it, while a floor's type and coins depend on the floor. Start or the first
 * GetDifficultyLevel loads it; the const getters use it as it stands, so one of those must come
 * first. CalcDifficulty then moves it by the session's last five results.
 */
#include "rules/single_mode_difficulty.h"

#include <algorithm>
#include <cstdlib>

#include "engine/random.h"
#include "rules/game_controller.h"
#include "rules/players_preferences_controller.h"
#include "rules/single_mode_session.h"

void SingleModeDifficulty::Start() {
  level = GameController::Load().difficultyLevel;
}

int32_t SingleModeDifficulty::GetDifficultyLevel() {
  if (level == -1) CalcDifficulty();
  return level;
}

void SingleModeDifficulty::CalcDifficulty() {
  if (level == -1) level = GameController::Load().difficultyLevel;
  auto* session = engine::FindObjectOfType<SingleModeSession>();
  if (!session) return;
  const auto& results = session->GetResultsSequence();
  const size_t n = results.size();
  // A period below 5 would review records shorter than the five levels judged.
  const size_t period = static_cast<size_t>(std::max(recalculateEach, 5));
  // One call per count is expected: a second call at 5 results would judge the same five again and
  // move the level twice.
  if (n == 0 || n % period != 0) return;

  int wins = 0, losses = 0;
  // n is at least 5 here, so n - 5 cannot wrap below zero. Any result other than 1 counts as a
  // loss.
  for (size_t i = n - 5; i < n; ++i) (results[i] == 1 ? wins : losses)++;
  int change;
  if (wins >= 4) {
    change = +1;
  } else if (losses >= 4) {
    change = -1;
  } else if (lastChangeDificulty != 0) {
    // A mixed record right after a change: forget the change, keep the level.
    lastChangeDificulty = 0;
    return;
  } else {
    // Three wins and two losses with no change pending end here and count as a step down.
    change = -1;
  }
  // In the basement a winning record makes the game easier and a losing one harder.
  if (session->GetLevel() <= 0) change = -change;
  lastChangeDificulty = change;
  level = std::clamp(level + change, minLevel, maxLevel);
  GameController::SaveDifficultyLevel(std::clamp(level - 1, minLevel, maxLevel));
}

float SingleModeDifficulty::GetSpeed() const {
  if (level == 0) return -1.f;
  // Level 5 gives 1.8 - 0.9 = 0.9 seconds; level 9 would give 0.18 and is held at 0.3.
  float speed = baseTime - deltaTime * static_cast<float>(level);
  return std::max(minSpeed, speed);
}

int32_t SingleModeDifficulty::GetCountdown() const {
  // Level 0 gives 9, level 1 gives 6, and from level 2 on it stays at 3.
  return std::clamp(countDownSecondsMax - 3 * level, countDownSecondsMin, countDownSecondsMax);
}

bool SingleModeDifficulty::IsSpecial(int32_t floor) const {
  // The first test also prevents a division by zero. Basement floors count too: -5 % 5 is 0.
  return specialLevel > 0 && floor != 0 && floor % specialLevel == 0;
}

LevelType::Type SingleModeDifficulty::GetType(int32_t floor) const {
  if (!IsSpecial(floor)) return LevelType::Type::Normal;
  if (floor == tutorialDestinyTurn && StoredPreferences::TutorialLevel(tutorialDestinyTurn) == 0)
    return LevelType::Type::Destiny;
  if (floor == tutorialTripleTurn && StoredPreferences::TutorialLevel(tutorialTripleTurn) == 0)
    return LevelType::Type::Triple;
  return static_cast<LevelType::Type>(engine::Random::Range(1, 3));  // Triple or Destiny
}

bool SingleModeDifficulty::Illuminati(int32_t floor) const {
  if (std::llabs(static_cast<long long>(floor)) == illuminatiTutorial) return true;
  return level >= illuminatiFrom && engine::Random::Range(0, 2) == 1;
}

int32_t SingleModeDifficulty::GetCoinsPerLevel(int32_t floor) const {
  return IsSpecial(floor) ? coinsSpecialLevel : coinsNormalLevel;
}
