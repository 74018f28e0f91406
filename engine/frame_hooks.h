// Work that runs on the main thread between two frames (network events, finished loads).
// Main thread only.
#pragma once
#include <functional>

namespace engine {

using FrameHookId = int;

/// Registers `hook` to run once between every two frames, in registration order.
FrameHookId AddBetweenFramesHook(std::function<void()> hook);
/// Unregisters a hook; safe to call from inside a hook, and with an id already removed.
void RemoveBetweenFramesHook(FrameHookId id);
/// Runs every registered hook once. The frame loop calls this; tests may call it directly.
void RunBetweenFramesHooks();

}  // namespace engine
