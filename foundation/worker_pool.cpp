#include "foundation/worker_pool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/exit_cleanups.h"
#include "foundation/platform/platform.h"

namespace {

struct PoolState {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> queued;
  std::vector<std::thread> threads;
  unsigned limit = WorkerPool::kMaxThreads;
  bool finishing = false;
};

// Never destroyed: the exit cleanup that ends the threads may run after static destruction began.
PoolState& state() {
  static PoolState* const instance = new PoolState();
  return *instance;
}

// The pool's size; the caller holds the lock.
unsigned sizeOf(const PoolState& pool) {
  const unsigned processors = std::thread::hardware_concurrency();
  const unsigned spare = processors > 1 ? processors - 1 : 0;
  return std::min({spare, WorkerPool::kMaxThreads, pool.limit});
}

void serve() {
  PoolState& pool = state();
  std::unique_lock<std::mutex> lock(pool.mutex);
  for (;;) {
    pool.wake.wait(lock, [&pool] { return !pool.queued.empty() || pool.finishing; });
    if (pool.finishing) return;
    std::function<void()> task = std::move(pool.queued.front());
    pool.queued.pop_front();
    lock.unlock();
    task();
    // What the task holds goes before the lock is taken again.
    task = nullptr;
    lock.lock();
  }
}

void finishAtExit() { WorkerPool::finish(); }

// Starts the threads, the caller holding the lock (they wait for it before they look for work);
// false when not even one starts.
bool startThreads(PoolState& pool) {
  static const bool registered = registerExitCleanup(finishAtExit);
  if (!registered) return false;
  const unsigned count = sizeOf(pool);
  for (unsigned i = 0; i < count; ++i) {
    std::thread thread;
    if (!platform::startThreadHoldingSignals(&thread, serve)) break;
    pool.threads.push_back(std::move(thread));
  }
  return !pool.threads.empty();
}

}  // namespace

unsigned WorkerPool::threadCount() {
  PoolState& pool = state();
  const std::lock_guard<std::mutex> lock(pool.mutex);
  return pool.threads.empty() ? sizeOf(pool) : static_cast<unsigned>(pool.threads.size());
}

bool WorkerPool::submit(std::function<void()> task) {
  PoolState& pool = state();
  {
    const std::lock_guard<std::mutex> lock(pool.mutex);
    if (pool.finishing || (pool.threads.empty() && !startThreads(pool))) return false;
    pool.queued.push_back(std::move(task));
  }
  pool.wake.notify_one();
  return true;
}

void WorkerPool::setThreadLimit(unsigned limit) {
  PoolState& pool = state();
  const std::lock_guard<std::mutex> lock(pool.mutex);
  pool.limit = limit;
}

void WorkerPool::finish() {
  PoolState& pool = state();
  std::vector<std::thread> ended;
  std::deque<std::function<void()>> dropped;
  {
    const std::lock_guard<std::mutex> lock(pool.mutex);
    pool.finishing = true;
    ended.swap(pool.threads);
    dropped.swap(pool.queued);
  }
  pool.wake.notify_all();
  // A thread of the pool that ends the process cannot wait for itself.
  for (std::thread& thread : ended) {
    if (thread.get_id() == std::this_thread::get_id()) {
      thread.detach();
    } else {
      thread.join();
    }
  }
  dropped.clear();
  const std::lock_guard<std::mutex> lock(pool.mutex);
  pool.finishing = false;
}
