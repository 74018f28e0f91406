/*
 * Loads, checks and stores the saved game. ReadSaveFile sorts whatever lies at the path into
 * missing, unreadable or read, and both Load and the whole-record Save act on that answer. Load
 * turns it into a usable record with its numbers in range; Save first gets an unreadable file out
 * of the way, then replaces the file. The single-value setters run through Change, which chains
 * the two. Nothing locks the file between that load and that store, so changes must not overlap.
 */
#include "rules/game_controller.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/atomic_file.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "rules/save_codec.h"

namespace fs = std::filesystem;

std::string GameController::SavePath() {
  return engine::Platform::DataPath() + SAVENAME;
}

// Sets `out` only on Read and `error` only on Unreadable, so a caller's fresh record stays fresh
// when nothing was decoded.
GameController::FileState GameController::ReadSaveFile(const std::string& path, ::Save& out,
                                                       std::string& error) {
  std::error_code ec;
  auto status = fs::status(path, ec);
  if (ec || !fs::exists(status)) return FileState::Missing;
  if (!fs::is_regular_file(status)) {
    error = "it is not a regular file";
    return FileState::Unreadable;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = std::string("it cannot be opened: ") + std::strerror(errno);
    return FileState::Unreadable;
  }
  // Read one byte past the limit to tell a full-size file from an oversized one.
  std::string bytes(kMaxSaveBytes + 1, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file shorter than the buffer sets eofbit and failbit, which is the normal case here; badbit
  // alone marks a real read error.
  if (in.bad()) {
    error = "it cannot be read";
    return FileState::Unreadable;
  }
  // Drops the unfilled padding. A file of 262144 bytes keeps its size and passes; a longer one
  // fills the buffer to 262145 and is refused.
  bytes.resize(static_cast<size_t>(in.gcount()));
  if (bytes.size() > kMaxSaveBytes) {
    error = "it is larger than the " + std::to_string(kMaxSaveBytes) + " bytes a saved game can be";
    return FileState::Unreadable;
  }
  try {
    out = SaveCodec::Decode(bytes);
  } catch (const nrbf::DecodeError& e) {
    error = e.what();
    return FileState::Unreadable;
  } catch (const std::exception& e) {
    // Not expected within the limits, but a bad file must never end the game.
    error = std::string("decoding failed: ") + e.what();
    return FileState::Unreadable;
  }
  return FileState::Read;
}

bool GameController::SetAside(const std::string& path, const std::string& reason) {
  return engine::KeepAside(path, "The saved game", reason);
}

namespace {
// A saved game may have been edited by hand or by a tool; its numbers enter the game within the
// ranges the rules work in, so that no sum or product on them can overflow later.
constexpr int32_t kMaxCoins = 999'999'999;
constexpr int32_t kMaxDifficultyLevel = 9;
constexpr int32_t kMaxRecord = 999'999'999;

::Save Clamped(::Save save) {
  // Coins of -20 become 0 and a difficulty level of 12 becomes 9. Level and score records may be
  // negative, so their ranges run both ways from 0; members not listed pass unchanged.
  save.coins = std::clamp(save.coins, 0, kMaxCoins);
  save.difficultyLevel = std::clamp(save.difficultyLevel, 0, kMaxDifficultyLevel);
  save.levelRecord = std::clamp(save.levelRecord, -kMaxRecord, kMaxRecord);
  save.comboRecord = std::clamp(save.comboRecord, 0, kMaxRecord);
  save.scoreRecord = std::clamp(save.scoreRecord, -kMaxRecord, kMaxRecord);
  return save;
}
}  // namespace

::Save GameController::Load() {
  const std::string path = SavePath();
  ::Save save;
  std::string error;
  switch (ReadSaveFile(path, save, error)) {
    case FileState::Read:
      return Clamped(std::move(save));
    case FileState::Missing:
      return ::Save{};
    case FileState::Unreadable:
      // The result can be ignored: the game gets a fresh record either way, and the next Save
      // reads the file again and refuses to store if it still cannot be moved.
      SetAside(path, error);
      return ::Save{};
  }
  return ::Save{};
}

bool GameController::Save(const ::Save& save) {
  const std::string path = SavePath();
  ::Save existing;
  std::string error;
  if (ReadSaveFile(path, existing, error) == FileState::Unreadable && !SetAside(path, error)) {
    engine::LogError("The saved game was not stored, so as not to overwrite " + path);
    return false;
  }
  // The record is encoded unclamped: coins of 1'500'000'000 go to disk, and the next Load returns
  // 999'999'999.
  return engine::WriteFileAtomically(path, SaveCodec::Encode(save));
}

namespace {
// Outside the class `Save` names the record; in the member functions below it names the methods,
// hence their `::Save`. The callback runs before this returns, so the lambdas may capture by
// reference.
bool Change(const std::function<void(Save&)>& change) {
  Save save = GameController::Load();
  change(save);
  return GameController::Save(save);
}
}  // namespace

bool GameController::Save(int coins) {
  return Change([&](::Save& s) { s.coins = coins; });
}
bool GameController::Save(const std::string& name) {
  return Change([&](::Save& s) { s.name = name; });
}
bool GameController::SaveCharacterIndex(int characterIndex) {
  return Change([&](::Save& s) { s.characterIndex = characterIndex; });
}
bool GameController::SaveUnlockedCharacter(const std::vector<std::string>& unlocked) {
  // Replaces the whole list, so the caller must pass the earlier unlocks along with a new one.
  return Change([&](::Save& s) { s.unlockedCharacters = unlocked; });
}
bool GameController::SaveDifficultyLevel(int level) {
  return Change([&](::Save& s) { s.difficultyLevel = level; });
}
bool GameController::SaveLevelRecord(int level) {
  return Change([&](::Save& s) { s.levelRecord = level; });
}
bool GameController::SaveCombosRecord(int combos) {
  return Change([&](::Save& s) { s.comboRecord = combos; });
}
bool GameController::SaveScoreRecord(int score) {
  return Change([&](::Save& s) { s.scoreRecord = score; });
}
