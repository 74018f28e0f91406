/*
 * Reads a saved game through GameController and prints it as JSON. The state of the read decides
 * the rest: the record goes to `out` with code 0, or a message goes to `err` with code 1. The
 * one-argument command only supplies the standard streams.
 */
#include "rules/dump_save.h"

#include <iostream>
#include <nlohmann/json.hpp>

#include "rules/game_controller.h"

std::string SaveToJson(const Save& save) {
  // The ordered type keeps insertion order, where plain json would sort the keys, so the
  // assignments below fix the order of the output.
  nlohmann::ordered_json j;
  j["coins"] = save.coins;
  j["name"] = save.name;
  j["difficultyLevel"] = save.difficultyLevel;
  j["levelRecord"] = save.levelRecord;
  j["comboRecord"] = save.comboRecord;
  j["scoreRecord"] = save.scoreRecord;
  j["characterIndex"] = save.characterIndex;
  j["unlockedCharacters"] = save.unlockedCharacters;
  // Texts come from the file: show broken UTF-8 as replacement characters rather than fail.
  return j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

int DumpSaveCommand(const std::string& dataDir, std::ostream& out, std::ostream& err) {
  const std::string path = dataDir + GameController::SAVENAME;
  Save save;
  std::string error;
  switch (GameController::ReadSaveFile(path, save, error)) {
    case GameController::FileState::Read:
      out << SaveToJson(save) << "\n";
      return 0;
    case GameController::FileState::Missing:
      err << "No saved game at " << path << "\n";
      return 1;
    case GameController::FileState::Unreadable:
      err << "The saved game " << path << " cannot be read: " << error << "\n";
      return 1;
  }
  return 1;
}

int DumpSaveCommand(const std::string& dataDir) {
  return DumpSaveCommand(dataDir, std::cout, std::cerr);
}
