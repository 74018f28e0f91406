/*
 * Passes reports to the plugged-in reporters and remembers them. All methods work on one shared
 * State: the two reporters and the history. A report without its reporter returns false and leaves
 * no trace. Nothing is locked, so calls must not run at the same time.
 */
#include "rules/game_service_reports.h"

namespace {
struct State {
  GameServiceReports::AchievementReporter achievements;
  GameServiceReports::ScoreReporter scores;
  std::vector<GameServiceReport> history;
};
// Built on first use, so it is ready even for a call made while other static objects are being
// initialized.
State& state() {
  static State s;
  return s;
}
void Remember(GameServiceReport report) {
  auto& h = state().history;
  if (h.size() >= GameServiceReports::kHistoryLimit) h.erase(h.begin());
  h.push_back(std::move(report));
}
}  // namespace

void GameServiceReports::SetReporter(AchievementReporter achievements, ScoreReporter scores) {
  state().achievements = std::move(achievements);
  state().scores = std::move(scores);
}

void GameServiceReports::ClearReporter() {
  state().achievements = nullptr;
  state().scores = nullptr;
}

bool GameServiceReports::HasReporter() {
  return static_cast<bool>(state().achievements);
}

bool GameServiceReports::ReportAchievement(const std::string& id, float progress, bool forceSignIn) {
  if (!state().achievements) return false;
  // Recorded before the call, so the report stays in the history even when the reporter returns
  // false.
  Remember({GameServiceReport::Kind::Achievement, id, progress, forceSignIn});
  // Copy: a reporter may unplug itself while it runs.
  auto reporter = state().achievements;
  return reporter(id, progress, forceSignIn);
}

bool GameServiceReports::ReportScore(long long score, const std::string& leaderboard) {
  if (!state().scores) return false;
  Remember({GameServiceReport::Kind::Score, leaderboard, static_cast<double>(score), false});
  auto reporter = state().scores;
  reporter(leaderboard, score);
  return true;
}

const std::vector<GameServiceReport>& GameServiceReports::History() {
  return state().history;
}
void GameServiceReports::ClearHistory() {
  state().history.clear();
}
