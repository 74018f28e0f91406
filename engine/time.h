// Game time. One shared time scale: 0 pauses game time, values below 1 slow it down.
// Advanced once per frame by the frame loop (or by tests through Advance).
#pragma once
#include <cstdint>

namespace engine {

struct Time {
  static inline float timeScale = 1.f;          ///< shared by every system that runs on game time
  static inline float deltaTime = 0.f;          ///< seconds of game time in this frame (scaled)
  static inline float unscaledDeltaTime = 0.f;  ///< seconds of real time in this frame
  static inline double time = 0.0;              ///< game time since start
  static inline double unscaledTime = 0.0;      ///< real time since start
  static inline float fixedDeltaTime = 0.02f;   ///< the physics step, in game time
  static inline float maximumDeltaTime = 0.1f;  ///< a long stall counts as this much at most
  static inline int64_t frameCount = 0;

  /// Starts a new frame that lasted `realSeconds`.
  static void Advance(float realSeconds) {
    if (realSeconds > maximumDeltaTime) realSeconds = maximumDeltaTime;
    if (realSeconds < 0) realSeconds = 0;
    unscaledDeltaTime = realSeconds;
    deltaTime = realSeconds * timeScale;
    unscaledTime += realSeconds;
    time += deltaTime;
    ++frameCount;
  }
  static void Reset() {
    timeScale = 1.f;
    deltaTime = unscaledDeltaTime = 0.f;
    time = unscaledTime = 0.0;
    frameCount = 0;
  }
};

}  // namespace engine
