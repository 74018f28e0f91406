#include "engine/app.h"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <memory>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/automation.h"
#include "engine/frame_hooks.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/platform.h"
#include "engine/random.h"
#include "engine/render/raster_cache.h"
#include "engine/render/renderer.h"
#include "engine/scene.h"
#include "engine/sequence.h"
#include "engine/startup_profile.h"
#include "engine/systems.h"
#include "engine/time.h"
#include "engine/tween.h"
#include "engine/worker_pool.h"

namespace engine::App {
namespace {
AppOptions options;
bool initialized = false;
SDL_Window* window = nullptr;
float physicsAccumulator = 0;
std::unique_ptr<Automation::Script> script;
constexpr int kMaxPhysicsStepsPerFrame = 5;
// Milliseconds of background work a frame does itself where there are no worker threads.
constexpr double kBackgroundSliceMillis = 6;
// While the screen holds still (shut doors waiting for art), such a frame gives the background work
// whatever is left of this many milliseconds after its own work: a frame every ~50 ms still takes
// a tap or a tab switch at once, and nothing on screen moves to show the lower rate.
constexpr double kStillFrameMillis = 45;
// The same while a sound plays: the page mixes its sound on this thread a buffer of 1024 samples
// (23 ms) at a time, and a frame longer than that would break the sound up.
constexpr double kStillFrameWithSoundMillis = 18;
bool holdingStill = false;
FrameStats frameStats;

void WriteFrameStats(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) {
    LogError("cannot write the frame timings to " + path);
    return;
  }
  std::fprintf(f, "{\"frames\": %lld, \"longestMs\": %.3f, \"over100Ms\": %lld, \"loadingFrames\": %lld, \"longestLoadingMs\": %.3f}\n",
               static_cast<long long>(frameStats.frames), frameStats.longestMs, static_cast<long long>(frameStats.over100Ms),
               static_cast<long long>(frameStats.loadingFrames), frameStats.longestLoadingMs);
  std::fclose(f);
}
}  // namespace

void HoldStill() { holdingStill = true; }

const AppOptions& Options() { return options; }
const FrameStats& Stats() { return frameStats; }
void ResetFrameStats() { frameStats = FrameStats{}; }
bool IsInitialized() { return initialized; }
SDL_Window* Window() { return window; }
float StepSeconds() { return options.fixedDt > 0 ? options.fixedDt : 1.f / 60.f; }

bool Init(const AppOptions& opts) {
  options = opts;
#ifdef __GLIBC__
  // One heap for every thread: rasters made on the workers and freed here after their upload
  // are reused instead of staying behind in the workers' own arenas (about 20 MB in a fight).
  mallopt(M_ARENA_MAX, 1);
#endif
  if (options.headless) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    LogError(std::string("SDL cannot start: ") + SDL_GetError());
    return false;
  }
  // Gamepads are optional: without the subsystem the game plays by mouse, touch and keys.
  if (!options.headless) SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (!options.dataDir.empty()) Platform::SetDataPath(options.dataDir);
  RasterCache::SetFolder(options.rasterCacheDir);
  if (options.seeded) Random::InitState(options.seed);
  if (!options.headless) {
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                              options.height, flags);
    if (!window) {
      LogError(std::string("no window (") + SDL_GetError() + "); run with --headless on machines without a display");
      return false;
    }
  }
  if (!systems::InitDrawing(window, options.width, options.height)) return false;
  // On screen a frame never stalls on art for long (the doors cover what is still coming);
  // headless, every drawn frame is whole, so screenshots repeat exactly.
  Renderer::Get().pictureWaitMillis = options.headless ? -1 : 8;
  systems::InitAudio(options.headless);
  systems::PlugAutomation();
  initialized = true;
  return true;
}

void PollEvents() {
  SDL_Event e;
  // One press of a key per frame: a second press of a key already pressed this frame waits for
  // the next frame, and every event after it too, so that presses quicker than the frames (Down,
  // Down, Enter on a slow phone) each count, in their order.
  std::vector<SDL_Keycode> pressed;
  SDL_PumpEvents();
  while (SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
    if (e.type == SDL_KEYDOWN && !e.key.repeat) {
      if (std::find(pressed.begin(), pressed.end(), e.key.keysym.sym) != pressed.end()) break;
      pressed.push_back(e.key.keysym.sym);
    }
    if (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1) break;
    if (e.type == SDL_QUIT) Platform::Quit(0);
    if (e.type == SDL_KEYDOWN && !e.key.repeat) {
      if (e.key.keysym.sym == SDLK_F12) {
        std::string path = Platform::DataPath() + "/screenshot-" + std::to_string(Platform::WallClockMillis()) + ".png";
        if (Screenshot(path)) LogInfo("screenshot saved to " + path);
      }
      if (e.key.keysym.sym == SDLK_F11 && window) {
        bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
      }
    }
    systems::HandleEvent(e);
  }
}

void Frame(float dt) {
  const auto started = std::chrono::steady_clock::now();
  const int generation = SceneManager::ActiveSceneGeneration();
  const bool loading = SceneManager::IsLoading();
  const int screenshots = systems::ScreenshotCount();
  systems::BeginInputFrame();
  PollEvents();

  Time::Advance(dt);
  // Physics runs on game time in fixed steps; a paused game does not step.
  physicsAccumulator += Time::deltaTime;
  for (int steps = 0; physicsAccumulator + 1e-6f >= Time::fixedDeltaTime && steps < kMaxPhysicsStepsPerFrame; ++steps) {
    World::Get().FixedUpdateComponents();
    systems::StepPhysics(Time::fixedDeltaTime);
    physicsAccumulator -= Time::fixedDeltaTime;
  }
  if (physicsAccumulator > Time::fixedDeltaTime) physicsAccumulator = 0;  // fell behind: drop the debt

  World::Get().UpdateComponents();
  SequenceScheduler::Get().Tick();
  Tween::Tick();
  systems::UpdateAnimationAndAudio();
  World::Get().FlushDestroyed();
  SceneManager::Tick();
  RunBetweenFramesHooks();

  if (script) {
    script->Step(Time::unscaledDeltaTime);
    if (script->failed()) {
      LogError(script->error());
      Platform::Quit(2);
      script.reset();
    } else if (script->finished()) {
      if (script->quitRequested()) Platform::Quit(0);
      script.reset();
    }
  }
  // Headless, nobody sees a frame unless a screenshot is taken (which draws first): skip the
  // software drawing, by far the dearest part of a headless frame.
  if (!options.headless || options.drawHeadless || options.startupProfile) systems::Draw();
  WorkerPool::ReleaseAfterStart();
  // Without worker threads the frame itself does a slice of the background work.
  double slice = kBackgroundSliceMillis;
  if (holdingStill) {
    holdingStill = false;
    double frame = Audio::Sounding() ? kStillFrameWithSoundMillis : kStillFrameMillis;
    double spent = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    slice = std::max(slice, frame - spent);
  }
  WorkerPool::RunQueued(slice);
  if (options.startupProfile) {
    StartupProfile::Print();
    Platform::Quit(0);
  }

  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  if (loading || generation != SceneManager::ActiveSceneGeneration() || screenshots != systems::ScreenshotCount()) {
    ++frameStats.loadingFrames;
    frameStats.longestLoadingMs = std::max(frameStats.longestLoadingMs, ms);
  } else {
    ++frameStats.frames;
    frameStats.longestMs = std::max(frameStats.longestMs, ms);
    if (ms > 100) ++frameStats.over100Ms;
  }
}

int Run() {
  if (!initialized) return 1;
  if (!options.script.empty()) {
    std::string error;
    script = Automation::Script::Load(options.script, &error);
    if (!script) {
      LogError(error);
      return 2;
    }
  }
#ifdef __EMSCRIPTEN__
  // The browser runs one frame per animation frame and the page never ends: nothing may block.
  emscripten_set_main_loop(
      [] {
        static double last = emscripten_get_now();
        double now = emscripten_get_now();
        // A hidden tab gets no frames; coming back is one ordinary step, not a leap.
        float dt = options.fixedDt > 0 ? options.fixedDt : static_cast<float>(std::min(now - last, 250.0) / 1000.0);
        last = now;
        Frame(dt);
        static bool shown = false;
        if (!shown) {  // the page takes its loading screen away
          shown = true;
          EM_ASM({
            if (Module.onFirstFrame) Module.onFirstFrame();
          });
        }
      },
      0, 1);
#endif
  auto last = std::chrono::steady_clock::now();
  while (!Platform::QuitRequested()) {
    float dt;
    auto now = std::chrono::steady_clock::now();
    if (options.fixedDt > 0) {
      dt = options.fixedDt;
    } else {
      dt = std::chrono::duration<float>(now - last).count();
    }
    last = now;
    Frame(dt);
    // Windowed without vsync, and headless real-time runs: do not spin a core.
    if (options.fixedDt <= 0 || !options.headless) {
      auto spent = std::chrono::steady_clock::now() - now;
      auto budget = std::chrono::microseconds(16000);
      if (spent < budget && !systems::VsyncActive()) SDL_Delay(static_cast<Uint32>(
          std::chrono::duration_cast<std::chrono::milliseconds>(budget - spent).count()));
    }
  }
  if (!options.screenshotOnExit.empty()) Screenshot(options.screenshotOnExit);
  if (!options.frameStatsFile.empty()) WriteFrameStats(options.frameStatsFile);
  return Platform::ExitCode();
}

void RunFor(float seconds) {
  float dt = StepSeconds();
  int frames = static_cast<int>(seconds / dt + 0.5f);
  for (int i = 0; i < frames && !Platform::QuitRequested(); ++i) Frame(dt);
}

bool RunUntil(const std::function<bool()>& done, float timeoutSeconds) {
  float dt = StepSeconds();
  for (float t = 0; t <= timeoutSeconds; t += dt) {
    if (done()) return true;
    Frame(dt);
  }
  return done();
}

bool Screenshot(const std::string& path) { return systems::Screenshot(path); }

void Shutdown() {
  // Art rasterized this run is on its way to the cache: a start that quits at once keeps it too.
  RasterCache::WaitForWrites(3000);
  script.reset();
  SequenceScheduler::Get().Clear();
  Tween::Clear();
  World::Get().Clear();
  systems::Shutdown();
  if (window) SDL_DestroyWindow(window);
  window = nullptr;
  initialized = false;
  SDL_Quit();
}

}  // namespace engine::App
