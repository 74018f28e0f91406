// The saved game on disk: "/zndk.save" in the persistent data folder, one MS-NRBF encoded Save.
//
// Nothing is cached: every change is a read-modify-write of the whole file, and a store goes
// through a temporary file renamed over the old one, so a crash never leaves half a save.
// A save file that exists but cannot be decoded is never thrown at the player nor silently
// overwritten: it is moved aside ("zndk.save.unreadable-<UTC time>"), the reason is logged,
// and the game goes on with a fresh record.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "rules/save.h"

class GameController {
 public:
  /// Appended to the data folder's path to name the save file.
  static constexpr const char* SAVENAME = "/zndk.save";
  /// A save file is a few hundred bytes; anything past this is not one.
  static constexpr size_t kMaxSaveBytes = 256 * 1024;

  /// The save file's path: the data folder followed by SAVENAME.
  static std::string SavePath();

  /// The stored record, or a fresh one when there is no file (nothing is written then).
  /// Each call returns a new, independent record.
  static ::Save Load();
  /// Replaces the whole save file with `save`. False (and logged) when it could not be
  /// written; the old file is then untouched.
  static bool Save(const ::Save& save);

  // Read-modify-write of one member (a fresh record when there is no file). No comparison is
  // made: the callers decide whether a value is worth storing.
  static bool Save(int coins);
  static bool Save(const std::string& name);
  static bool SaveCharacterIndex(int characterIndex);
  static bool SaveUnlockedCharacter(const std::vector<std::string>& unlocked);
  static bool SaveDifficultyLevel(int level);
  static bool SaveLevelRecord(int level);
  static bool SaveCombosRecord(int combos);
  static bool SaveScoreRecord(int score);

  /// Reads and decodes the file at `path` and nothing else (no file is moved or written).
  enum class FileState { Missing, Read, Unreadable };
  static FileState ReadSaveFile(const std::string& path, ::Save& out, std::string& error);

 private:
  /// Moves an unreadable save file aside; false when it could not be moved.
  static bool SetAside(const std::string& path, const std::string& reason);
};
