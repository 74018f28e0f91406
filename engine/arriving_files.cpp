/*
 * Holds one set of expected paths and, per path, a queue of callbacks, both keyed by the
 * normalized absolute path. Expect fills the set; WhenArrived consults it to run a callback at
 * once or queue it; AllArrived empties both and then runs the queue. The shared state has no lock.
 */
#include "engine/arriving_files.h"

#include <filesystem>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine::ArrivingFiles {
namespace {

struct State {
  std::unordered_set<std::string> expected;
  std::unordered_map<std::string, std::vector<std::function<void()>>> waiting;
};

State& state() {
  // Never deleted, so code running late at exit still finds it.
  static auto* s = new State;
  return *s;
}

// One spelling per file, whichever way a caller names it.
std::string Key(const std::string& path) {
  std::error_code ec;
  auto absolute = std::filesystem::absolute(path, ec);
  // Purely textual: "./a/x.ogg" and "a/b/../x.ogg" give one key, but symlinks are not resolved.
  return (ec ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

}  // namespace

void Expect(const std::vector<std::string>& paths) {
  for (const auto& p : paths) state().expected.insert(Key(p));
}

bool IsExpected(const std::string& path) { return state().expected.count(Key(path)) > 0; }

void WhenArrived(const std::string& path, std::function<void()> fill) {
  std::string key = Key(path);
  if (!state().expected.count(key)) {
    fill();
    return;
  }
  state().waiting[key].push_back(std::move(fill));
}

void AllArrived() {
  // Both containers are emptied before any fill runs: a fill may load its file and call back in
  // here, and must then find nothing expected rather than queue itself again.
  auto waiting = std::move(state().waiting);
  state().waiting.clear();
  state().expected.clear();
  for (auto& [path, fills] : waiting)
    for (auto& fill : fills) fill();
}

void Reset() {
  state().expected.clear();
  state().waiting.clear();
}

}  // namespace engine::ArrivingFiles

#ifdef __EMSCRIPTEN__
/// The page tells which files it will write later: one path a line.
extern "C" EMSCRIPTEN_KEEPALIVE void janken_files_expected(const char* lines) {
  std::vector<std::string> paths;
  std::string line;
  for (const char* c = lines; c && *c; ++c) {
    if (*c == '\n') {
      if (!line.empty()) paths.push_back(line);
      line.clear();
    } else {
      line += *c;
    }
  }
  if (!line.empty()) paths.push_back(line);
  engine::ArrivingFiles::Expect(paths);
}

/// The page has written them (or gave up on them).
extern "C" EMSCRIPTEN_KEEPALIVE void janken_files_arrived() { engine::ArrivingFiles::AllArrived(); }
#endif
