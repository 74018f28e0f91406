// The animation controller component: integer parameters, the controller's state for the value
// of its parameter, the state's clip applied to the object's parts, and events at key frames.
//
//   animator->SetController(AnimatorController::Load("assets/anim/boylee/controller.json"));
//   animator->events.On("PlaySFX", [this](const AnimationEventArgs&) { PlaySFX(); });
//   animator->SetInteger("State", 2);  // the Attack clip starts at the next tick
//
// Clips advance on game time (a time scale of 0 freezes them) times `speed`. A state change
// switches clips at once (blending over the controller's crossFade, if any); properties that the
// new clip does not animate go back to the values they had before any clip touched them.
// Events fire exactly once each time play passes their time, in order, also when one frame
// covers several of them or several loops; a handler that changes the state stops the rest.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/object.h"

namespace engine {

class Animator;

struct AnimationEventArgs {
  std::string function;
  std::string stringParameter;
  int intParameter = 0;
  float floatParameter = 0;
  float time = 0;                        ///< the event's time in its clip
  const AnimationClip* clip = nullptr;
  Animator* animator = nullptr;
};

/// Derive a component from this as well to receive every event of the animators on its object.
class AnimationEventReceiver {
 public:
  virtual ~AnimationEventReceiver() = default;
  virtual void OnAnimationEvent(const std::string& function, const AnimationEventArgs& args) = 0;
};

/// Handlers by operation name. A copy of an animator starts with none (its components register
/// their own when they wake).
class AnimationEvents {
 public:
  using Handler = std::function<void(const AnimationEventArgs&)>;
  AnimationEvents() = default;
  AnimationEvents(const AnimationEvents&) {}
  AnimationEvents& operator=(const AnimationEvents&) { return *this; }

  /// Calls `handler` for every event named `function`; returns an id for Off.
  int On(const std::string& function, Handler handler);
  void Off(int id);
  /// Runs the handlers of `args.function`; false when there is none.
  bool Dispatch(const AnimationEventArgs& args) const;

 private:
  struct Entry {
    int id;
    std::string function;
    std::shared_ptr<Handler> handler;
  };
  std::vector<Entry> entries_;
  int nextId_ = 1;
};

namespace anim_detail {
struct AnimatorState;
struct FreshState {
  std::unique_ptr<AnimatorState> p;
  FreshState();
  FreshState(const FreshState&);
  FreshState& operator=(const FreshState&) { return *this; }
  ~FreshState();
  AnimatorState* operator->() const { return p.get(); }
  AnimatorState& operator*() const { return *p; }
};
}  // namespace anim_detail

class Animator : public Component {
 public:
  ENGINE_CLONEABLE(Animator)
  ~Animator() override;

  float speed = 1.f;             ///< playback rate; 0 holds the pose
  bool useUnscaledTime = false;  ///< true: runs on real time (menus while the game is paused)
  AnimationEvents events;

  const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }
  /// Takes another controller: parameters keep their values, its state for the parameter starts
  /// from the beginning.
  void SetController(std::shared_ptr<const AnimatorController> controller);
  /// Loads (cached) and takes a controller file; false (logged) when it cannot be loaded.
  bool SetController(const std::string& path);

  void SetInteger(const std::string& name, int value);
  /// The parameter's value; the controller's default for its own parameter when never set, else 0.
  int GetInteger(const std::string& name) const;

  /// Plays a clip directly, outside the controller, from its beginning (until the next state
  /// change).
  void Play(std::shared_ptr<const AnimationClip> clip);

  /// The clip playing now (null before the first tick, or when the state has no clip).
  const AnimationClip* currentClip() const;
  /// Seconds into the current clip, and that as a fraction of its length (loops counted).
  float time() const;
  float normalizedTime() const;

  /// Advances play by `dt` seconds (before `speed`), applies the pose and fires events.
  /// Animation::Tick calls it; tools may too.
  void Advance(float dt);

  void Awake() override;
  void OnDestroy() override;

 private:
  void EnsureState();
  void EnterState(int value);
  void Begin(std::shared_ptr<const AnimationClip> clip);
  void ApplyPose();
  bool FireEvents(const AnimationClip& clip, float after, float upTo, bool includeStart, uint64_t generation);

  std::shared_ptr<const AnimatorController> controller_;
  std::map<std::string, int> parameters_;
  anim_detail::FreshState state_;
};

}  // namespace engine
