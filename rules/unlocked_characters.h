// Which characters the player has unlocked, for the whole run.
//
// The list is loaded from the saved game on the first question and from then on is the one
// list that grows and is written back. Characters unlocked during play also wait in a second
// list until the unlock scene has presented them.
//
// The shell's scene controller of the unlock scene, UnlockedCharacterController, derives from
// this class so its statics read as UnlockedCharacterController::IsUnlocked and so on; the
// rules live here because the single-mode unlock rules need them below the shell.
#pragma once
#include <string>
#include <vector>

class UnlockedCharacters {
 public:
  /// Unlocked for good, or unlocked in this run and waiting to be presented.
  static bool IsUnlocked(const std::string& identifier);
  /// Adds to the unlocked list if missing; writes nothing.
  static void Unlock(const std::string& identifier);
  /// Unlocks the eight regular characters that are still locked, in a fixed order, storing
  /// the list after each one. They are not presented. Run once when the menu first starts.
  static void UnlockAllCharacters();
  /// A character earned in play: unless already unlocked, it waits for presentation, joins
  /// the unlocked list and the list is stored.
  static void NewUnlock(const std::string& identifier);
  /// Whether unlocks wait for presentation.
  static bool AreThereNewCharacters();

  /// The unlocked list (loaded first if needed).
  static const std::vector<std::string>& GetUnlockedCharacters();
  /// Unlocks waiting for presentation, oldest first.
  static const std::vector<std::string>& GetNewUnlockedCharacters();
  /// The presentation is over.
  static void ClearNewUnlockedCharacters();
  /// Forgets both lists, as at program start (tests, a switch of data folder).
  static void ForgetForTests();

  /// The regular characters UnlockAllCharacters adds, in its order.
  static const std::vector<std::string>& AllRegularCharacters();
};
