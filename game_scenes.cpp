#include "game_scenes.h"

#include "online/online_scenes.h"
#include "rules/dump_save.h"
#include "shell/shell_scenes.h"
#include "single/single_scenes.h"
#include "staging/roster/lookbook.h"
#include "staging/staging_scenes.h"

namespace game {

void RegisterScenes() {
  // Each subsystem registers its own scenes; the order does not matter, names are unique.
  RegisterStagingScenes();
  RegisterShellScenes();
  RegisterSingleScenes();
  RegisterOnlineScenes();
}

int DumpSave(const std::string& dataDir) { return DumpSaveCommand(dataDir); }

int RunLookbook(const std::string& dir) { return ::RunLookbook(dir); }

}  // namespace game
