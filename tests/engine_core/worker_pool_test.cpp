// Tasks run exactly once, whoever gets to them first, and start-up work waits for its release.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "engine/worker_pool.h"

namespace {

using engine::Task;
namespace WorkerPool = engine::WorkerPool;

TEST(WorkerPoolTest, EveryTaskRunsOnceWhetherAWorkerOrItsOwnerTakesIt) {
  std::vector<std::atomic<int>> runs(200);
  std::vector<std::shared_ptr<Task>> tasks;
  for (size_t i = 0; i < runs.size(); ++i)
    tasks.push_back(WorkerPool::Run([&runs, i] {
      std::this_thread::sleep_for(std::chrono::microseconds(50));
      runs[i].fetch_add(1);
    }, i % 2 ? WorkerPool::Priority::Urgent : WorkerPool::Priority::Background));
  // The owner needs them now, from the last: some it makes itself, others it waits for.
  for (size_t i = tasks.size(); i-- > 0;) {
    tasks[i]->RunOrWait();
    EXPECT_TRUE(tasks[i]->done());
  }
  for (auto& r : runs) EXPECT_EQ(r.load(), 1);
  EXPECT_FALSE(tasks[0]->TryRun());  // never twice
}

TEST(WorkerPoolTest, StartUpWorkWaitsForTheFirstFrame) {
  if (WorkerPool::Threads() == 0) GTEST_SKIP() << "no worker threads on one core";
  std::atomic<bool> ran{false};
  auto later = WorkerPool::Run([&] { ran = true; }, WorkerPool::Priority::AfterStart);
  EXPECT_FALSE(later->WaitFor(50));
  EXPECT_FALSE(ran.load());
  WorkerPool::ReleaseAfterStart();
  EXPECT_TRUE(later->WaitFor(5000));
  EXPECT_TRUE(ran.load());
}

}  // namespace
