/*
 * Prints each message as one line on standard error with the elapsed seconds and a level tag,
 * dropping Info messages while the quiet flag is set.
 */
#include "engine/log.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>

namespace engine {
namespace {
std::mutex logMutex;
std::atomic<bool> quietLog{false};
const auto logStart = std::chrono::steady_clock::now();
}  // namespace

void SetLogQuiet(bool quiet) { quietLog = quiet; }

void Log(LogLevel level, std::string_view message) {
  if (level == LogLevel::Info && quietLog) return;
  const char* tag = level == LogLevel::Info ? "info" : level == LogLevel::Warning ? "warn" : "error";
  double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - logStart).count();
  std::lock_guard lock(logMutex);
  // The length is passed along because a string_view need not end in a zero byte.
  std::fprintf(stderr, "[%9.3f] %-5s %.*s\n", t, tag, static_cast<int>(message.size()), message.data());
}

}  // namespace engine
