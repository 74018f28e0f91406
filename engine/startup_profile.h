// Where start-up time goes: threads add the time they spend in a few kinds of work, and the
// frame loop prints the totals once the first frame is on screen when asked to (the start-up
// benchmark reads that line). Costs two clock reads per measured piece.
#pragma once
#include <chrono>

namespace engine::StartupProfile {

enum Kind { Rasterize, RasterCacheRead, RasterCacheWrite, ConvertPixels, Upload, DecodeAudio, ReadFiles, BuildScene, kKinds };

/// Adds `micros` of work of `kind` (any thread).
void Add(Kind kind, double micros);
/// Prints one line "first-frame rasterize=… cache-read=… …" to standard output: milliseconds of
/// thread time per kind (workers included, so the sum can exceed the wall time).
void Print();

/// Times its own life into `kind`.
class Scope {
 public:
  explicit Scope(Kind kind) : kind_(kind), start_(std::chrono::steady_clock::now()) {}
  ~Scope() {
    Add(kind_, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start_).count());
  }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

 private:
  Kind kind_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace engine::StartupProfile
