// A fight's cost on the software renderer (the fallback where no GPU exists, and every headless
// screenshot). The way a player gets there: the menu, single mode, Play, and the fight's scene
// loaded behind the doors until they have opened; prints that stretch's longest frame (and its
// behaviour, picture-preparation and drawing parts) and how many frames went over 16 ms. Then the
// same single-mode fight played on, a hand picked every half second through the same taps a player
// makes (countdowns, clashes, the referee's verdicts, the HUD): its frame times (median, 95th and
// 99th percentiles, split into behaviour and drawing) and frames per second, and the process's
// memory. Run it twice on one data folder to see a warm raster cache.
//
//   bench_fight [frames] [--size WxH] [--data-dir DIR] [--window]
//     --window  a real window with the accelerated renderer (needs a display), for its memory

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/automation.h"
#include "engine/log.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/scene.h"
#include "game_scenes.h"
#include "shell/transition_doors.h"

using Clock = std::chrono::steady_clock;

namespace {

double Millis(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5))];
}

double ResidentMegabytes() {
  std::ifstream in("/proc/self/statm");
  long pages = 0, resident = 0;
  in >> pages >> resident;
  return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024 * 1024);
}

double PeakMegabytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 900;
  engine::AppOptions options;
  options.headless = true;
  options.width = 1920;
  options.height = 1080;
  options.fixedDt = 1.f / 60;
  options.seeded = true;
  options.seed = 5;
  std::string dataDir;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--size" && i + 1 < argc) std::sscanf(argv[++i], "%dx%d", &options.width, &options.height);
    else if (a == "--data-dir" && i + 1 < argc) dataDir = argv[++i];
    else if (a == "--window") options.headless = false;
    else frames = std::max(10, std::atoi(argv[i]));
  }
  bool ownData = dataDir.empty();
  if (ownData) dataDir = (std::filesystem::temp_directory_path() / ("janken-fight-bench-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dataDir);
  bool warm = std::filesystem::exists(dataDir + "/raster-cache") && !std::filesystem::is_empty(dataDir + "/raster-cache");
  options.dataDir = dataDir;
  options.rasterCacheDir = dataDir + "/raster-cache";
  engine::SetLogQuiet(true);
  if (!engine::App::Init(options)) return 1;
  game::RegisterScenes();
  auto& renderer = engine::Renderer::Get();
  renderer.pictureWaitMillis = 8;  // as on screen: frames do not wait for art (the doors hide it)
  // Headless, the frame loop draws nothing unless asked: every frame is drawn here. In a window
  // the frame draws itself; the renderer's own clock tells its drawing from the rest.
  auto frame = [&](double* behaviour, double* drawing) {
    auto t0 = Clock::now();
    engine::App::Frame(options.fixedDt);
    if (options.headless) renderer.DrawFrame();
    double total = Millis(t0, Clock::now());
    if (behaviour) *behaviour = total - renderer.lastDrawMillis();
    if (drawing) *drawing = renderer.lastDrawMillis();
  };

  // The doors at rest, open: the scene behind them is on show.
  auto doorsOpen = [] {
    auto* d = TransitionDoors::_this;
    return !d || (d->isOpen && !d->isOpening() && !d->isClosing() && d->leftDoor && !d->leftDoor->gameObject()->activeSelf());
  };

  // As a player: the menu, single mode, Play (the script's last tap), then the load until the
  // fight shows with the doors open.
  engine::SceneManager::LoadSceneImmediately("Menu");
  auto play = [&](const char* text) {
    std::string error;
    auto script = engine::Automation::Script::Parse(text, &error);
    for (int i = 0; script && !script->finished() && !script->failed() && i < 6000; ++i) {
      frame(nullptr, nullptr);
      script->Step(options.fixedDt);
    }
    if (script && script->finished() && !script->failed()) return true;
    std::fprintf(stderr, "could not press Play: %s\n", script ? script->error().c_str() : error.c_str());
    return false;
  };
  if (!play("wait-scene Menu 20\nrepeat 80 until-scene SingleModeSelection\ntap? SingleModeSelection\nwait 0.25\nend\n"
            "wait-scene SingleModeSelection 10\nwait 1.5\n") ||
      !play("tap CanPlay\n"))
    return 1;
  // A stall is work the frame does besides painting its pixels (its behaviour, and making and
  // uploading pictures): what a GPU's frame pays too. Painting 1080p in software is apart.
  int playFrames = 0, over16 = 0;
  double worstWork = 0, worstBehaviour = 0, worstPrepare = 0, worstTotal = 0;
  for (; playFrames < 1200; ++playFrames) {
    if (engine::SceneManager::ActiveSceneName() == "SingleMode" && !engine::SceneManager::IsLoading() && doorsOpen())
      break;
    double b = 0, d = 0;
    frame(&b, &d);
    double work = b + renderer.lastPrepareMillis();
    if (work > worstWork) {
      worstWork = work;
      worstBehaviour = b;
      worstPrepare = renderer.lastPrepareMillis();
    }
    worstTotal = std::max(worstTotal, b + d);
    over16 += work > 16;
  }

  // The fight played on as a player plays it: a hand every half second, tapped where the HUD shows
  // it (a tap on a button not offered at that moment is let go, as a player's would be).
  std::string error;
  auto player = engine::Automation::Script::Parse(
      "repeat 100000\ntap? SelectOption:0\nwait 0.5\ntap? SelectOption:2\nwait 0.5\ntap? SelectOption:1\nwait 0.5\nend\n", &error);
  // Measured once the art the fight draws has arrived (the stall of its arrival is the figure above).
  for (int i = 0, calm = 0; i < 600 && calm < 30 && player && !player->failed(); ++i) {
    frame(nullptr, nullptr);
    player->Step(options.fixedDt);
    calm = engine::Textures::Rasterizing() == 0 ? calm + 1 : 0;
  }
  std::vector<double> behaviour, drawing, total;
  for (int i = 0; i < frames && player && !player->failed(); ++i) {
    if (engine::SceneManager::ActiveSceneName() != "SingleMode") break;  // the run is over
    double b = 0, d = 0;
    frame(&b, &d);
    player->Step(options.fixedDt);
    behaviour.push_back(b);
    drawing.push_back(d);
    total.push_back(b + d);
  }
  if (total.empty()) {
    std::fprintf(stderr, "the fight did not run: %s\n", player ? player->error().c_str() : error.c_str());
    return 1;
  }
  std::printf("single-mode fight at %dx%d, %s renderer, %s raster cache, %zu frames played\n", options.width,
              options.height, options.headless ? "software" : "window's", warm ? "warm" : "cold", total.size());
  std::printf("from Play to the fight with the doors open: %d frames; longest stall %.1f ms (behaviour %.1f, "
              "pictures made and uploaded %.1f), %d stalls over 16 ms; longest frame with its software painting %.1f ms\n",
              playFrames, worstWork, worstBehaviour, worstPrepare, over16, worstTotal);
  double seconds = 0;
  for (double t : total) seconds += t / 1000;
  std::printf("frame: median %.1f ms (behaviour %.1f, drawing %.1f), 95th percentile %.1f ms, 99th %.1f ms "
              "(behaviour %.1f, drawing %.1f): %.1f fps at the median, %.1f fps over the fight\n",
              Percentile(total, 0.5), Percentile(behaviour, 0.5), Percentile(drawing, 0.5), Percentile(total, 0.95),
              Percentile(total, 0.99), Percentile(behaviour, 0.99), Percentile(drawing, 0.99),
              1000.0 / std::max(1e-3, Percentile(total, 0.5)), static_cast<double>(total.size()) / std::max(1e-6, seconds));
  size_t cpu = 0, gpu = engine::Textures::GpuBytes(&cpu);
  std::printf("memory: resident %.0f MB now, peak %.0f MB; pictures %.0f MB on the GPU, %.0f MB of CPU pixels kept\n",
              ResidentMegabytes(), PeakMegabytes(), gpu / 1048576.0, cpu / 1048576.0);
  engine::App::Shutdown();
  if (ownData) std::filesystem::remove_all(dataDir);
  return 0;
}
