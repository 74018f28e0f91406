// The pop-ups open over a screen (the invitations, the game service's screens). The top-most one
// takes the back key: back closes it the way its own cancel would, and never leaves the screen
// under it. Every back-key path asks here first.
#pragma once
#include <functional>

namespace engine {
class GameObject;
}

class Popups {
 public:
  /// `root` is open over the scene; `close` is what the back key does to it (its cancel).
  static void Opened(engine::GameObject* root, std::function<void()> close);
  /// `root` is closing or gone: the back key no longer reaches it.
  static void Closed(engine::GameObject* root);
  /// The back key: closes the top-most open pop-up; false when none is open.
  static bool CloseTopmost();
  static bool AnyOpen();
  /// How many are open (each takes one back key).
  static int OpenCount();
  /// Forgets every pop-up (tests).
  static void ResetForTests();
};
