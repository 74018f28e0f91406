#include "game_scenes.h"

#include <cstdio>

#include "engine/log.h"

// Each subsystem registers its own scenes. While a subsystem is being written its header may be
// missing; the game then runs without those scenes.
#if __has_include("shell/shell_scenes.h")
#include "shell/shell_scenes.h"
#define HAVE_SHELL_SCENES 1
#endif
#if __has_include("single/single_scenes.h")
#include "single/single_scenes.h"
#define HAVE_SINGLE_SCENES 1
#endif
#if __has_include("online/online_scenes.h")
#include "online/online_scenes.h"
#define HAVE_ONLINE_SCENES 1
#endif
#if __has_include("staging/staging_scenes.h")
#include "staging/staging_scenes.h"
#define HAVE_STAGING_SCENES 1
#endif
#if __has_include("rules/dump_save.h")
#include "rules/dump_save.h"
#define HAVE_DUMP_SAVE 1
#endif
#if __has_include("staging/roster/lookbook.h")
#include "staging/roster/lookbook.h"
#define HAVE_LOOKBOOK 1
#endif

namespace game {

void RegisterScenes() {
#ifdef HAVE_STAGING_SCENES
  RegisterStagingScenes();
#endif
#ifdef HAVE_SHELL_SCENES
  RegisterShellScenes();
#endif
#ifdef HAVE_SINGLE_SCENES
  RegisterSingleScenes();
#endif
#ifdef HAVE_ONLINE_SCENES
  RegisterOnlineScenes();
#endif
}

int DumpSave(const std::string& dataDir) {
#ifdef HAVE_DUMP_SAVE
  return DumpSaveCommand(dataDir);
#else
  std::fprintf(stderr, "janken: this build cannot read saved games (%s)\n", dataDir.c_str());
  return 1;
#endif
}

int RunLookbook(const std::string& dir) {
#ifdef HAVE_LOOKBOOK
  return ::RunLookbook(dir);
#else
  engine::LogError("this build has no look book (" + dir + ")");
  return 1;
#endif
}

}  // namespace game
