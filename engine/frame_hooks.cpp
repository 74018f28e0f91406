#include "engine/frame_hooks.h"

#include <algorithm>
#include <vector>

namespace engine {
namespace {
struct Hook {
  FrameHookId id;
  std::function<void()> run;
};
std::vector<Hook>& Hooks() {
  static std::vector<Hook> hooks;
  return hooks;
}
FrameHookId nextHookId = 1;
}  // namespace

FrameHookId AddBetweenFramesHook(std::function<void()> hook) {
  Hooks().push_back({nextHookId, std::move(hook)});
  return nextHookId++;
}

void RemoveBetweenFramesHook(FrameHookId id) {
  for (auto& h : Hooks())
    if (h.id == id) h.run = nullptr;  // erased after the current pass
}

void RunBetweenFramesHooks() {
  auto& hooks = Hooks();
  // Index loop: a hook may add or remove hooks while we walk.
  for (size_t i = 0; i < hooks.size(); ++i) {
    auto run = hooks[i].run;
    if (run) run();
  }
  hooks.erase(std::remove_if(hooks.begin(), hooks.end(), [](const Hook& h) { return !h.run; }), hooks.end());
}

}  // namespace engine
