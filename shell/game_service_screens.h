// The game service's own screens, drawn over whatever scene is up: the sign-in prompt, the
// achievements and the leaderboards. They belong to the service, not to a scene: opening one
// changes no scene, and closing it (its button or the back key) shows the scene again.
#pragma once
#include <functional>

class GameServiceScreens {
 public:
  /// The sign-in prompt; `answer` gets true for "sign in", false for "not now".
  static void ShowSignInPrompt(std::function<void(bool)> answer);
  static void ShowAchievements();
  static void ShowLeaderboards();
  /// Closes the top-most open screen (a prompt counts as declined); false when none is open.
  static bool CloseTopmost();
  static bool AnyOpen();
};
