// Device services the game asks of the platform: the persistent data folder, the wall clock,
// opening a link, vibration, the screen sleep policy and quitting.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine::Platform {

/// The persistent data folder, ending without a slash ("/home/u/.local/share/zndk/janken").
/// Set by `--data-dir` or from SDL_GetPrefPath on first use; created when missing.
std::string DataPath();
void SetDataPath(const std::string& dir);

/// Seconds since the Unix epoch, and milliseconds for finer stamps.
int64_t WallClockSeconds();
int64_t WallClockMillis();

/// Opens a link in the player's browser (http/https only; anything else is refused and logged).
bool OpenURL(const std::string& url);
/// Links asked for this run, newest last (headless runs and tests read it).
const std::vector<std::string>& OpenedURLs();

/// A short vibration where the device has haptics; counted for tests either way.
void Vibrate();
int VibrationCount();

/// Screen sleep: "never sleep" during play, the device's own setting elsewhere.
enum class SleepTimeout { SystemSetting, NeverSleep };
void SetSleepTimeout(SleepTimeout timeout);

/// Makes the files just stored durable where the platform keeps them in memory first (a web
/// page's files are copied to IndexedDB); nothing to do on a desktop. A failure is shown once.
void FilesStored();

/// Asks the frame loop to end after this frame with `exitCode`. A web page does not quit: there
/// the handler set by SetQuitHandler runs instead (the game goes back to its menu).
void Quit(int exitCode = 0);
bool QuitRequested();
int ExitCode();
/// Clears a quit request (tests that exercise quitting go on afterwards).
void ResetQuit();
/// SIGTERM and SIGINT become a quit request, from the program's first moment on: the frame
/// loop ends as it does for a closed window, and what is written on the way out (the frame
/// statistics, the saved game) is written. Nothing on a web page.
void QuitOnStopSignals();
/// Where quitting is not possible (a web page), what to do instead.
void SetQuitHandler(void (*handler)());

/// Puts `text` on the system clipboard; `done` runs on the main thread with whether it got
/// there (a browser may refuse: no permission, a page that is not secure). On a desktop it runs
/// before this returns.
void CopyToClipboard(const std::string& text, std::function<void(bool copied)> done);

/// How many back-key presses lead from the screen being entered to the first screen. A web
/// page keeps that many browser history entries in front of its own, so the browser's Back
/// button is the game's back key; nothing to do on a desktop.
void SetHistoryDepth(int depth);
/// The depth set last (tests).
int HistoryDepth();

/// The player's system language as a locale code ("en", "ja", "pt-BR"...), "" when unknown.
std::string SystemLocale();

}  // namespace engine::Platform
