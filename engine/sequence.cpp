/*
 * Runs coroutines over many frames on behalf of owner components. The wait functions describe what
 * a sequence waits for, Tick resumes it once Ready finds that met, and Reap destroys the frames of
 * those that ended. The scheduler and the handles share one SequenceState per root sequence, and
 * stopping only sets a flag there, so a sequence may stop itself while it runs.
 */
#include "engine/sequence.h"

#include <algorithm>
#include <string>

#include "engine/log.h"
#include "engine/time.h"

namespace engine {
namespace detail {

namespace {
// Tolerance for accumulated float frame times: a wait of 0.048 s at 0.016 s frames ends on the
// third frame, not the fourth.
constexpr double kTimeEpsilon = 1e-5;
}  // namespace

// A missing predicate or a missing other sequence counts as met, and a stopped sequence counts as
// ended, so its waiters do not hang. Frames compares strictly: a wait made in frame 10 is ready
// from frame 11.
bool SequenceState::Ready() const {
  switch (wait.kind) {
    case SequenceWait::None: return true;
    case SequenceWait::GameTime: return Time::time + kTimeEpsilon >= wait.until;
    case SequenceWait::RealTime: return Time::unscaledTime + kTimeEpsilon >= wait.until;
    case SequenceWait::Frames: return Time::frameCount > wait.frame;
    case SequenceWait::Until: return !wait.predicate || wait.predicate();
    case SequenceWait::While: return !wait.predicate || !wait.predicate();
    case SequenceWait::Other: return !wait.other || wait.other->done || wait.other->stopped;
  }
  return true;
}

Sequence SequencePromise::get_return_object() {
  return Sequence(std::coroutine_handle<SequencePromise>::from_promise(*this));
}

std::coroutine_handle<> SequencePromise::FinalAwaiter::await_suspend(
    std::coroutine_handle<SequencePromise> h) noexcept {
  auto& p = h.promise();
  // A nested sequence passes control straight back to its parent. Only a root gets past this line
  // and marks the shared state done.
  if (p.parent) return p.parent;
  if (p.state) p.state->done = true;
  return std::noop_coroutine();
}

}  // namespace detail

using detail::SequenceWait;

detail::WaitAwaiter Wait(float seconds) {
  SequenceWait w;
  w.kind = SequenceWait::GameTime;
  // The deadline is fixed when Wait is called: 0.5 seconds asked at time 2 ends at 2.5.
  w.until = Time::time + seconds;
  return {std::move(w)};
}

detail::WaitAwaiter WaitRealtime(float seconds) {
  SequenceWait w;
  w.kind = SequenceWait::RealTime;
  w.until = Time::unscaledTime + seconds;
  return {std::move(w)};
}

detail::WaitAwaiter NextFrame() {
  SequenceWait w;
  w.kind = SequenceWait::Frames;
  w.frame = Time::frameCount;
  return {std::move(w)};
}

detail::WaitAwaiter WaitUntil(std::function<bool()> pred) {
  SequenceWait w;
  w.kind = SequenceWait::Until;
  w.predicate = std::move(pred);
  return {std::move(w)};
}

detail::WaitAwaiter WaitWhile(std::function<bool()> pred) {
  SequenceWait w;
  w.kind = SequenceWait::While;
  w.predicate = std::move(pred);
  return {std::move(w)};
}

void SequenceHandle::Stop() {
  if (state_) state_->stopped = true;
}

SequenceHandle StartSequence(Component* owner, Sequence sequence) {
  return SequenceScheduler::Get().Start(owner, std::move(sequence));
}

void StopAllSequences(Component* owner) { SequenceScheduler::Get().StopAll(owner); }

SequenceHandle Component::StartSequence(Sequence sequence) {
  return SequenceScheduler::Get().Start(this, std::move(sequence));
}
void Component::StopAllSequences() { SequenceScheduler::Get().StopAll(this); }

SequenceScheduler& SequenceScheduler::Get() {
  static SequenceScheduler scheduler;
  return scheduler;
}

SequenceHandle SequenceScheduler::Start(Component* owner, Sequence sequence) {
  // From here the scheduler owns the coroutine frame and must destroy it, in Reap or Clear.
  auto root = sequence.release();
  if (!root) return {};
  auto state = std::make_shared<detail::SequenceState>();
  state->owner = owner;
  state->leaf = root;
  root.promise().state = state;
  entries_.push_back({state, root});
  // Run to the first wait now, as a direct call would. `entries_` may grow meanwhile.
  Entry e = entries_.back();
  Resume(e);
  // During a Tick, erasing entries would shift those its loops have yet to visit, so Tick reaps at
  // its own end instead.
  if (!ticking_) Reap();
  return SequenceHandle(state);
}

void SequenceScheduler::Resume(Entry& e) {
  auto& st = *e.state;
  auto leaf = st.leaf;
  // Dropped before resuming, so that it cannot wipe out the wait the sequence sets while it runs.
  st.wait = {};
  // Keeps Reap from destroying this frame and Tick from resuming it again if the sequence starts
  // or stops others meanwhile.
  st.running = true;
  leaf.resume();
  st.running = false;
  if (e.root.done() && e.root.promise().error) {
    try {
      // Rethrown only to read the message: a failed sequence ends with a log line and the others
      // go on.
      std::rethrow_exception(e.root.promise().error);
    } catch (const std::exception& ex) {
      LogError(std::string("sequence failed: ") + ex.what());
    } catch (...) {
      LogError("sequence failed with an unknown error");
    }
  }
}

void SequenceScheduler::StopAll(Component* owner) {
  for (auto& e : entries_)
    if (e.state->owner.get() == owner) e.state->stopped = true;
  if (!ticking_) Reap();
}

void SequenceScheduler::Tick() {
  ticking_ = true;
  // Sequences started during this loop have already run to their first wait, so the loop leaves
  // them out.
  const size_t count = entries_.size();
  for (size_t i = 0; i < count && i < entries_.size(); ++i) {
    Entry e = entries_[i];  // copy: entries_ may grow during the resume
    auto& st = *e.state;
    if (st.done || st.stopped || st.running) continue;
    Component* owner = st.owner.get();
    if (!owner || !owner->gameObject() || !owner->gameObject()->activeInHierarchy()) {
      // An inactive owner ends its sequences for good; they do not continue when it becomes active
      // again.
      st.stopped = true;
      continue;
    }
    if (st.Ready()) Resume(e);
  }
  // A sequence that waits for another resumes in the frame the other ends, even when the other
  // ended after it was looked at above. Bounded: each pass needs something to have ended.
  for (int pass = 0; pass < 8; ++pass) {
    bool resumed = false;
    for (size_t i = 0; i < entries_.size(); ++i) {
      Entry e = entries_[i];
      auto& st = *e.state;
      if (st.done || st.stopped || st.running || st.wait.kind != SequenceWait::Other || !st.Ready()) continue;
      Component* owner = st.owner.get();
      if (!owner || !owner->gameObject() || !owner->gameObject()->activeInHierarchy()) continue;
      Resume(e);
      resumed = true;
    }
    if (!resumed) break;
  }
  ticking_ = false;
  Reap();
}

void SequenceScheduler::Reap() {
  // Destroying a frame runs destructors of its locals, which may stop or start sequences:
  // take the dead ones out first.
  std::vector<Entry> dead;
  for (auto it = entries_.begin(); it != entries_.end();) {
    auto& st = *it->state;
    if (!st.running && (st.done || st.stopped || !st.owner)) {
      // A sequence that lost its owner before finishing is marked stopped, which releases those
      // waiting for it.
      st.stopped = st.stopped || !st.done;
      dead.push_back(*it);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& e : dead) e.root.destroy();
}

// The list is emptied first, so destructors that call StopAll find none of these entries. Running
// sequences are not spared as in Reap, so this must not be called from inside one.
void SequenceScheduler::Clear() {
  auto all = std::move(entries_);
  entries_.clear();
  for (auto& e : all) {
    e.state->stopped = true;
    e.root.destroy();
  }
}

// Includes sequences that ended but are not reaped yet.
size_t SequenceScheduler::RunningCount() const { return entries_.size(); }

}  // namespace engine
