// The game's log: one line per message on standard error, with a level and the run's time.
// Safe to call from any thread.
#pragma once
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

void Log(LogLevel level, std::string_view message);
inline void LogInfo(std::string_view message) { Log(LogLevel::Info, message); }
inline void LogWarning(std::string_view message) { Log(LogLevel::Warning, message); }
inline void LogError(std::string_view message) { Log(LogLevel::Error, message); }

/// Hides Info lines (tests and benchmarks keep quiet); warnings and errors always show.
void SetLogQuiet(bool quiet);

}  // namespace engine
