/*
 * Checks how coroutine sequences are started, resumed and ended by the scheduler. Small sequences
 * write marks, numbers or counters into variables of the test, and a component on a game object
 * owns each running one. A sequence runs up to its first wait inside StartSequence, and after that
 * it moves only when the fixture's frames advance the time and tick the scheduler. That is why the
 * expected counts include one step from before the first frame.
 */
#include <vector>

#include "fixture.h"

using namespace engine;

namespace {
struct Host : Component {};

Sequence Ticker(std::vector<float>* marks, float step, int count) {
  for (int i = 0; i < count; ++i) {
    co_await Wait(step);
    marks->push_back(static_cast<float>(Time::time));
  }
}

// The numbers show the order: 3 and 4 come from a child awaited in place, and 5 must wait until
// that child has ended.
Sequence Outer(std::vector<int>* log) {
  log->push_back(1);
  co_await NextFrame();
  log->push_back(2);
  co_await [](std::vector<int>* l) -> Sequence {
    l->push_back(3);
    co_await Wait(0.1f);
    l->push_back(4);
  }(log);
  log->push_back(5);
}

Sequence WaitFor(SequenceHandle other, bool* done) {
  co_await other;
  *done = true;
}

// Counts before it waits, so starting it already gives 1.
Sequence Forever(int* count) {
  for (;;) {
    ++*count;
    co_await NextFrame();
  }
}

// Its destructor reports that the coroutine's frame was destroyed, since the wait in HoldsFlag
// never ends by itself.
struct Flag {
  bool* destroyed;
  ~Flag() { *destroyed = true; }
};
Sequence HoldsFlag(bool* destroyed) {
  Flag f{destroyed};
  co_await WaitUntil([] { return false; });
}
}  // namespace

TEST_F(EngineTest, SequencesWaitGameTimeAndFreezeAtTimeScaleZero) {
  auto* host = GameObject::Create("h")->AddComponent<Host>();
  std::vector<float> marks;
  host->StartSequence(Ticker(&marks, 0.1f, 3));
  Frames(5, 0.02f);  // 0.10 s
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_NEAR(marks[0], 0.1f, 1e-4);
  Time::timeScale = 0;
  Frames(50, 0.02f);
  EXPECT_EQ(marks.size(), 1u) << "paused game time stops the wait";
  Time::timeScale = 0.5f;
  // Ten frames of 0.02 s at half speed make 0.1 s, exactly the second wait, as the pause added
  // nothing to it.
  Frames(10, 0.02f);  // 0.1 s of game time
  EXPECT_EQ(marks.size(), 2u);
}

TEST_F(EngineTest, SequencesRunInlineChildrenAndWaitForOthers) {
  auto* host = GameObject::Create("h")->AddComponent<Host>();
  std::vector<int> log;
  auto handle = host->StartSequence(Outer(&log));
  EXPECT_EQ(log, (std::vector<int>{1})) << "runs to its first wait at once";
  bool done = false;
  host->StartSequence(WaitFor(handle, &done));
  Frame();
  // One frame ends NextFrame, logs 2 and goes straight into the child, which logs 3 before its own
  // wait.
  EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
  Frames(5);
  EXPECT_EQ(log, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_FALSE(handle.IsRunning());
  Frame();
  EXPECT_TRUE(done);
}

TEST_F(EngineTest, StopAllSequencesStopsOnlyTheOwnersAndDeathKillsThem) {
  auto* a = GameObject::Create("a")->AddComponent<Host>();
  auto* b = GameObject::Create("b")->AddComponent<Host>();
  int countA = 0, countB = 0;
  a->StartSequence(Forever(&countA));
  b->StartSequence(Forever(&countB));
  Frames(3);
  a->StopAllSequences();
  Frames(3);
  // One step at the start and three frames make 4. The other owner runs three frames more and
  // reaches 7.
  EXPECT_EQ(countA, 4);
  EXPECT_EQ(countB, 7);

  bool destroyed = false;
  b->StartSequence(HoldsFlag(&destroyed));
  Destroy(b->gameObject());
  Frames(2);
  EXPECT_TRUE(destroyed) << "the frame (and its locals) goes with the owner";
  EXPECT_EQ(SequenceScheduler::Get().RunningCount(), 0u);
}

TEST_F(EngineTest, DeactivatingTheOwnerEndsItsSequences) {
  auto* a = GameObject::Create("a")->AddComponent<Host>();
  int count = 0;
  a->StartSequence(Forever(&count));
  a->gameObject()->SetActive(false);
  Frames(3);
  // Only the step inside StartSequence was counted, as the owner was switched off before the first
  // frame.
  EXPECT_EQ(count, 1);
  EXPECT_EQ(SequenceScheduler::Get().RunningCount(), 0u);
}

TEST_F(EngineTest, AwaitingALaterStartedSequenceResumesInTheFrameItEnds) {
  auto* host = GameObject::Create("h")->AddComponent<Host>();
  bool done = false;
  std::vector<float> marks;
  // The waiter is started first, so the scheduler looks at it before the sequence it waits for.
  SequenceHandle later;
  // The lambda gets its pointers as parameters because these are kept in the coroutine's frame,
  // while captures would die with the temporary lambda at the end of this statement. `later` is
  // still empty here, so it is passed by address and read only after the first NextFrame.
  host->StartSequence([](SequenceHandle* other, bool* d) -> Sequence {
    co_await NextFrame();
    co_await *other;
    *d = true;
  }(&later, &done));
  later = host->StartSequence(Ticker(&marks, 0.1f, 1));
  Frames(5);  // the ticker ends on the fifth frame
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_TRUE(done) << "resumed in the same frame, not one later";
}
