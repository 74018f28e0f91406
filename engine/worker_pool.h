// Background work for the main thread: a few worker threads that run tasks in the order they
// were posted (urgent ones first). A task runs once: whoever claims it first (a worker, or the
// main thread that needs its result now) runs it; everyone else waits for that run to end.
#pragma once
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace engine {

class Task {
 public:
  explicit Task(std::function<void()> work) : work_(std::move(work)) {}
  /// Runs the work here if nobody has started it, else waits until its run ends.
  void RunOrWait();
  /// Runs it here only if nobody has started it; true when it ran here.
  bool TryRun();
  /// Waits up to `millis` for its run to end; true when it has.
  bool WaitFor(int millis);
  bool done() const { return state_.load(std::memory_order_acquire) == kDone; }

 private:
  enum { kQueued, kRunning, kDone };
  std::function<void()> work_;
  std::atomic<int> state_{kQueued};
  std::mutex mutex_;
  std::condition_variable finished_;
};

namespace WorkerPool {

enum class Priority {
  Urgent,      ///< needed for the frame being drawn
  Background,  ///< needed soon
  AfterStart,  ///< held until the first frame is on screen (start-up work that can wait)
};

/// Hands `task` to the workers. Without workers (a single core, the browser page) it stays
/// queued until its owner asks for it or RunQueued() gets to it.
void Post(std::shared_ptr<Task> task, Priority priority = Priority::Background);
/// Makes a task of `work` and posts it.
std::shared_ptr<Task> Run(std::function<void()> work, Priority priority = Priority::Background);
/// Hands the held AfterStart tasks to the workers (and every later one straight away).
void ReleaseAfterStart();
/// Without workers: runs queued tasks on this thread, urgent ones first, for about `millis`
/// (at least one), so background work still gets done between frames. With workers: nothing.
void RunQueued(double millis);
/// Tasks posted and not yet finished (started or not).
int Pending();
/// Worker threads (0 on a single core).
int Threads();

}  // namespace WorkerPool
}  // namespace engine
