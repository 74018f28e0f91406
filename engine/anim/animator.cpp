// The Animator component: state selection, sampling clips onto parts, key-frame events.
#include "engine/anim/animator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "engine/anim/tintable.h"
#include "engine/log.h"
#include "engine/render/graphic.h"
#include "engine/render/sprite_renderer.h"
#include "engine/time.h"

namespace engine {

namespace anim_detail {
bool FirstTime(const std::string& what);  // animation_clip.cpp

// Where one track writes. The tint pointer does not keep its target alive: it may be used only
// while tintComponent is valid, which LiveTint checks. When adapter is set, tint points into it.
struct Binding {
  Ref<GameObject> part;
  Ref<Component> tintComponent;
  Tintable* tint = nullptr;
  std::shared_ptr<Tintable> adapter;  // for drawn things that are not Tintable themselves
  bool found = false;
};

// A resting value together with what is needed to write it back later, when the clip that touched
// the part is no longer current.
struct Default {
  Ref<GameObject> part;
  Ref<Component> tintComponent;
  Tintable* tint = nullptr;
  std::shared_ptr<Tintable> adapter;
  AnimProperty property;
  std::array<float, 4> value;
};

// Everything that changes during play. Begin replaces the clip, bindings and fade data together,
// and bindings and fadeFrom are indexed by the clip's track number.
struct AnimatorState {
  bool registered = false;
  bool initialized = false;  // the controller's state has been entered
  // True while the controller's parameter chose what plays. Play clears it, so that setting the
  // same value again is not mistaken for a repeat.
  bool hasState = false;
  int stateValue = 0;
  std::shared_ptr<const AnimationClip> clip;
  double time = 0;
  int64_t loops = 0;
  bool fresh = true;  // nothing played yet: events at time 0 are still ahead
  // Goes up whenever the clip is replaced or dropped. FireEvents compares it with the value from
  // the start of the frame to notice that a handler changed the animation.
  uint64_t generation = 0;
  std::vector<Binding> bindings;  // one per track of `clip`
  float fadeDuration = 0, fadeElapsed = 0;
  std::vector<std::array<float, 4>> fadeFrom;
  bool rebind = false;  // some parts were missing when the clip began: look once more
  // The values parts had before any clip of this animator touched them, by (part, property).
  std::map<std::pair<uint64_t, int>, Default> defaults;
};

FreshState::FreshState() : p(std::make_unique<AnimatorState>()) {}
// Copying deliberately ignores the source. A copied animator starts unregistered and without
// bindings, instead of driving the original's parts.
FreshState::FreshState(const FreshState&) : p(std::make_unique<AnimatorState>()) {}
// Defined here, where AnimatorState is a complete type, because destroying the owned state needs
// its definition.
FreshState::~FreshState() = default;

}  // namespace anim_detail

namespace {

using anim_detail::AnimatorState;
using anim_detail::Binding;

// A frame longer than this many loops of a clip fires the events of these loops only.
constexpr int kMaxLapsPerAdvance = 64;

// Raw pointers in the order of Awake. OnDestroy, or the destructor if that did not run, takes them
// out again.
std::vector<Animator*>& Animators() {
  static auto* list = new std::vector<Animator*>;  // never destroyed (see animation_clip.cpp)
  return *list;
}

// Packs a property into the same four slots that keys use, with unused slots at zero, so the fade
// code can treat all properties alike.
std::array<float, 4> Read(GameObject* part, Tintable* tint, AnimProperty p) {
  Transform& t = part->transform;
  switch (p) {
    case AnimProperty::Position: return {t.localPosition.x, t.localPosition.y, t.localPosition.z, 0};
    case AnimProperty::Rotation: return {t.localRotation, 0, 0, 0};
    case AnimProperty::Scale: return {t.localScale.x, t.localScale.y, t.localScale.z, 0};
    case AnimProperty::Color: {
      Color c = tint ? tint->GetTint() : Color::White();
      return {c.r, c.g, c.b, c.a};
    }
  }
  return {0, 0, 0, 0};
}

void Write(GameObject* part, Tintable* tint, AnimProperty p, int components, const float* v) {
  Transform& t = part->transform;
  switch (p) {
    case AnimProperty::Position:
      t.localPosition.x = v[0];
      t.localPosition.y = v[1];
      // A track with two values leaves z as it is, so moving a part in the plane does not change
      // its depth.
      if (components >= 3) t.localPosition.z = v[2];
      break;
    case AnimProperty::Rotation: t.localRotation = v[0]; break;
    case AnimProperty::Scale:
      t.localScale.x = v[0];
      t.localScale.y = v[1];
      break;
    case AnimProperty::Color:
      if (tint) tint->SetTint({v[0], v[1], v[2], v[3]});
      break;
  }
}

// Sprites and UI graphics carry a plain colour field: clips colour them through these.
struct SpriteTint : Tintable {
  // Not owned. The binding's tintComponent refers to the same component and tells when this
  // pointer may no longer be used.
  SpriteRenderer* r;
  explicit SpriteTint(SpriteRenderer* s) : r(s) {}
  Color GetTint() const override { return r->color; }
  void SetTint(Color c) override { r->color = c; }
};
struct GraphicTint : Tintable {
  Graphic* g;
  explicit GraphicTint(Graphic* x) : g(x) {}
  Color GetTint() const override { return g->color; }
  void SetTint(Color c) override { g->color = c; }
};

// Finds the part by path and, for a colour track, something on it to tint. What is missing is left
// null in the result. Begin calls this with warn off because parts may still be under
// construction; ApplyPose retries with warn on.
Binding Bind(GameObject* self, const AnimationClip& clip, const AnimationTrack& track, bool warn) {
  Binding b;
  GameObject* part = self;
  if (!track.path.empty()) {
    Transform* found = self->transform.Find(track.path);
    part = found ? found->gameObject() : nullptr;
  }
  if (!part) {
    if (warn && anim_detail::FirstTime("part:" + clip.name + ":" + self->name + ":" + track.path))
      LogWarning("Animation: clip '" + clip.name + "' animates '" + track.path + "', which '" + self->name +
                 "' does not have");
    return b;
  }
  b.part = part;
  b.found = true;
  if (track.property == AnimProperty::Color) {
    // The first Tintable component takes the colour. Only when there is none does the second pass
    // wrap a sprite or graphic in an adapter.
    for (auto& c : part->components())
      if (auto* t = dynamic_cast<Tintable*>(c.get())) {
        b.tint = t;
        b.tintComponent = c.get();
        break;
      }
    if (!b.tint)
      for (auto& c : part->components()) {
        if (auto* sprite = dynamic_cast<SpriteRenderer*>(c.get())) b.adapter = std::make_shared<SpriteTint>(sprite);
        else if (auto* graphic = dynamic_cast<Graphic*>(c.get())) b.adapter = std::make_shared<GraphicTint>(graphic);
        if (b.adapter) {
          b.tint = b.adapter.get();
          b.tintComponent = c.get();
          break;
        }
      }
    if (!b.tint && warn && anim_detail::FirstTime("tint:" + clip.name + ":" + self->name + ":" + track.path))
      LogWarning("Animation: clip '" + clip.name + "' colours '" + track.path + "' of '" + self->name +
                 "', which draws nothing that can be tinted");
  }
  return b;
}

Tintable* LiveTint(const Ref<Component>& ref, Tintable* tint) { return ref ? tint : nullptr; }

}  // namespace

// ---- AnimationEvents ---------------------------------------------------------------------------

int AnimationEvents::On(const std::string& function, Handler handler) {
  int id = nextId_++;
  // The handler sits behind a shared pointer so that Dispatch can keep it alive while it runs,
  // even if it removes itself.
  entries_.push_back({id, function, std::make_shared<Handler>(std::move(handler))});
  return id;
}

void AnimationEvents::Off(int id) {
  std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
}

bool AnimationEvents::Dispatch(const AnimationEventArgs& args) const {
  // Handlers may register or remove handlers: call from a snapshot.
  std::vector<std::shared_ptr<Handler>> calls;
  for (auto& e : entries_)
    if (e.function == args.function) calls.push_back(e.handler);
  // Only the local list is used from here on. A handler removed by an earlier one still hears this
  // event, and one added during the call does not.
  for (auto& h : calls) (*h)(args);
  return !calls.empty();
}

// ---- Animator ----------------------------------------------------------------------------------

Animator::~Animator() {
  if (state_->registered) OnDestroy();
}

void Animator::Awake() {
  // A second entry in the list would make Tick advance this animator twice a frame.
  if (state_->registered) return;
  state_->registered = true;
  Animators().push_back(this);
}

void Animator::OnDestroy() {
  if (!state_->registered) return;
  state_->registered = false;
  std::erase(Animators(), this);
}

// With a game object present the state is entered at once, using a parameter value set earlier if
// there is one. Otherwise EnsureState does it on the first Advance. Passing null leaves the
// current clip playing.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  controller_ = std::move(controller);
  auto& s = *state_;
  s.initialized = false;
  s.hasState = false;
  if (controller_ && gameObject()) {
    s.initialized = true;
    EnterState(GetInteger(controller_->parameter));
  }
}

bool Animator::SetController(const std::string& path) {
  auto c = AnimatorController::Load(path);
  if (!c) return false;
  SetController(c);
  return true;
}

void Animator::SetInteger(const std::string& name, int value) {
  // Stored before any test, so a value set before the controller exists or is initialized is
  // picked up when the first state is entered.
  parameters_[name] = value;
  auto& s = *state_;
  if (!controller_ || name != controller_->parameter || !s.initialized) return;
  // Game code can set the same value every frame without restarting the clip.
  if (s.hasState && s.stateValue == value) return;
  EnterState(value);
}

int Animator::GetInteger(const std::string& name) const {
  if (auto it = parameters_.find(name); it != parameters_.end()) return it->second;
  if (controller_ && name == controller_->parameter) return controller_->defaultValue;
  return 0;
}

void Animator::Play(std::shared_ptr<const AnimationClip> clip) {
  auto& s = *state_;
  // Keeps EnsureState from replacing this clip with the controller's default state on the next
  // Advance.
  s.initialized = true;
  s.hasState = false;  // the next SetInteger of the parameter re-enters a state
  if (!clip) {
    s.clip = nullptr;
    ++s.generation;
    return;
  }
  Begin(std::move(clip));
}

const AnimationClip* Animator::currentClip() const { return state_->clip.get(); }
float Animator::time() const { return static_cast<float>(state_->time); }

float Animator::normalizedTime() const {
  auto& s = *state_;
  if (!s.clip || s.clip->length <= 0) return 0;
  // Whole loops plus the fraction of the current one: 3 loops and 0.5 s into a 2 s clip give 3.25.
  return static_cast<float>(s.loops + s.time / s.clip->length);
}

void Animator::EnsureState() {
  auto& s = *state_;
  if (s.initialized || !controller_) return;
  s.initialized = true;
  EnterState(GetInteger(controller_->parameter));
}

void Animator::EnterState(int value) {
  auto& s = *state_;
  // Recorded even if no clip is found below, so repeating the value does not search again.
  s.hasState = true;
  s.stateValue = value;
  auto clip = controller_->ClipFor(value);
  if (!clip) {
    // Hold the pose where it is: better a frozen fighter than one snapping to a default.
    if (!controller_->HasState(value) &&
        anim_detail::FirstTime("state:" + std::to_string(reinterpret_cast<uintptr_t>(controller_.get())) + ":" +
                               std::to_string(value)))
      LogWarning("Animation: '" + (gameObject() ? gameObject()->name : std::string("?")) + "' has no clip for " +
                 controller_->parameter + " = " + std::to_string(value));
    s.clip = nullptr;
    // Dropping the clip also counts as a change, so remaining events of the old clip are not
    // fired. With no clip, Advance returns early and the next clip starts without a fade.
    ++s.generation;
    return;
  }
  Begin(std::move(clip));
}

// Switches clips in a fixed order: bind the new parts, read their present pose for the fade and
// the defaults, restore what the new clip does not animate, then install it. Nothing of the new
// clip is sampled here; ApplyPose does that.
void Animator::Begin(std::shared_ptr<const AnimationClip> clip) {
  auto& s = *state_;
  ++s.generation;
  GameObject* self = gameObject();
  std::vector<Binding> bindings;
  for (auto& track : clip->tracks) bindings.push_back(self ? Bind(self, *clip, track, false) : Binding{});

  // Has to be decided while s.clip is still the old clip, since a fade needs something to fade
  // from.
  float fade = controller_ && s.clip ? controller_->crossFade : 0.f;
  s.fadeDuration = 0;
  s.fadeFrom.assign(bindings.size(), {0, 0, 0, 0});
  std::set<std::pair<uint64_t, int>> animated;
  for (size_t i = 0; i < bindings.size(); ++i) {
    auto& b = bindings[i];
    if (!b.part) continue;
    auto prop = clip->tracks[i].property;
    Tintable* tint = LiveTint(b.tintComponent, b.tint);
    if (prop == AnimProperty::Color && !tint) continue;
    auto key = std::make_pair(b.part->GetInstanceID(), static_cast<int>(prop));
    animated.insert(key);
    auto now = Read(b.part.get(), tint, prop);
    s.fadeFrom[i] = now;
    // Recorded on first touch only. If a part rests at rotation 0 and the first clip left it at
    // 30, the next clip must not record 30 as the resting value.
    if (!s.defaults.count(key)) s.defaults[key] = {b.part, b.tintComponent, b.tint, b.adapter, prop, now};
  }
  if (fade > 0) {
    s.fadeDuration = fade;
    s.fadeElapsed = 0;
  }
  // What the new clip leaves alone goes back to its resting value.
  for (auto& [key, d] : s.defaults) {
    if (animated.count(key) || !d.part) continue;
    Tintable* tint = LiveTint(d.tintComponent, d.tint);
    if (d.property == AnimProperty::Color && !tint) continue;
    // Three components, so that z returns as well if an earlier clip moved it. These parts snap
    // back at once, even during a cross-fade.
    Write(d.part.get(), tint, d.property, 3, d.value.data());
  }
  s.rebind = false;
  for (size_t i = 0; i < bindings.size(); ++i)
    if (!bindings[i].part || (clip->tracks[i].property == AnimProperty::Color && !bindings[i].tint)) s.rebind = true;
  s.clip = std::move(clip);
  s.bindings = std::move(bindings);
  s.time = 0;
  s.loops = 0;
  s.fresh = true;
}

// Samples the current clip at s.time and writes it to the parts, blending from fadeFrom while a
// fade runs. Requires s.clip to be set, which Advance checks.
void Animator::ApplyPose() {
  auto& s = *state_;
  const AnimationClip& clip = *s.clip;
  if (s.rebind && gameObject()) {
    // Parts made after the clip began (the rest of a rig built after its animator).
    s.rebind = false;
    for (size_t i = 0; i < clip.tracks.size() && i < s.bindings.size(); ++i) {
      auto& b = s.bindings[i];
      const AnimationTrack& track = clip.tracks[i];
      bool complete = b.part && (track.property != AnimProperty::Color || b.tint);
      if (complete) continue;
      b = Bind(gameObject(), clip, track, true);
      if (!b.part || (track.property == AnimProperty::Color && !b.tint)) continue;
      auto now = Read(b.part.get(), b.tint, track.property);
      // The late part was not there when Begin read the pose, so its own present value serves as
      // the start of the fade and, if none is known, as its default.
      s.fadeFrom[i] = now;
      auto key = std::make_pair(b.part->GetInstanceID(), static_cast<int>(track.property));
      if (!s.defaults.count(key)) s.defaults[key] = {b.part, b.tintComponent, b.tint, b.adapter, track.property, now};
    }
  }
  float w = 1;
  if (s.fadeDuration > 0) {
    // With a fade of 0.2 s and 0.05 s elapsed, w is 0.25, and a value going from 10 to 20 is
    // written as 12.5. Once w reaches 1 the duration is zeroed and later frames write the samples
    // directly.
    w = std::min(1.f, s.fadeElapsed / s.fadeDuration);
    if (w >= 1) s.fadeDuration = 0;
  }
  for (size_t i = 0; i < clip.tracks.size() && i < s.bindings.size(); ++i) {
    auto& b = s.bindings[i];
    if (!b.part) continue;
    const AnimationTrack& track = clip.tracks[i];
    Tintable* tint = LiveTint(b.tintComponent, b.tint);
    if (track.property == AnimProperty::Color && !tint) continue;
    float v[4];
    track.Sample(static_cast<float>(s.time), v);
    if (w < 1)
      for (int k = 0; k < 4; ++k) v[k] = s.fadeFrom[i][k] + (v[k] - s.fadeFrom[i][k]) * w;
    Write(b.part.get(), tint, track.property, track.components, v);
  }
}

// Fires the events in (after, upTo], or [after, upTo] with includeStart. Returns false when a
// handler destroyed this animator or changed its clip, and the caller must then stop without
// touching members.
bool Animator::FireEvents(const AnimationClip& clip, float after, float upTo, bool includeStart, uint64_t generation) {
  Ref<Animator> self(this);
  for (auto& e : clip.events) {
    bool passed = (e.time > after || (includeStart && e.time >= after)) && e.time <= upTo;
    if (!passed) continue;
    AnimationEventArgs args{e.function, e.stringParameter, e.intParameter, e.floatParameter, e.time, &clip, this};
    // Every listener hears the event; one that changed the state stops the events after it.
    bool handled = events.Dispatch(args);
    // The handler may have destroyed this object, so the local reference is tested before any
    // member is read.
    if (!self) return false;
    GameObject* object = gameObject();
    // Gathered before calling, because a receiver may add or remove components. The references
    // show which of them are still alive when their turn comes.
    std::vector<Ref<Component>> receivers;
    for (auto& c : object->components())
      if (dynamic_cast<AnimationEventReceiver*>(c.get())) receivers.emplace_back(c.get());
    for (auto& r : receivers) {
      if (!r) continue;
      dynamic_cast<AnimationEventReceiver*>(r.get())->OnAnimationEvent(e.function, args);
      handled = true;
      if (!self) return false;
    }
    if (!handled && anim_detail::FirstTime("event:" + clip.name + ":" + e.function + ":" + object->name))
      LogWarning("Animation: event '" + e.function + "' of clip '" + clip.name + "' has no receiver on '" +
                 object->name + "'");
    // Checked after all listeners and receivers had this event, so a change of clip cuts off only
    // the events that follow.
    if (state_->generation != generation) return false;
  }
  return true;
}

// Moves time forward, writes the pose, then fires the events passed. The stretches of time covered
// are collected first because a handler can reset the clip and its time.
void Animator::Advance(float dt) {
  EnsureState();
  auto& s = *state_;
  if (!s.clip) return;
  std::shared_ptr<const AnimationClip> clip = s.clip;  // a handler may replace it
  const uint64_t generation = s.generation;
  // Negative speeds are clamped to 0, so play never runs backwards. The fade advances by the same
  // scaled step: at speed 2 a 0.2 s fade takes 0.1 s.
  double step = std::max(0.0, static_cast<double>(dt) * speed * clip->speed);
  if (s.fadeDuration > 0) s.fadeElapsed += static_cast<float>(step);
  const double length = clip->length;

  struct Span {
    double after, upTo;
    bool includeStart;
  };
  std::vector<Span> spans;
  if (step > 0) {
    // Events at time 0 count only on the first real step. Later steps exclude their start, which
    // the previous step already covered, so no event fires twice.
    bool includeStart = s.fresh;
    s.fresh = false;
    double a = s.time, t = s.time + step;
    if (clip->loop && length > 0) {
      int laps = 0;
      // With length 1, time 0.9 and a step of 0.3, this records (0.9, 1], then [0, 0.2] after the
      // loop, and leaves time at 0.2 with one more loop counted.
      while (t >= length) {
        if (laps == kMaxLapsPerAdvance) {  // a huge jump: skip the remaining whole loops silently
          // From time 0 with length 1 and a step of 100, 64 loops are recorded and t is 36. The 36
          // left are added to the count without events, for 100 in all, and t becomes 0.
          double skipped = std::floor(t / length);
          s.loops += static_cast<int64_t>(skipped);
          t = std::max(0.0, t - skipped * length);
          break;
        }
        spans.push_back({a, length, includeStart});
        ++laps;
        t -= length;
        a = 0;
        includeStart = true;
      }
      s.loops += laps;
      spans.push_back({a, t, includeStart});
    } else {
      // A clip that does not loop stops at its end and holds its last pose. Further steps then
      // cover (length, length], which is empty, so its events do not repeat.
      t = std::min(t, length);
      spans.push_back({a, t, includeStart});
    }
    s.time = t;
  }
  // The pose comes before the events, so handlers see the parts where this frame puts them, and a
  // clip started by a handler fades from there. It also runs on a zero step, so a paused clip
  // still shows its pose.
  ApplyPose();
  for (auto& span : spans)
    if (!FireEvents(*clip, static_cast<float>(span.after), static_cast<float>(span.upTo), span.includeStart,
                    generation))
      return;
}

// ---- Animation::Tick ---------------------------------------------------------------------------

void Animation::Tick() {
  auto list = Animators();  // an event may create or destroy animators
  for (Animator* a : list) {
    // Compares addresses without following them, since an animator in the copy may have been
    // destroyed by an earlier one's event.
    if (std::find(Animators().begin(), Animators().end(), a) == Animators().end()) continue;
    if (!a->isActiveAndEnabled() || a->gameObject()->IsDestroyed()) continue;
    a->Advance(a->useUnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime);
  }
}

}  // namespace engine
