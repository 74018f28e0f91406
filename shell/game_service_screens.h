// The game service's own screens, drawn over whatever scene is up: the sign-in prompt, the
// achievements and the leaderboards. They belong to the service, not to a scene: opening one
// changes no scene, and closing it (its button or the back key) shows the scene again.
// A sign-in prompt asked for while the screens change (a door transition) or while a scene holds
// prompts back (the new-challenger presentation) waits, and comes up once the way is clear.
#pragma once
#include <functional>
#include <string>

class GameServiceScreens {
 public:
  /// The sign-in prompt; `answer` gets true for "sign in", false for "not now".
  static void ShowSignInPrompt(std::function<void(bool)> answer);
  /// A scene that must not be covered holds prompts back while it plays; false lets them through.
  static void HoldPrompts(bool hold);
  /// Shows the prompts that waited, if the way is clear now. The service controller calls it
  /// every frame.
  static void ShowWaitingPrompts();
  /// Prompts asked for and not shown yet.
  static int WaitingPrompts();
  static void ShowAchievements();
  static void ShowLeaderboards();
  /// One board of the whole world (`gameId` names its texts, `id` is the service's identifier).
  static void ShowBoard(const std::string& gameId, const std::string& id);
  /// Moving the player to another device: a code to give, or the code of another device to take.
  static void ShowTransfer();
  /// Closes the top-most open screen (a prompt counts as declined); false when none is open.
  static bool CloseTopmost();
  static bool AnyOpen();
};
