/*
 * Keeps one replaceable text lookup for the whole program, backed by a small English table, and
 * checks player preferences for vibration and control side.
 */
#include "staging/staging_hooks.h"

#include <map>

#include "engine/platform.h"
#include "engine/prefs.h"
#include "rules/players_preferences_controller.h"

namespace staging {
namespace {
// Being a function-local static, it is constructed on first use, so even a call during static
// initialization finds it ready.
std::function<std::string(const std::string&, const std::string&)>& Translator() {
  static std::function<std::string(const std::string&, const std::string&)> t;
  return t;
}
}  // namespace

std::string Translate(const std::string& table, const std::string& key) {
  // An installed translator's answer is final: the English table is not tried after it.
  if (auto& t = Translator()) return t(table, key);
  static const std::map<std::string, std::string> english = {
      {"InGame/Trust", "Trust your destiny!"},
      {"InGame/Triple", "Triple match!"},
      {"InGame/TimeMasterEarned", "Time Master!"},
      {"InGame/MagicWandEarned", "Magic Wand!"},
      {"InGame/ZandokaEarned", "Zandoka!"},
      {"InGame/Referee", "The Referee"},
      {"InGame/ClashWin", "WIN!"},
      {"InGame/ClashLose", "LOSE"},
      {"InGame/ClashDraw", "DRAW"},
  };
  // "InGame" and "Referee" join to "InGame/Referee", giving "The Referee"; an unlisted pair
  // returns the bare key.
  auto it = english.find(table + "/" + key);
  return it == english.end() ? key : it->second;
}

void SetTranslator(std::function<std::string(const std::string&, const std::string&)> translator) {
  Translator() = std::move(translator);
}

void VibrateIfAllowed() {
  if (PlayersPreferencesController::CanVibrate()) engine::Platform::Vibrate();
}

bool ControlsOnTheRight() {
  // Any value other than 1 gives false.
  return engine::Prefs::GetInt(PlayersPreferencesController::CONTROLPOSITIONKEY,
                               PlayersPreferencesController::CONTROLPOSITIONKEYDEFAULT) == 1;
}


}  // namespace staging
