/*
 * Sums microseconds per kind of work in atomic counters, which several threads can add to without
 * a lock, and prints them as milliseconds on one line.
 */
#include "engine/startup_profile.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace engine::StartupProfile {
namespace {

std::atomic<long long> totals[kKinds];
// Indexed by Kind, so the order must match the enum.
const char* kNames[kKinds] = {"rasterize", "cache-read", "cache-write", "convert", "upload", "audio", "files", "build"};

}  // namespace

// Fractions are cut off at each call: 2.9 adds 2.
void Add(Kind kind, double micros) {
  if (kind >= 0 && kind < kKinds) totals[kind].fetch_add(static_cast<long long>(micros), std::memory_order_relaxed);
}

void Print() {
  std::string line = "first-frame";
  char buf[64];
  for (int k = 0; k < kKinds; ++k) {
    // 1500 microseconds print as 1.50.
    std::snprintf(buf, sizeof buf, " %s=%.2f", kNames[k], totals[k].load(std::memory_order_relaxed) / 1000.0);
    line += buf;
  }
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace engine::StartupProfile
