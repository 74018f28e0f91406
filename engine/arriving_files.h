// Files the program starts without and that arrive while it runs: the browser page starts on
// what its first screens need and fetches the rest (the voices, the fight music) after its first
// frame. A loader that meets a missing file that is on its way hands out a placeholder and asks
// to be called when the file is there, so the sound or picture is filled in when it comes
// instead of staying silent or empty for good. Main thread only.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace engine::ArrivingFiles {

/// These files are on their way (paths as the program opens them; relative ones from the
/// working folder).
void Expect(const std::vector<std::string>& paths);
/// `path` is on its way and not there yet.
bool IsExpected(const std::string& path);
/// Runs `fill` once `path` has arrived: at once when it is not expected (any more).
void WhenArrived(const std::string& path, std::function<void()> fill);
/// The files expected have arrived (or will not come: their loaders then read what is there,
/// which for a missing file is what they do for any missing file). Runs the fills waiting.
void AllArrived();
/// Nothing expected, nothing waiting (test tear-down).
void Reset();

}  // namespace engine::ArrivingFiles
