/*
 * Exercises the pool through its static calls: running tasks off the caller's thread, refusing
 * work under a limit of zero, and dropping queued work on finish before starting again. Tests hand
 * in tasks made by a Tally and block on its condition variable until enough have run. The pool's
 * limit outlives a single test, so the fixture finishes the pool and restores the limit after each
 * one.
 */
#include "foundation/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace {

// Counts the tasks that ran and lets the test wait for a number of them.
class Tally {
 public:
  // The closure keeps a pointer to this Tally, so the Tally must outlive every task that can still
  // run.
  std::function<void()> task() {
    return [this] {
      const std::lock_guard<std::mutex> lock(mutex);
      ++done;
      threads.insert(std::this_thread::get_id());
      changed.notify_all();
    };
  }
  // The count is checked under the lock before sleeping, so tasks that finished earlier are
  // counted too.
  void waitFor(int count) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return done >= count; });
  }

  std::mutex mutex;
  std::condition_variable changed;
  int done = 0;
  std::set<std::thread::id> threads;
};

class WorkerPoolTest : public ::testing::Test {
 protected:
  void TearDown() override {
    WorkerPool::finish();
    WorkerPool::setThreadLimit(WorkerPool::kMaxThreads);
  }
};

TEST_F(WorkerPoolTest, EveryTaskRunsOnceOffTheCallingThread) {
  if (WorkerPool::threadCount() == 0) GTEST_SKIP() << "one processor: no threads";
  Tally tally;
  const int kTasks = 2000;
  for (int i = 0; i < kTasks; ++i) ASSERT_TRUE(WorkerPool::submit(tally.task()));
  // Comes before finish, which drops tasks still queued and could leave fewer than 2000 done.
  tally.waitFor(kTasks);
  WorkerPool::finish();
  EXPECT_EQ(kTasks, tally.done);
  EXPECT_EQ(0u, tally.threads.count(std::this_thread::get_id()));
  EXPECT_LE(tally.threads.size(), WorkerPool::kMaxThreads);
}

TEST_F(WorkerPoolTest, ALimitOfNoThreadsRefusesWorkAndALimitCapsTheCount) {
  WorkerPool::setThreadLimit(0);
  EXPECT_EQ(0u, WorkerPool::threadCount());
  Tally tally;
  EXPECT_FALSE(WorkerPool::submit(tally.task()));
  WorkerPool::setThreadLimit(1);
  EXPECT_LE(WorkerPool::threadCount(), 1u);
}

TEST_F(WorkerPoolTest, FinishingDropsQueuedTasksAndTheNextSubmitStartsAgain) {
  if (WorkerPool::threadCount() == 0) GTEST_SKIP() << "one processor: no threads";
  WorkerPool::setThreadLimit(1);
  std::mutex gate;
  std::unique_lock<std::mutex> held(gate);
  std::atomic<bool> blockerRan{false};
  // Raises the flag first, then blocks on the gate the test holds, so the pool's single thread
  // stays occupied.
  ASSERT_TRUE(WorkerPool::submit([&] {
    blockerRan = true;
    const std::lock_guard<std::mutex> waited(gate);
  }));
  while (!blockerRan) std::this_thread::yield();
  Tally dropped;
  ASSERT_TRUE(WorkerPool::submit(dropped.task()));
  std::thread finisher([] { WorkerPool::finish(); });
  // The one thread is held by the first task, so the second is still queued when finish takes it.
  while (WorkerPool::submit([] {})) std::this_thread::yield();
  held.unlock();
  finisher.join();
  EXPECT_EQ(0, dropped.done);
  Tally again;
  ASSERT_TRUE(WorkerPool::submit(again.task()));
  again.waitFor(1);
}

}  // namespace
