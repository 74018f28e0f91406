// Where the rules send their reports to the online game service.
//
// The service controller (GooglePlayGamesController) is an object of the app shell, a library
// above this one, so the rules cannot call it directly. Instead the controller plugs a
// reporter in here while it exists (SetReporter in its Awake, ClearReporter in its OnDestroy),
// and the rules report through ReportAchievement / ReportScore. With no reporter plugged in
// there is no controller: nothing is reported, which is what the rules expect then.
//
// The latest reports that reached a reporter are kept (a short history) so tests and the
// automation driver can see what the game reported and in which order.
#pragma once
#include <functional>
#include <string>
#include <vector>

struct GameServiceReport {
  enum class Kind { Achievement, Score };
  Kind kind = Kind::Achievement;
  std::string id;    ///< achievement or leaderboard identifier
  double value = 0;  ///< progress in percent, or the score
  bool forceSignIn = false;
  bool operator==(const GameServiceReport&) const = default;
};

class GameServiceReports {
 public:
  /// Sends an achievement's progress; returns whether the reporter says it was sent.
  using AchievementReporter = std::function<bool(const std::string& id, float progress, bool forceSignIn)>;
  /// Hands a leaderboard score to the service; the result is not awaited.
  using ScoreReporter = std::function<void(const std::string& leaderboard, long long score)>;

  /// Plugged in by the game-service controller while it exists.
  static void SetReporter(AchievementReporter achievements, ScoreReporter scores);
  static void ClearReporter();
  /// Whether a game-service controller is there to report to.
  static bool HasReporter();

  /// ReportAchievement(id, progress[, forceSignIn]); false when nothing received it.
  static bool ReportAchievement(const std::string& id, float progress, bool forceSignIn = false);
  /// ReportScore(score, leaderboard); false when nothing received it.
  static bool ReportScore(long long score, const std::string& leaderboard);

  /// The latest reports that reached a reporter, oldest first (at most kHistoryLimit).
  static const std::vector<GameServiceReport>& History();
  static void ClearHistory();
  static constexpr size_t kHistoryLimit = 256;
};
