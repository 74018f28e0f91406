// The game's side of the online game service: when to sign in, quietly or with the prompt, and
// the achievement and score reports. Nothing in the game waits on a report. One object for the
// whole run; while it exists the rules report through it.
#pragma once
#include <functional>
#include <string>

#include "engine/object.h"

class GooglePlayGamesController : public engine::Component {
 public:
  /// Set once the service client has been set up (once per run).
  static inline bool activated = false;
  static inline GooglePlayGamesController* _this = nullptr;

  void Awake() override;
  void OnDestroy() override;
  /// Lets a sign-in prompt that waited for a transition or a presentation come up.
  void Update() override;

  /// A quiet sign-in; on anything but "prompt needed" or "canceled" the local user is
  /// authenticated and pop-ups go to the bottom.
  void FirstTimeSetup();
  /// A sign-in that may show the prompt; `postMethod` runs after a successful one.
  void Setup(std::function<void()> postMethod);
  /// The service's screens, signing in first if needed.
  void ShowLeaderboards();
  void ShowAchievements();
  /// Reports progress (percent) when signed in; whether a report was sent.
  bool ReportAchievement(const std::string& achievement, float progress);
  /// The same; when not signed in and `forceSignIn`, signs in with the prompt and then reports.
  bool ReportAchievement(const std::string& achievement, float progress, bool forceSignIn);
  /// A leaderboard score, handed to the service whatever the sign-in state; outcome ignored.
  void ReportScore(long long score, const std::string& leaderboard);

 private:
  bool duplicate_ = false;
};
