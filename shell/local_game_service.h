// Our own game service: a local player profile, the game's achievements and leaderboards, and
// every report kept in "gameservice.json" in the data folder. It speaks the way a platform's
// game-service client does (sign-in under a prompt policy with a status, authentication of the
// local user, progress and score reports with completions, its own screens), so the controller
// above it reads as it would against any such client.
#pragma once
#include <functional>
#include <string>
#include <vector>

enum class SignInStatus { Success, UiSignInRequired, Canceled, Failed };
/// CanPromptOnce: a quiet attempt; CanPromptAlways: the sign-in prompt may be shown.
enum class SignInPrompt { CanPromptOnce, CanPromptAlways };

class LocalGameService {
 public:
  /// One achievement or leaderboard of the service.
  struct Entry {
    std::string gameId;          ///< the game's name for it ("achievement_floor_10")
    bool lowerIsBetter = false;  ///< leaderboards: sort order
    std::string id;              ///< the service's identifier (ServiceId of gameId)
  };
  /// The service's identifier for one of the game's names: the same text unless the deployment
  /// settings map it ("gameService.<name>" in assets/settings.json).
  static std::string ServiceId(const std::string& gameId);
  static const std::vector<Entry>& AchievementCatalog();
  static const std::vector<Entry>& LeaderboardCatalog();

  /// Set-up with the default configuration; makes this the active social service.
  static void Activate();
  static bool IsActive();

  /// Signs in. A quiet attempt succeeds only for a player who signed in on this device before;
  /// otherwise it reports that the prompt is needed. A prompted attempt shows the sign-in
  /// screen and completes when the player answers it.
  static void Authenticate(SignInPrompt prompt, std::function<void(SignInStatus)> done);
  static bool IsAuthenticated();
  /// The social interface's authentication of the local user (after a sign-in).
  static void AuthenticateLocalUser(std::function<void(bool)> done);
  /// Where the service's pop-up notifications appear ("bottom" is what the game asks).
  static void SetGravityForPopups(const std::string& where);
  static const std::string& PopupGravity();
  static void SignOut();
  /// The player took over an account from another device: that is agreeing to sign in here.
  static void MarkSignedIn();

  static void ShowAchievementsUI();
  static void ShowLeaderboardUI();

  /// Progress in percent; an achievement at 100 is unlocked (kept, with its first time).
  static void ReportProgress(const std::string& id, double progress, std::function<void(bool)> done);
  /// Keeps the best score of each leaderboard; dropped (false) unless signed in.
  static void ReportScore(long long score, const std::string& leaderboard, std::function<void(bool)> done);

  /// Unlocked achievements our server has not acknowledged yet (the offline queue).
  static std::vector<std::string> UnlockedNotUploaded();
  static void MarkUploaded(const std::string& id);
  /// What the player's account holds elsewhere: unlocked here too (a won achievement is never lost).
  static void MergeUnlocked(const std::vector<std::string>& ids);

  /// What the store holds, for the screens and tests.
  static double AchievementProgress(const std::string& id);
  static bool HasScore(const std::string& leaderboard);
  static long long BestScore(const std::string& leaderboard);
  static std::string PlayerName();
  static std::string StorePath();

  /// Forgets the run's sign-in (tests; the store on disk stays).
  static void ResetForTests();
};
