// The desktop's device services (platform_web.cpp has the browser's).
#include "engine/platform.h"

#ifndef __EMSCRIPTEN__

#include <SDL.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <vector>

#include "engine/log.h"

namespace engine::Platform {
namespace {
std::string dataPath;
std::vector<std::string> openedUrls;
int vibrations = 0;
bool quitRequested = false;
volatile std::sig_atomic_t stopSignalled = 0;
int exitCode = 0;
SDL_Haptic* haptic = nullptr;
// Set before the device search, so a machine without haptics is searched once and not on every
// vibration.
bool hapticTried = false;
int historyDepth = 0;
}  // namespace

std::string DataPath() {
  if (dataPath.empty()) {
    // SDL returns the folder with a trailing separator. It is stripped below because callers
    // append "/name" themselves; the size test keeps a bare "/" intact.
    if (char* pref = SDL_GetPrefPath("zndk", "janken")) {
      dataPath = pref;
      // SDL allocated the string, so it must go back through SDL_free once copied.
      SDL_free(pref);
    } else {
      dataPath = "./janken-data";
    }
    while (dataPath.size() > 1 && dataPath.back() == '/') dataPath.pop_back();
  }
  // Runs on every call, so a folder removed during the run comes back. An error is dropped and the
  // path returned regardless; the failure then shows when a file is used.
  std::error_code ec;
  std::filesystem::create_directories(dataPath, ec);
  return dataPath;
}

void SetDataPath(const std::string& dir) {
  // An empty dir makes the next DataPath call choose the default folder again.
  dataPath = dir;
  while (dataPath.size() > 1 && dataPath.back() == '/') dataPath.pop_back();
  std::error_code ec;
  std::filesystem::create_directories(dataPath, ec);
  if (ec) LogError("data folder " + dataPath + " cannot be created: " + ec.message());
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
  // Recorded before the attempt, so a link the desktop fails to open is still listed.
  openedUrls.push_back(url);
  const char* video = SDL_GetCurrentVideoDriver();
  if (video && std::string(video) == "dummy") return true;  // headless: recorded only
  // SDL hands the link to the desktop's opener; no shell is involved.
  if (SDL_OpenURL(url.c_str()) != 0) {
    LogWarning(std::string("cannot open link: ") + SDL_GetError());
    return false;
  }
  return true;
}

const std::vector<std::string>& OpenedURLs() { return openedUrls; }

void Vibrate() {
  ++vibrations;
  if (!hapticTried) {
    hapticTried = true;
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0 && SDL_NumHaptics() > 0) {
      haptic = SDL_HapticOpen(0);
      // A device that cannot rumble is closed and forgotten, which leaves the null test below as
      // the only check needed.
      if (haptic && SDL_HapticRumbleInit(haptic) != 0) {
        SDL_HapticClose(haptic);
        haptic = nullptr;
      }
    }
  }
  if (haptic) SDL_HapticRumblePlay(haptic, 0.6f, 200);
}

int VibrationCount() { return vibrations; }

void SetSleepTimeout(SleepTimeout timeout) {
  // Before video is up the request is dropped, not remembered, so it has to be made again later.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  if (timeout == SleepTimeout::NeverSleep) SDL_DisableScreenSaver();
  else SDL_EnableScreenSaver();
}

void FilesStored() {}

void SetQuitHandler(void (*)()) {}

void CopyToClipboard(const std::string& text, std::function<void(bool)> done) {
  // Without a video device SDL keeps the text itself (headless runs read it back).
  bool copied = SDL_WasInit(SDL_INIT_VIDEO) && SDL_SetClipboardText(text.c_str()) == 0;
  if (!copied) LogWarning(std::string("cannot copy to the clipboard: ") + SDL_GetError());
  // Runs inside this call, so whatever the callback captured by reference is still alive; an empty
  // callback is allowed.
  if (done) done(copied);
}

void SetHistoryDepth(int depth) { historyDepth = depth; }
int HistoryDepth() { return historyDepth; }

void Quit(int code) {
  quitRequested = true;
  exitCode = code;
}
bool QuitRequested() { return quitRequested || stopSignalled; }
int ExitCode() { return exitCode; }
void ResetQuit() {
  quitRequested = false;
  stopSignalled = 0;
  exitCode = 0;
}

void QuitOnStopSignals() {
  // SDL turns these signals into a quit event too, but only once it is initialised and only
  // where no handler was set: ours covers the start-up as well, and SDL leaves it in place.
  struct sigaction action {};
  action.sa_handler = [](int) { stopSignalled = 1; };
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT}) {
    struct sigaction before {};
    // A signal the parent made us ignore (SIGINT of a background job) stays ignored.
    if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

std::string SystemLocale() {
  SDL_Locale* locales = SDL_GetPreferredLocales();
  std::string out;
  // SDL ends the list with an entry whose language is null, so this also covers an empty list. The
  // country may be null too: "pt" with "BR" gives "pt-BR", "ja" alone stays "ja".
  if (locales && locales[0].language) {
    out = locales[0].language;
    if (locales[0].country) out += std::string("-") + locales[0].country;
  }
  SDL_free(locales);
  if (out.empty()) {
    // SDL reads LANG itself on Linux; fall back to it in case SDL was not initialised.
    if (const char* lang = std::getenv("LANG"); lang && *lang && std::string(lang) != "C") {
      out = lang;
      // Cuts the encoding: "pt_BR.UTF-8" becomes "pt_BR", then "pt-BR" below. Without a dot, find
      // gives npos and the whole text stays.
      out = out.substr(0, out.find('.'));
      for (auto& c : out)
        if (c == '_') c = '-';
    }
  }
  return out;
}

}  // namespace engine::Platform
#endif  // __EMSCRIPTEN__
