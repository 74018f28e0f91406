// Janken Arena: command line, window or headless, and the frame loop.
//
//   janken [--headless] [--data-dir DIR] [--seed N] [--fixed-dt S] [--script FILE]
//          [--screenshot FILE] [--server URL] [--settings FILE] [--size WxH] [--fullscreen]
//          [--scene NAME] [--room CODE] [--check-text-fit]
//   janken --data-dir DIR --dump-save        prints the saved game as JSON
//   janken --headless --lookbook DIR         renders every character and picture to PNG files
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "engine/app.h"
#include "engine/atomic_file.h"
#include "engine/log.h"
#include "engine/net/socket_manager.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "game_scenes.h"
#include "online/room_invitation.h"
#include "rules/game_controller.h"
#include "shell/scene_loader_manager.h"
#include "shell/text_fit_check.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace {

void Usage() {
  std::puts(
      "usage: janken [options]\n"
      "  --headless           run without a window or sound device\n"
      "  --data-dir DIR       where the saved game and preferences live\n"
      "  --seed N             seed the random numbers (repeatable runs)\n"
      "  --fixed-dt S         every frame advances S seconds\n"
      "  --script FILE        drive the game from an automation script\n"
      "  --screenshot FILE    write a PNG of the last frame on exit\n"
      "  --server URL         the game server (default from assets/settings.json)\n"
      "  --settings FILE      deployment settings file\n"
      "  --size WxH           window size (default 1280x720; headless 1920x1080)\n"
      "  --fullscreen         start in fullscreen (F11 toggles, F12 saves a screenshot)\n"
      "  --scene NAME         start on another scene than the menu\n"
      "  --room CODE          open the private room screen with CODE filled in, as an\n"
      "                       invitation link does (the name screen first when no name is saved)\n"
      "  --draw-every-frame   headless: draw every frame (default: only for screenshots)\n"
      "  --frame-stats FILE   on exit, write how long the frames took (JSON)\n"
      "  --no-raster-cache    rasterize all art again instead of reading it from the data folder\n"
      "  --startup-profile    draw the first frame, print where start-up time went, and exit\n"
      "  --check-text-fit     lay every text shown out in every language at the common window\n"
      "                       sizes; list what does not fit its box and exit with code 3\n"
      "  --dump-save          print the saved game as JSON and exit\n"
      "  --lookbook DIR       render every character and picture to DIR and exit");
}

}  // namespace

int main(int argc, char** argv) {
  engine::Platform::QuitOnStopSignals();
  engine::AppOptions options;
  std::string settingsPath = std::string(JANKEN_SOURCE_DIR) + "/assets/settings.json";
  std::string serverOverride, firstScene = "Menu", lookbookDir;
  std::optional<std::string> invitedRoom;
  std::string publicUrl;  // where invitation links lead; the settings file's unless the page says
  bool dumpSave = false, sizeGiven = false, rasterCache = true;
  bool checkTextFit = false;

  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* what) -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "janken: %s needs %s\n", a.c_str(), what);
        std::exit(64);
      }
      return argv[++i];
    };
    if (a == "--headless") options.headless = true;
    else if (a == "--data-dir") options.dataDir = value("a folder");
    else if (a == "--seed") { options.seeded = true; options.seed = std::strtoull(value("a number").c_str(), nullptr, 10); }
    else if (a == "--fixed-dt") options.fixedDt = std::strtof(value("seconds").c_str(), nullptr);
    else if (a == "--script") options.script = value("a file");
    else if (a == "--screenshot") options.screenshotOnExit = value("a file");
    else if (a == "--server") serverOverride = value("a URL");
    else if (a == "--settings") settingsPath = value("a file");
    else if (a == "--fullscreen") options.fullscreen = true;
    else if (a == "--scene") firstScene = value("a scene name");
    else if (a == "--room") invitedRoom = value("a room code");
    else if (a == "--dump-save") dumpSave = true;
    else if (a == "--lookbook") lookbookDir = value("a folder");
    else if (a == "--draw-every-frame") options.drawHeadless = true;
    else if (a == "--frame-stats") options.frameStatsFile = value("a file");
    else if (a == "--no-raster-cache") rasterCache = false;
    else if (a == "--startup-profile") options.startupProfile = true;
    else if (a == "--check-text-fit") checkTextFit = true;
    else if (a == "--size") {
      std::string s = value("WxH");
      if (std::sscanf(s.c_str(), "%dx%d", &options.width, &options.height) != 2 || options.width < 320 ||
          options.height < 180) {
        std::fprintf(stderr, "janken: bad --size %s\n", s.c_str());
        return 64;
      }
      sizeGiven = true;
    } else if (a == "--help" || a == "-h") {
      Usage();
      return 0;
    } else {
      std::fprintf(stderr, "janken: unknown option %s\n", a.c_str());
      Usage();
      return 64;
    }
  }
  if (options.headless && !sizeGiven) {
    options.width = 1920;
    options.height = 1080;
  }
  if (options.fixedDt < 0 || options.fixedDt > 1) {
    std::fprintf(stderr, "janken: --fixed-dt must be between 0 and 1\n");
    return 64;
  }

#ifdef __EMSCRIPTEN__
  // A page: the window is the browser's, the server is the one that served the page, and
  // where the desktop quits the game goes back to its menu.
  // The page sizes the canvas to what the player sees (tools/web/viewport.js) and tells the game
  // each new size; SDL starts from the canvas's own.
  options.width = EM_ASM_INT({ return Math.max(1, Math.round(Module.canvas.getBoundingClientRect().width)); });
  options.height = EM_ASM_INT({ return Math.max(1, Math.round(Module.canvas.getBoundingClientRect().height)); });
  char origin[512] = {};
  EM_ASM({ stringToUTF8(window.location.origin, $0, $1); }, origin, static_cast<int>(sizeof origin));
  if (serverOverride.empty()) serverOverride = origin;
  // "?scene=NAME" starts on another scene, as --scene does (benchmarks and developers).
  char scene[64] = {};
  EM_ASM({ stringToUTF8(new URLSearchParams(window.location.search).get("scene") || "", $0, $1); }, scene,
         static_cast<int>(sizeof scene));
  if (*scene) firstScene = scene;
  // "?room=CODE" is an invitation link. A parameter longer than the buffer is no code either.
  char room[256] = {};
  int roomGiven = EM_ASM_INT(
      {
        var code = new URLSearchParams(window.location.search).get("room");
        if (code === null) return 0;
        stringToUTF8(code.length < 200 ? code : "\n", $0, $1);
        return 1;
      },
      room, static_cast<int>(sizeof room));
  if (roomGiven) invitedRoom = room;
  // The server writes its public address into the page; without one, links lead to this page's.
  char pageUrl[512] = {};
  EM_ASM(
      {
        var meta = document.querySelector("meta[name=janken-public-url]");
        stringToUTF8((meta && meta.content) || window.location.origin, $0, $1);
      },
      pageUrl, static_cast<int>(sizeof pageUrl));
  publicUrl = pageUrl;
  engine::Platform::SetQuitHandler([] {
    SceneLoaderManager::EnteredFirstScene("Menu", "");
    if (engine::SceneManager::ActiveSceneName() != "Menu") engine::SceneManager::LoadScene("Menu");
  });
#endif
  engine::Settings::Load(settingsPath);
  if (!serverOverride.empty()) engine::Settings::Set("serverUrl", serverOverride);
  if (!publicUrl.empty()) engine::Settings::Set("publicUrl", publicUrl);
  if (!options.dataDir.empty()) engine::Platform::SetDataPath(options.dataDir);

  if (dumpSave) return game::DumpSave(engine::Platform::DataPath());
  // A write cut off by a kill leaves its temporary file; nothing will ever finish it.
  engine::RemoveStaleTemporaryFiles(engine::Platform::DataPath());
  if (rasterCache) options.rasterCacheDir = engine::Platform::DataPath() + "/raster-cache";

  bool invited = false;
  if (invitedRoom) {
    if (auto code = room_invitation::CodeFromLink(*invitedRoom)) {
      room_invitation::SetPending(*code);
      invited = true;
      // The room needs a name: a player who never gave one gives it first.
      firstScene = GameController::Load().name.empty() ? "OnlineModeSelection" : "PrivateOnlineModeQuestion";
    } else {
      engine::LogWarning("the invitation's room code cannot be one; opening the menu");
    }
  }

  if (!engine::App::Init(options)) return 1;
  game::RegisterScenes();
  int code;
  if (!lookbookDir.empty()) {
    code = game::RunLookbook(lookbookDir);
  } else {
    if (!engine::SceneManager::IsRegistered(firstScene)) {
      engine::LogError("no scene named '" + firstScene + "'");
      engine::App::Shutdown();
      return 64;
    }
    if (checkTextFit) text_fit_check::Enable();
    engine::SceneManager::LoadSceneImmediately(firstScene);
    // Opened by an invitation, the back action leads to the menu, where the game usually starts.
    if (invited) SceneLoaderManager::EnteredFirstScene(firstScene, "Menu");
    code = engine::App::Run();
    if (checkTextFit) {
      for (const auto& line : text_fit_check::Overflows()) std::fprintf(stderr, "text does not fit: %s\n", line.c_str());
      std::printf("text fit: %d shown texts checked, %zu overflows\n", text_fit_check::Checked(),
                  text_fit_check::Overflows().size());
      if (code == 0 && !text_fit_check::Overflows().empty()) code = 3;
    }
  }
  engine::App::Shutdown();
  // A connection closed while leaving still says goodbye to the server from its own thread.
  engine::net::SocketManager::WaitForIoThreads(std::chrono::milliseconds(1500));
  return code;
}
