/*
 * Runs value animations from one registry: a list that Tick walks and a map that finds the current
 * tween of each non-empty key. Begin adds a state to both, and Tick advances it by the frame's
 * time, passes eased progress to its step and finishes it at the end. Stopping only clears the
 * running flag and the key; the state leaves the list at the end of the next Tick. Tick relies on
 * Time having been advanced for the frame.
 */
#include "engine/tween.h"

#include <unordered_map>
#include <vector>

#include "engine/time.h"

namespace engine {
namespace detail {

// Shared by the registry and the handles, so a handle can still be asked about a tween that has
// ended. `elapsed` does not include the delay.
struct TweenState {
  std::string key;
  std::shared_ptr<ObjectLife> owner;  // weak in spirit: only `alive` is read
  float duration = 0;
  float delay = 0;
  float elapsed = 0;
  Ease ease = Ease::Linear;
  bool realtime = false;
  bool running = true;
  int64_t startFrame = 0;
  std::function<void(float)> step;  // eased progress in [0, 1]
  std::function<void()> onComplete;
  std::function<TweenHandle()> next;
};

}  // namespace detail

namespace {
using detail::TweenState;

struct TweenRegistry {
  std::vector<std::shared_ptr<TweenState>> running;
  std::unordered_map<std::string, std::shared_ptr<TweenState>> byKey;
};
TweenRegistry& Registry() {
  static TweenRegistry r;
  return r;
}

TweenHandle Begin(Object* owner, const std::string& key, float duration, Ease ease,
                  std::function<void(float)> step) {
  auto& reg = Registry();
  if (!key.empty()) {
    auto it = reg.byKey.find(key);
    if (it != reg.byKey.end()) it->second->running = false;  // replaced: no end
  }
  auto s = std::make_shared<TweenState>();
  s->key = key;
  if (owner) s->owner = owner->Life();
  s->duration = duration;
  s->ease = ease;
  s->step = std::move(step);
  s->startFrame = Time::frameCount;
  reg.running.push_back(s);
  if (!key.empty()) reg.byKey[key] = s;
  return TweenHandle(s);
}

// The flag and the key are cleared before the callbacks run, so either of them can begin a new
// tween under the same key.
void Finish(const std::shared_ptr<TweenState>& s) {
  s->running = false;
  auto& reg = Registry();
  if (!s->key.empty()) {
    auto it = reg.byKey.find(s->key);
    // The last step run by Stop(true) may already have begun another tween under this key; that
    // entry must stay.
    if (it != reg.byKey.end() && it->second == s) reg.byKey.erase(it);
  }
  if (s->onComplete) s->onComplete();
  if (s->next) s->next();
}

// A tween made without an owner never counts as orphaned.
bool OwnerGone(const TweenState& s) { return s.owner && !s.owner->alive; }

std::string Replace(std::string pattern, const std::string& token, const std::string& value) {
  // The search goes on behind the inserted value, so inserted text is not scanned again.
  for (size_t p = pattern.find(token); p != std::string::npos; p = pattern.find(token, p + value.size()))
    pattern.replace(p, token.size(), value);
  return pattern;
}
}  // namespace

bool TweenHandle::IsRunning() const { return state_ && state_->running; }

void TweenHandle::Stop(bool runEnd) {
  if (!state_ || !state_->running) return;
  if (runEnd) {
    // 1 is passed directly, without the easing, so the value lands on its end.
    if (state_->step && !OwnerGone(*state_)) state_->step(1.f);
    Finish(state_);
    return;
  }
  state_->running = false;
  auto& reg = Registry();
  auto it = reg.byKey.find(state_->key);
  if (it != reg.byKey.end() && it->second == state_) reg.byKey.erase(it);
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> done) {
  if (state_) state_->onComplete = std::move(done);
  return *this;
}
TweenHandle& TweenHandle::Then(std::function<TweenHandle()> next) {
  if (state_) state_->next = std::move(next);
  return *this;
}
TweenHandle& TweenHandle::SetRealtime(bool realtime) {
  if (state_) state_->realtime = realtime;
  return *this;
}
TweenHandle& TweenHandle::SetDelay(float seconds) {
  if (state_) state_->delay = seconds;
  return *this;
}

namespace Tween {

TweenHandle Float(Object* owner, const std::string& key, float from, float to, float duration, Ease ease,
                  std::function<void(float)> step) {
  // Copies the end points and the step, since the lambda runs in later frames, after this call has
  // returned.
  return Begin(owner, key, duration, ease, [=](float t) { if (step) step(Lerp(from, to, t)); });
}
TweenHandle Vector2(Object* owner, const std::string& key, Vec2 from, Vec2 to, float duration, Ease ease,
                    std::function<void(Vec2)> step) {
  return Begin(owner, key, duration, ease, [=](float t) { if (step) step(Lerp(from, to, t)); });
}
TweenHandle Vector3(Object* owner, const std::string& key, Vec3 from, Vec3 to, float duration, Ease ease,
                    std::function<void(Vec3)> step) {
  return Begin(owner, key, duration, ease, [=](float t) { if (step) step(Lerp(from, to, t)); });
}
TweenHandle Colour(Object* owner, const std::string& key, Color from, Color to, float duration, Ease ease,
                   std::function<void(Color)> step) {
  return Begin(owner, key, duration, ease, [=](float t) { if (step) step(Lerp(from, to, t)); });
}

void Stop(const std::string& key) {
  auto& reg = Registry();
  auto it = reg.byKey.find(key);
  if (it == reg.byKey.end()) return;
  it->second->running = false;
  reg.byKey.erase(it);
}

bool IsRunning(const std::string& key) {
  auto& reg = Registry();
  auto it = reg.byKey.find(key);
  return it != reg.byKey.end() && it->second->running;
}

// A tween still waiting out its delay counts too; one stopped but not yet removed from the list
// does not.
bool IsAnimating(const Object* owner) {
  if (!owner) return false;
  for (const auto& s : Registry().running)
    if (s->running && s->owner && s->owner == owner->Life()) return true;
  return false;
}

std::string Key(std::string pattern, uint64_t a) { return Replace(std::move(pattern), "{0}", std::to_string(a)); }
// "Row{0}_{1}" with 7 and 2 gives "Row7_2".
std::string Key(std::string pattern, uint64_t a, uint64_t b) {
  return Replace(Replace(std::move(pattern), "{0}", std::to_string(a)), "{1}", std::to_string(b));
}

void Tick() {
  auto& reg = Registry();
  // The count is taken up front, so tweens appended by steps or callbacks wait for the next Tick.
  // The second bound covers a Clear made from one of them.
  const size_t count = reg.running.size();
  for (size_t i = 0; i < count && i < reg.running.size(); ++i) {
    // A copy, not a reference: a step may grow the list and move its elements, or clear it.
    auto s = reg.running[i];
    if (!s->running) continue;
    if (OwnerGone(*s)) {
      // A running tween with a key is still the one registered under it, so this removes its own
      // entry; the next line handles tweens without a key.
      Stop(s->key);
      s->running = false;
      continue;
    }
    // The frame a tween is made in shows its start; time counts from the next frame.
    if (s->startFrame == Time::frameCount) {
      // With a delay set, the target keeps its present value until the delay is over.
      if (s->delay <= 0 && s->step) s->step(Evaluate(s->ease, 0.f));
      continue;
    }
    float dt = s->realtime ? Time::unscaledDeltaTime : Time::deltaTime;
    if (s->delay > 0) {
      s->delay -= dt;
      if (s->delay > 0) continue;
      // Time left over from the delay counts as progress: a delay of 0.01 and a frame of 0.03 give
      // 0.02.
      dt = -s->delay;
      s->delay = 0;
    }
    s->elapsed += dt;
    float t = s->duration <= 0 ? 1.f : s->elapsed / s->duration;
    // Rounding can leave the sum just short of the duration; 0.999995 ends now instead of one
    // frame later.
    if (t >= 1.f - 1e-5f) t = 1.f;
    if (s->step) s->step(Evaluate(s->ease, t));
    // The step may have stopped or replaced this tween, and then its completion must not run.
    if (t >= 1.f && s->running) Finish(s);
  }
  std::erase_if(reg.running, [](auto& s) { return !s->running; });
}

void Clear() {
  auto& reg = Registry();
  // Handles may outlive the registry's lists, so the flag is what tells them the tween is over. No
  // completion runs.
  for (auto& s : reg.running) s->running = false;
  reg.running.clear();
  reg.byKey.clear();
}

// Includes tweens stopped since the last Tick.
size_t RunningCount() { return Registry().running.size(); }

}  // namespace Tween
}  // namespace engine
