// Timed sequences: C++20 coroutines started on a component and resumed once per frame.
//
//   Sequence Blink(Ref<Image> img) {
//     img->SetActive(true);
//     co_await Wait(0.5f);          // game time: stops while the time scale is 0
//     co_await NextFrame();
//     co_await WaitUntil([&] { return ready; });
//     co_await Countdown();         // runs another sequence inline and resumes when it ends
//   }
//   StartSequence(Blink(image));    // on a component; dies with it
//
// A sequence runs synchronously up to its first wait when started. Sequences started on a
// component are stopped together by its StopAllSequences(), and die when the component or its
// object is destroyed or deactivated. Careful with coroutine lambdas: their captures are gone
// after the first suspension; pass what they need as parameters. And GCC 12 destroys a
// temporary made inside a co_await expression twice: a predicate whose captures own memory
// (a string, a handle, more than two pointers' worth) must be named before the co_await:
//   auto done = [name, other] { ... };  co_await WaitUntil(done);
#pragma once
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "engine/object.h"

namespace engine {

class Sequence;

namespace detail {

/// What the innermost running coroutine of a started sequence waits for.
struct SequenceWait {
  enum Kind { None, GameTime, RealTime, Frames, Until, While, Other } kind = None;
  double until = 0;
  int64_t frame = 0;
  std::function<bool()> predicate;
  std::shared_ptr<struct SequenceState> other;
};

/// Shared by every coroutine of one started sequence (the root and what it awaits inline).
struct SequenceState {
  std::coroutine_handle<> leaf;  ///< the coroutine to resume next
  SequenceWait wait;
  bool done = false;
  bool stopped = false;
  bool running = false;  ///< inside a resume right now
  Ref<Component> owner;
  bool Ready() const;
};

struct SequencePromise {
  std::shared_ptr<SequenceState> state;
  std::coroutine_handle<> parent;  ///< the coroutine awaiting this one inline, if any
  std::exception_ptr error;

  Sequence get_return_object();
  std::suspend_always initial_suspend() noexcept { return {}; }
  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<SequencePromise> h) noexcept;
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void return_void() {}
  void unhandled_exception() { error = std::current_exception(); }
};

/// Suspends the current coroutine with a wait condition.
struct WaitAwaiter {
  SequenceWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<SequencePromise> h) noexcept {
    auto& st = *h.promise().state;
    st.leaf = h;
    st.wait = std::move(wait);
  }
  void await_resume() const noexcept {}
};

}  // namespace detail

/// A handle to a started sequence; weak, cheap to copy. `co_await handle` waits for its end.
class SequenceHandle {
 public:
  SequenceHandle() = default;
  explicit SequenceHandle(std::shared_ptr<detail::SequenceState> s) : state_(std::move(s)) {}
  bool IsRunning() const { return state_ && !state_->done && !state_->stopped; }
  /// Stops the sequence; if it is the one running now, it ends at its next wait.
  void Stop();
  explicit operator bool() const { return IsRunning(); }
  const std::shared_ptr<detail::SequenceState>& state() const { return state_; }

  auto operator co_await() const {
    detail::SequenceWait w;
    w.kind = detail::SequenceWait::Other;
    w.other = state_;
    return detail::WaitAwaiter{std::move(w)};
  }

 private:
  std::shared_ptr<detail::SequenceState> state_;
};

/// A coroutine that owns its frame. Awaiting one runs it inline (the caller resumes at its end).
class [[nodiscard]] Sequence {
 public:
  using promise_type = detail::SequencePromise;
  Sequence() = default;
  explicit Sequence(std::coroutine_handle<promise_type> h) : handle_(h) {}
  Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~Sequence() { Reset(); }

  struct InlineAwaiter {
    std::coroutine_handle<promise_type> child;
    bool await_ready() const noexcept { return !child || child.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> parent) noexcept {
      child.promise().state = parent.promise().state;
      child.promise().parent = parent;
      return child;  // start the child right away
    }
    void await_resume() const {
      if (child && child.promise().error) std::rethrow_exception(child.promise().error);
    }
  };
  InlineAwaiter operator co_await() & noexcept { return {handle_}; }
  InlineAwaiter operator co_await() && noexcept { return {handle_}; }

  std::coroutine_handle<promise_type> release() { return std::exchange(handle_, {}); }
  explicit operator bool() const { return static_cast<bool>(handle_); }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  std::coroutine_handle<promise_type> handle_;
};

/// Waits `seconds` of game time (scaled; frozen while the time scale is 0).
detail::WaitAwaiter Wait(float seconds);
/// Waits `seconds` of real time, whatever the time scale.
detail::WaitAwaiter WaitRealtime(float seconds);
/// Resumes in the next frame.
detail::WaitAwaiter NextFrame();
/// Resumes in the first frame in which `pred` is true (checked once per frame).
detail::WaitAwaiter WaitUntil(std::function<bool()> pred);
/// Resumes in the first frame in which `pred` is false.
detail::WaitAwaiter WaitWhile(std::function<bool()> pred);

/// Starts `sequence` on `owner` (it runs until its first wait now). The sequence dies with the
/// owner, when the owner's object is deactivated, or through the owner's StopAllSequences.
SequenceHandle StartSequence(Component* owner, Sequence sequence);
/// Stops every sequence started on `owner`.
void StopAllSequences(Component* owner);

/// The scheduler: resumes the sequences whose wait is over, once per frame.
class SequenceScheduler {
 public:
  static SequenceScheduler& Get();
  SequenceHandle Start(Component* owner, Sequence sequence);
  void StopAll(Component* owner);
  /// One frame: every started sequence whose wait is over goes on to its next wait.
  void Tick();
  /// Drops every sequence (test tear-down, end of run).
  void Clear();
  size_t RunningCount() const;

 private:
  struct Entry {
    std::shared_ptr<detail::SequenceState> state;
    std::coroutine_handle<detail::SequencePromise> root;
  };
  void Resume(Entry& e);
  void Reap();
  std::vector<Entry> entries_;
  bool ticking_ = false;
};

}  // namespace engine
