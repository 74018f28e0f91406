// The browser's device services: files in IndexedDB (mounted by the page before the game starts),
// links in a new tab, the Vibration API, the page's language, the clipboard, history entries for
// the Back button, and no quitting.
#ifdef __EMSCRIPTEN__
#include <SDL.h>
#include <emscripten.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <vector>

#include "engine/frame_hooks.h"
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

int historyDepth = 0;
bool reportDepthAfterFrame = false;
int nextCopy = 0;
std::map<int, std::function<void(bool)>> copiesUnderWay;
std::vector<std::pair<int, bool>> copiesDone;  // answered by the page, run between two frames
bool hookAdded = false;

void TellPageHistoryDepth() {
  EM_ASM({ if (Module.jankenHistoryDepth) Module.jankenHistoryDepth($0); }, historyDepth);
}

// Answers of the page reach the game between two frames, like every other outside event.
void BetweenFrames() {
  if (reportDepthAfterFrame) {
    reportDepthAfterFrame = false;
    TellPageHistoryDepth();
  }
  auto done = std::move(copiesDone);
  copiesDone.clear();
  for (auto [id, copied] : done) {
    auto it = copiesUnderWay.find(id);
    if (it == copiesUnderWay.end()) continue;
    auto callback = std::move(it->second);
    copiesUnderWay.erase(it);
    if (callback) callback(copied);
  }
}

void EnsureHook() {
  if (hookAdded) return;
  hookAdded = true;
  engine::AddBetweenFramesHook(BetweenFrames);
}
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

// The browser's Back button (web.js) is the game's back key. After the frame that took it, the
// page hears the depth again: a back key that led nowhere (a pop-up closed, the exit dialog
// opened, a transition under way) gets its history entry back.
extern "C" EMSCRIPTEN_KEEPALIVE void janken_browser_back() {
  using namespace engine::Platform;
  EnsureHook();
  reportDepthAfterFrame = true;
  for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = SDLK_AC_BACK;
    e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    SDL_PushEvent(&e);
  }
}

// The page's answer to CopyToClipboard.
extern "C" EMSCRIPTEN_KEEPALIVE void janken_clipboard_done(int id, int copied) {
  using namespace engine::Platform;
  copiesDone.emplace_back(id, copied != 0);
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
  // The page copies what changed to IndexedDB (tools/web/pre.js) and calls janken_files_synced.
  EM_ASM({ Module.jankenStoreFiles(); });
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
void QuitOnStopSignals() {}
int ExitCode() { return exitCode; }
void ResetQuit() {
  quitRequested = false;
  exitCode = 0;
}
void SetQuitHandler(void (*handler)()) { quitHandler = handler; }

void CopyToClipboard(const std::string& text, std::function<void(bool)> done) {
  EnsureHook();
  int id = ++nextCopy;
  copiesUnderWay[id] = std::move(done);
  // The Clipboard API where the page may use it (a secure page, a tap not long ago); else the
  // older copy command on a hidden text field.
  EM_ASM(
      {
        var id = $0;
        var text = UTF8ToString($1);
        function answer(ok) { Module._janken_clipboard_done(id, ok ? 1 : 0); }
        function byCommand() {
          var field = document.createElement("textarea");
          field.value = text;
          field.setAttribute("readonly", "");
          field.style.position = "fixed";
          field.style.opacity = "0";
          document.body.appendChild(field);
          field.select();
          var ok = false;
          try { ok = document.execCommand("copy"); } catch (e) {}
          document.body.removeChild(field);
          return ok;
        }
        if (navigator.clipboard && navigator.clipboard.writeText) {
          navigator.clipboard.writeText(text).then(function() { answer(true); },
                                                   function() { answer(byCommand()); });
        } else {
          answer(byCommand());
        }
      },
      id, text.c_str());
}

void SetHistoryDepth(int depth) {
  historyDepth = depth < 0 ? 0 : depth;
  TellPageHistoryDepth();
}
int HistoryDepth() { return historyDepth; }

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
