// Keyed value animations ("tweens"): a float, vector or colour animated from a start to an end
// over a duration with an easing. A new tween under the key of a running one replaces it (the old
// one stops without its end). The owner object is held weakly: when it is gone the tween ends
// silently. Steps run once per frame, on game time unless SetRealtime() is asked.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {

namespace detail {
struct TweenState;
}

class TweenHandle {
 public:
  TweenHandle() = default;
  explicit TweenHandle(std::shared_ptr<detail::TweenState> s) : state_(std::move(s)) {}
  bool IsRunning() const;
  /// Stops the tween; its completion (and what is chained to it) runs only if `runEnd`.
  void Stop(bool runEnd = false);
  /// Runs after the last step.
  TweenHandle& OnComplete(std::function<void()> done);
  /// Starts another tween when this one completes (a chain); the function builds it then.
  TweenHandle& Then(std::function<TweenHandle()> next);
  /// Advances on real time, whatever the time scale.
  TweenHandle& SetRealtime(bool realtime = true);
  TweenHandle& SetDelay(float seconds);
  explicit operator bool() const { return IsRunning(); }

 private:
  std::shared_ptr<detail::TweenState> state_;
};

namespace Tween {

/// Animates a number. `step` receives each eased value, the end value included.
TweenHandle Float(Object* owner, const std::string& key, float from, float to, float duration, Ease ease,
                  std::function<void(float)> step);
TweenHandle Vector2(Object* owner, const std::string& key, Vec2 from, Vec2 to, float duration, Ease ease,
                    std::function<void(Vec2)> step);
TweenHandle Vector3(Object* owner, const std::string& key, Vec3 from, Vec3 to, float duration, Ease ease,
                    std::function<void(Vec3)> step);
TweenHandle Colour(Object* owner, const std::string& key, Color from, Color to, float duration, Ease ease,
                   std::function<void(Color)> step);

/// Stops the tween running under `key`, without its end.
void Stop(const std::string& key);
bool IsRunning(const std::string& key);
/// Whether a tween started with `owner` as its owner is running now (a fade in progress).
bool IsAnimating(const Object* owner);
/// "FadeIn{0}" with {0}, {1}... replaced by the arguments (instance ids, indexes).
std::string Key(std::string pattern, uint64_t a);
std::string Key(std::string pattern, uint64_t a, uint64_t b);

/// One frame of every running tween.
void Tick();
/// Drops every tween (test tear-down).
void Clear();
size_t RunningCount();

}  // namespace Tween
}  // namespace engine
