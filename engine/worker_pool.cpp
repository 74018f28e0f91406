#include "engine/worker_pool.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <thread>
#include <vector>

namespace engine {

bool Task::TryRun() {
  int expected = kQueued;
  if (!state_.compare_exchange_strong(expected, kRunning, std::memory_order_acq_rel)) return false;
  work_();
  work_ = nullptr;  // frees what the work held as soon as it is done
  {
    std::lock_guard<std::mutex> lock(mutex_);
    state_.store(kDone, std::memory_order_release);
  }
  finished_.notify_all();
  return true;
}

void Task::RunOrWait() {
  if (TryRun() || done()) return;
  std::unique_lock<std::mutex> lock(mutex_);
  finished_.wait(lock, [this] { return done(); });
}

bool Task::WaitFor(int millis) {
  if (done()) return true;
  std::unique_lock<std::mutex> lock(mutex_);
  return finished_.wait_for(lock, std::chrono::milliseconds(millis), [this] { return done(); });
}

namespace WorkerPool {
namespace {

// Lives for the whole run: workers are detached and may still be finishing a task at exit.
struct Pool {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::shared_ptr<Task>> urgent, background, held;
  bool started = false;
  std::atomic<int> pending{0};
  int threads = 0;

  Pool() {
    unsigned cores = std::thread::hardware_concurrency();
    // The main thread is one more runner: it claims what it needs first itself.
    threads = cores <= 1 ? 0 : static_cast<int>(std::min(cores, 4u));
#ifdef __EMSCRIPTEN__
    threads = 0;  // the page is built without threads: the main thread runs each task it needs
#endif
    for (int i = 0; i < threads; ++i) std::thread([this] { Work(); }).detach();
  }

  void Work() {
    for (;;) {
      std::shared_ptr<Task> task;
      {
        std::unique_lock<std::mutex> lock(mutex);
        wake.wait(lock, [this] { return !urgent.empty() || !background.empty(); });
        auto& queue = urgent.empty() ? background : urgent;
        task = std::move(queue.front());
        queue.pop_front();
      }
      task->TryRun();
      pending.fetch_sub(1, std::memory_order_acq_rel);
    }
  }
};

Pool& Get() {
  static auto* pool = new Pool;
  return *pool;
}

}  // namespace

void Post(std::shared_ptr<Task> task, Priority priority) {
  if (!task) return;
  auto& pool = Get();
  pool.pending.fetch_add(1, std::memory_order_acq_rel);
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    if (priority == Priority::AfterStart && !pool.started) {
      pool.held.push_back(std::move(task));
      return;
    }
    (priority == Priority::Urgent ? pool.urgent : pool.background).push_back(std::move(task));
  }
  pool.wake.notify_one();
}

void ReleaseAfterStart() {
  auto& pool = Get();
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    if (pool.started) return;
    pool.started = true;
    for (auto& t : pool.held) pool.background.push_back(std::move(t));
    pool.held.clear();
  }
  pool.wake.notify_all();
}

std::shared_ptr<Task> Run(std::function<void()> work, Priority priority) {
  auto task = std::make_shared<Task>(std::move(work));
  Post(task, priority);
  return task;
}

void RunQueued(double millis) {
  auto& pool = Get();
  if (pool.threads != 0) return;
  const auto start = std::chrono::steady_clock::now();
  // A task its owner has run already costs nothing: only tasks run here count against the time.
  for (bool ranOne = false;;) {
    if (ranOne && std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() >= millis)
      return;
    std::shared_ptr<Task> task;
    {
      std::lock_guard<std::mutex> lock(pool.mutex);
      auto& queue = pool.urgent.empty() ? pool.background : pool.urgent;
      if (queue.empty()) return;
      task = std::move(queue.front());
      queue.pop_front();
    }
    ranOne = task->TryRun() || ranOne;
    pool.pending.fetch_sub(1, std::memory_order_acq_rel);
  }
}

int Pending() { return Get().pending.load(std::memory_order_acquire); }
int Threads() { return Get().threads; }

}  // namespace WorkerPool
}  // namespace engine
