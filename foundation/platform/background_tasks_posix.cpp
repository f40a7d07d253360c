#include "foundation/platform/background_tasks_posix.h"

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include "foundation/platform/platform.h"

namespace platform {
namespace {

// How long the thread waits for more before it ends: long enough to serve a whole run from one
// thread, short enough that an idle process soon has none.
constexpr std::chrono::milliseconds kIdleWait(200);

// A descriptor to close (MEMORY null), or pages to make ready.
struct Task {
  int descriptor;
  void* memory;
  std::size_t size;
};

struct Worker {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Task> pending;
  std::thread thread;
  bool running = false;
  bool finishing = false;
};

// Never destroyed: the exit handler that waits for the thread needs it after static destruction began.
Worker& worker() {
  static Worker* const instance = new Worker();
  return *instance;
}

void perform(const Task& task) {
  if (task.memory == nullptr) {
    ::close(task.descriptor);
    return;
  }
#ifdef MADV_POPULATE_WRITE
  // Every page that the range touches, from the start of the first. Fails harmlessly where the
  // range is no longer mapped or the system does not know the advice.
  static const std::uintptr_t kPageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(task.memory) / kPageSize * kPageSize;
  const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(task.memory) + task.size;
  madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#endif
}

void performPending() {
  Worker& state = worker();
  std::unique_lock<std::mutex> lock(state.mutex);
  for (;;) {
    if (state.pending.empty()) {
      const bool woken = state.wake.wait_for(lock, kIdleWait,
                                             [&state] { return !state.pending.empty() || state.finishing; });
      if (!woken || state.pending.empty()) break;
    }
    const Task task = state.pending.front();
    state.pending.pop_front();
    lock.unlock();
    perform(task);
    lock.lock();
  }
  state.running = false;
}

void finishAtExit() { BackgroundTasks::finish(); }

bool startThread(Worker& state) {
  static const bool registered = std::atexit(finishAtExit) == 0;
  if (!registered) return false;
  if (state.thread.joinable()) state.thread.join();
  state.running = startThreadHoldingSignals(&state.thread, performPending);
  return state.running;
}

// Queues TASK; false when no thread can start to perform it.
bool queue(const Task& task) {
  Worker& state = worker();
  const std::lock_guard<std::mutex> lock(state.mutex);
  if (state.finishing || !(state.running || startThread(state))) return false;
  state.pending.push_back(task);
  state.wake.notify_one();
  return true;
}

}  // namespace

void BackgroundTasks::close(int descriptor) {
  if (!queue(Task{descriptor, nullptr, 0})) ::close(descriptor);
}

void BackgroundTasks::preparePages(void* memory, std::size_t size) {
  if (memory != nullptr && size != 0) queue(Task{-1, memory, size});
}

void BackgroundTasks::finish() {
  Worker& state = worker();
  std::thread ended;
  {
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.finishing = true;
    state.wake.notify_one();
    ended = std::move(state.thread);
  }
  if (ended.joinable()) ended.join();
  const std::lock_guard<std::mutex> lock(state.mutex);
  state.finishing = false;
}

}  // namespace platform
