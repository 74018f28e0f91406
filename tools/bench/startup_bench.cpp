// Start-up time: runs the real game, headless, to its first menu frame N times with a cold
// raster cache (a new data folder each run) and with a warm one (a folder filled by a run
// before), beside a bare SDL program that opens a window and a software renderer. Times are
// from the start of the process to the moment it reports its first frame on standard output.
// Prints the medians, the game's ratio to the bare program, and the game's own breakdown of
// thread time by kind of work (workers included, so kinds can add up to more than the wall time).
//
//   bench_startup [runs] [game-binary]      (default 7 runs, the build's janken)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Run {
  double millis = -1;                     // to the first frame; < 0 when it never came
  std::map<std::string, double> breakdown;  // the game's "first-frame kind=ms ..." line
};

// Starts `args`, reads its standard output until a line starting "first-frame", then lets it end.
Run Launch(const std::vector<std::string>& args) {
  int out[2];
  if (pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  auto start = Clock::now();
  int err = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  Run run;
  if (err != 0) {
    close(out[0]);
    return run;
  }
  std::string buffer;
  char chunk[4096];
  for (;;) {
    ssize_t n = read(out[0], chunk, sizeof chunk);
    if (n <= 0) break;
    buffer.append(chunk, static_cast<size_t>(n));
    size_t at = buffer.find("first-frame");
    if (at != std::string::npos && buffer.find('\n', at) != std::string::npos) {
      run.millis = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      std::istringstream fields(buffer.substr(at + 11, buffer.find('\n', at) - at - 11));
      std::string field;
      while (fields >> field)
        if (auto eq = field.find('='); eq != std::string::npos)
          run.breakdown[field.substr(0, eq)] = std::strtod(field.c_str() + eq + 1, nullptr);
      break;
    }
  }
  while (read(out[0], chunk, sizeof chunk) > 0) {
  }
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return run;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void Report(const char* what, const std::vector<Run>& runs, double bare) {
  std::vector<double> ms;
  std::map<std::string, std::vector<double>> kinds;
  for (auto& r : runs)
    if (r.millis >= 0) {
      ms.push_back(r.millis);
      for (auto& [k, v] : r.breakdown) kinds[k].push_back(v);
    }
  if (ms.empty()) {
    std::printf("%-22s never reached its first frame\n", what);
    return;
  }
  double m = Median(ms);
  std::printf("%-22s median %7.1f ms  (min %6.1f, max %6.1f)  %5.1fx the bare SDL start\n", what, m,
              *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()), m / std::max(bare, 1e-3));
  std::printf("%-22s", "  thread time (ms):");
  for (auto& [k, v] : kinds) std::printf(" %s %.1f", k.c_str(), Median(v));
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  fs::path here = fs::canonical("/proc/self/exe").parent_path();
  std::string game = argc > 2 ? argv[2] : (here / "../../janken").lexically_normal().string();
  std::string bare = (here / "bench_bare_sdl").string();
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  fs::path root = fs::temp_directory_path() / ("janken-startup-bench-" + std::to_string(getpid()));
  fs::create_directories(root);

  auto gameRun = [&](const fs::path& data) {
    return Launch({game, "--headless", "--data-dir", data.string(), "--startup-profile"});
  };
  std::vector<Run> cold, warm, bareRuns;
  fs::path warmDir = root / "warm";
  gameRun(warmDir);  // fills the cache (and the page cache with the binary and assets)
  for (int i = 0; i < runs; ++i) {
    // Interleaved, so a busy moment of the machine falls on all three alike.
    bareRuns.push_back(Launch({bare}));
    fs::path coldDir = root / ("cold-" + std::to_string(i));
    cold.push_back(gameRun(coldDir));
    fs::remove_all(coldDir);
    warm.push_back(gameRun(warmDir));
  }
  fs::remove_all(root);

  std::vector<double> bareMs;
  for (auto& r : bareRuns)
    if (r.millis >= 0) bareMs.push_back(r.millis);
  double b = Median(bareMs);
  std::printf("start-up to the first menu frame, headless, %d runs each (%s)\n", runs, game.c_str());
  std::printf("%-22s median %7.1f ms\n", "bare SDL program", b);
  Report("game, cold cache", cold, b);
  Report("game, warm cache", warm, b);
  return 0;
}
