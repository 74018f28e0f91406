// The frame loop: a window or a headless surface, the order of work in a frame, fixed frame
// times for repeatable runs, and the automation driver.
//
// One frame: input events → time → physics steps (FixedUpdate) → Start/Update/LateUpdate →
// sequences → tweens → animation and audio → deferred destruction → scene activation →
// between-frames hooks (network events) → automation → drawing.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

struct SDL_Window;

namespace engine {

struct AppOptions {
  bool headless = false;     ///< no window, no sound device; software drawing into a surface
  int width = 1280;          ///< window (or headless surface) size in pixels
  int height = 720;
  bool fullscreen = false;
  float fixedDt = 0;         ///< > 0: every frame advances exactly this many seconds
  bool seeded = false;
  uint64_t seed = 0;
  std::string dataDir;       ///< "" = the platform's own folder
  std::string script;        ///< automation script to run
  std::string screenshotOnExit;
  std::string title = "Janken Arena";
  bool drawHeadless = false;  ///< headless: draw every frame, not only for screenshots
  std::string rasterCacheDir; ///< where rasterized art is kept between runs; "" keeps none
  bool startupProfile = false; ///< draw the first frame, print where the time went, quit
  std::string frameStatsFile;  ///< written when Run() ends: the FrameStats as JSON
};

/// How long frames took: the wall time of a frame's own work, not the wait for the next one. Frames
/// of a scene load (behind the closed doors) or that write a screenshot are counted apart, as
/// loading rather than play.
struct FrameStats {
  int64_t frames = 0;           ///< ordinary frames
  double longestMs = 0;         ///< the longest ordinary frame
  int64_t over100Ms = 0;        ///< ordinary frames longer than 100 ms: what a player sees as a freeze
  int64_t loadingFrames = 0;    ///< frames of a scene load, or that wrote a screenshot
  double longestLoadingMs = 0;  ///< the longest of those
};

namespace App {

/// Opens the window (or headless surface), the renderer and the audio device.
bool Init(const AppOptions& options);
/// Runs frames until quit; returns the exit code.
int Run();
/// One frame of `dt` seconds of real time (fixed-dt runs and tests call this directly).
void Frame(float dt);
/// Hands the window's waiting events to the input and the systems, as a frame does: one press of
/// a key per frame, the rest of the events left for the next frame from a second press on.
void PollEvents();
/// Runs frames of the fixed frame time for `seconds` of real time.
void RunFor(float seconds);
/// Runs frames until `done()` or `timeoutSeconds` of real time; false on time-out.
bool RunUntil(const std::function<bool()>& done, float timeoutSeconds);
/// The frame timings since the start (or the last ResetFrameStats()).
const FrameStats& Stats();
void ResetFrameStats();
/// Closes everything; the World is cleared.
void Shutdown();
const AppOptions& Options();
/// The frame time used by RunFor/RunUntil (the fixed one, or 1/60).
float StepSeconds();
/// Nothing on screen moves this frame (shut doors waiting for art): where there are no worker
/// threads, the frame spends more of itself on the background work, up to about 45 ms in all
/// (less while a sound plays). Asked for each frame it holds; desktop builds with workers are
/// unaffected.
void HoldStill();
/// Writes a PNG of the last drawn frame.
bool Screenshot(const std::string& path);
bool IsInitialized();
/// The game's window; null headless.
SDL_Window* Window();

}  // namespace App
}  // namespace engine
