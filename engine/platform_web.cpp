// The browser's device services: files in IndexedDB (mounted by the page before the game starts),
// links in a new tab, the Vibration API, the page's language, and no quitting.
#ifdef __EMSCRIPTEN__
#include <SDL.h>
#include <emscripten.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "engine/log.h"
#include "engine/platform.h"

namespace engine::Platform {
namespace {
std::string dataPath = "/data";  // the IndexedDB-backed folder the page mounts
std::vector<std::string> openedUrls;
int vibrations = 0;
bool quitRequested = false;
int exitCode = 0;
void (*quitHandler)() = nullptr;
bool syncing = false;
bool syncAgain = false;
}  // namespace

}  // namespace engine::Platform

// The page calls this when a copy to IndexedDB has finished (`failed` when the browser refused it:
// private mode, no space left).
extern "C" EMSCRIPTEN_KEEPALIVE void janken_files_synced(int failed) {
  using namespace engine::Platform;
  if (failed) engine::LogError("the browser could not keep the saved game (private mode or no space left?)");
  syncing = false;
  if (syncAgain) {
    syncAgain = false;
    FilesStored();
  }
}

// The browser's Back button (web.js) is the game's back key.
extern "C" EMSCRIPTEN_KEEPALIVE void janken_browser_back() {
  for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = SDLK_AC_BACK;
    e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    SDL_PushEvent(&e);
  }
}

namespace engine::Platform {

std::string DataPath() {
  std::error_code ec;
  std::filesystem::create_directories(dataPath, ec);
  return dataPath;
}

void SetDataPath(const std::string& dir) {
  dataPath = dir;
  while (dataPath.size() > 1 && dataPath.back() == '/') dataPath.pop_back();
}

void FilesStored() {
  // One copy at a time; stores during a copy are taken by one more copy after it.
  if (syncing) {
    syncAgain = true;
    return;
  }
  syncing = true;
  EM_ASM({
    FS.syncfs(false, function(err) {
      if (err && Module.onStorageFailure) Module.onStorageFailure(String(err));
      Module._janken_files_synced(err ? 1 : 0);
    });
  });
}

int64_t WallClockSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}
int64_t WallClockMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool OpenURL(const std::string& url) {
  if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
    LogWarning("refusing to open a link that is not http(s): " + url);
    return false;
  }
  openedUrls.push_back(url);
  // A new tab without a way back into the game's page.
  EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, url.c_str());
  return true;
}

const std::vector<std::string>& OpenedURLs() { return openedUrls; }

void Vibrate() {
  ++vibrations;
  EM_ASM({
    if (navigator.vibrate) navigator.vibrate(200);
  });
}

int VibrationCount() { return vibrations; }

void SetSleepTimeout(SleepTimeout timeout) {
  EM_ASM(
      {
        if (!navigator.wakeLock) return;
        if ($0) {
          navigator.wakeLock.request("screen").then(function(lock) { Module.wakeLock = lock; }).catch(function() {});
        } else if (Module.wakeLock) {
          Module.wakeLock.release();
          Module.wakeLock = null;
        }
      },
      timeout == SleepTimeout::NeverSleep);
}

void Quit(int code) {
  // A page cannot close itself; where the desktop quits, the game goes back to its menu.
  if (quitHandler) {
    quitHandler();
    return;
  }
  quitRequested = true;
  exitCode = code;
}
bool QuitRequested() { return quitRequested; }
int ExitCode() { return exitCode; }
void ResetQuit() {
  quitRequested = false;
  exitCode = 0;
}
void SetQuitHandler(void (*handler)()) { quitHandler = handler; }

std::string SystemLocale() {
  char buffer[64] = {};
  EM_ASM(
      {
        var lang = (navigator.languages && navigator.languages[0]) || navigator.language || "";
        stringToUTF8(lang, $0, $1);
      },
      buffer, static_cast<int>(sizeof buffer));
  return buffer;
}

}  // namespace engine::Platform
#endif  // __EMSCRIPTEN__
