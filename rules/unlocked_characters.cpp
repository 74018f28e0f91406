/*
 * Keeps two lists for the whole run: the unlocked characters, loaded on first use, and those still
 * to be presented. NewUnlock feeds both and saves, Unlock and UnlockAllCharacters touch only the
 * first, and clearing the second takes no character away.
 */
#include "rules/unlocked_characters.h"

#include <algorithm>
#include <optional>

#include "rules/characters.h"
#include "rules/game_controller.h"

namespace {
// The optional tells "not loaded yet" from "loaded and empty", so an empty saved list is not read
// again.
std::optional<std::vector<std::string>>& unlocked() {
  static std::optional<std::vector<std::string>> list;
  return list;
}
std::vector<std::string>& newUnlocked() {
  static std::vector<std::string> list;
  return list;
}
std::vector<std::string>& Loaded() {
  // Callers get the list itself, so what they append is what the next save writes.
  if (!unlocked()) unlocked() = GameController::Load().unlockedCharacters;
  return *unlocked();
}
bool Contains(const std::vector<std::string>& list, const std::string& id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}
}  // namespace

const std::vector<std::string>& UnlockedCharacters::AllRegularCharacters() {
  static const std::vector<std::string> all = {
      Characters::ADULTMAN, Characters::ADULTWOMAN, Characters::BOYMASK,  Characters::GIRLTWO,
      Characters::OLDMAN,   Characters::OLDWOMAN,   Characters::YOUNGMAN, Characters::YOUNGWOMAN};
  return all;
}

bool UnlockedCharacters::IsUnlocked(const std::string& identifier) {
  return Contains(Loaded(), identifier) || Contains(newUnlocked(), identifier);
}

void UnlockedCharacters::Unlock(const std::string& identifier) {
  auto& list = Loaded();
  if (!Contains(list, identifier)) list.push_back(identifier);
}

void UnlockedCharacters::UnlockAllCharacters() {
  bool changed = false;
  for (const auto& id : AllRegularCharacters()) {
    if (IsUnlocked(id)) continue;
    Loaded().push_back(id);
    changed = true;
  }
  // One write for the lot (each save is a synced file replacement).
  if (changed) GameController::SaveUnlockedCharacter(Loaded());
}

void UnlockedCharacters::NewUnlock(const std::string& identifier) {
  // Asked before either list changes; a repeated unlock neither queues a second presentation nor
  // writes the save.
  if (IsUnlocked(identifier)) return;
  newUnlocked().push_back(identifier);
  Unlock(identifier);
  GameController::SaveUnlockedCharacter(Loaded());
}

bool UnlockedCharacters::AreThereNewCharacters() {
  return !newUnlocked().empty();
}

const std::vector<std::string>& UnlockedCharacters::GetUnlockedCharacters() {
  return Loaded();
}

const std::vector<std::string>& UnlockedCharacters::GetNewUnlockedCharacters() {
  return newUnlocked();
}

void UnlockedCharacters::ClearNewUnlockedCharacters() {
  newUnlocked().clear();
}

void UnlockedCharacters::ForgetForTests() {
  // The next question loads again. References handed out by GetUnlockedCharacters are invalid from
  // here on.
  unlocked().reset();
  newUnlocked().clear();
}
