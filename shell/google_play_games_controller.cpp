/*
 * Connects the rules' achievement and score reports to the local game service, and hands
 * achievements at 100 percent to the server as well. Awake sets up both services once per run and
 * installs the reporters that OnDestroy clears. FirstTimeSetup signs in without a prompt, while
 * Setup may show one; a screen or a forced report asked for while signed out waits in Setup's
 * callback and runs only after a success.
 */
#include "shell/google_play_games_controller.h"

#include "engine/settings.h"
#include "engine/singleton.h"
#include "rules/game_controller.h"
#include "rules/game_service_reports.h"
#include "shell/game_service_screens.h"
#include "shell/local_game_service.h"
#include "shell/online_game_service.h"

namespace {
// The catalogs are searched by the service's identifier, so a report has to be translated from the
// game's own id first.
std::string ServiceId(const std::string& gameId) { return LocalGameService::ServiceId(gameId); }

/// Being signed in is having an account on our server: made the first time, with the online name.
void SignedIn() {
  std::string name = GameController::Load().name;
  OnlineGameService::EnsureAccount(name.empty() ? LocalGameService::PlayerName() : name, {});
}
}  // namespace

void GooglePlayGamesController::Awake() {
  // A second instance stops here and leaves the services and the first one's reporters alone.
  if (!engine::TakeSingleton(_this, this)) {
    duplicate_ = true;
    return;
  }
  if (!activated) {
    LocalGameService::Activate();
    // Our server's game service, on the game server ("serverUrl"); "gameServiceUrl" may name
    // another, and an empty one keeps the service local.
    OnlineGameService::Configure(
        engine::Settings::Get("gameServiceUrl", engine::Settings::Get("serverUrl", "http://127.0.0.1:7355")));
    // What waited since the last run goes up, and the trophy wall shows what the account holds.
    OnlineGameService::Sync();
    activated = true;
  }
  // The reporters look up _this at each call instead of capturing the object, so a report made
  // without a controller returns false or is dropped.
  GameServiceReports::SetReporter(
      [](const std::string& id, float progress, bool force) {
        return _this && _this->ReportAchievement(id, progress, force);
      },
      [](const std::string& board, long long score) {
        if (_this) _this->ReportScore(score, board);
      });
}

void GooglePlayGamesController::OnDestroy() {
  // Only the instance holding the singleton clears the reporter; a duplicate going away must not
  // cut off the live one.
  if (!engine::ReleaseSingleton(_this, this)) return;
  GameServiceReports::ClearReporter();
}

void GooglePlayGamesController::Update() { GameServiceScreens::ShowWaitingPrompts(); }

void GooglePlayGamesController::FirstTimeSetup() {
  LocalGameService::Authenticate(SignInPrompt::CanPromptOnce, [](SignInStatus status) {
    if (status == SignInStatus::UiSignInRequired || status == SignInStatus::Canceled) return;
    LocalGameService::AuthenticateLocalUser([](bool ok) {
      if (!ok) return;
      LocalGameService::SetGravityForPopups("bottom");
      SignedIn();
    });
  });
}

void GooglePlayGamesController::Setup(std::function<void()> postMethod) {
  LocalGameService::Authenticate(SignInPrompt::CanPromptAlways, [postMethod](SignInStatus status) {
    if (status != SignInStatus::Success) return;
    LocalGameService::SetGravityForPopups("bottom");
    // The account is asked for before postMethod runs, since a report made there may go on to the
    // server.
    SignedIn();
    if (postMethod) postMethod();
  });
}

void GooglePlayGamesController::ShowLeaderboards() {
  if (LocalGameService::IsAuthenticated())
    LocalGameService::ShowLeaderboardUI();
  else
    Setup([] { LocalGameService::ShowLeaderboardUI(); });
}

void GooglePlayGamesController::ShowAchievements() {
  if (LocalGameService::IsAuthenticated())
    LocalGameService::ShowAchievementsUI();
  else
    Setup([] { LocalGameService::ShowAchievementsUI(); });
}

bool GooglePlayGamesController::ReportAchievement(const std::string& achievement, float progress) {
  if (!LocalGameService::IsAuthenticated()) return false;
  LocalGameService::ReportProgress(ServiceId(achievement), progress, [](bool) {});
  if (progress >= 100) OnlineGameService::AchievementUnlocked(ServiceId(achievement));
  return true;
}

bool GooglePlayGamesController::ReportAchievement(const std::string& achievement, float progress, bool forceSignIn) {
  if (ReportAchievement(achievement, progress)) return true;
  if (forceSignIn) {
    Setup([achievement, progress] {
      if (_this) _this->ReportAchievement(achievement, progress);
    });
  }
  // False even if the prompt is accepted and the report goes out after all: it tells only that the
  // first attempt sent nothing.
  return false;
}

void GooglePlayGamesController::ReportScore(long long score, const std::string& leaderboard) {
  LocalGameService::ReportScore(score, ServiceId(leaderboard), [](bool) {});
}
