#include "loader/brx_parse_ahead_queue.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/worker_pool.h"
#include "loader/brx_parse_ahead.h"

namespace {

// How long a task waits for the next file before it ends, and how many tasks wait at most: the
// others end at once, leaving their threads to other work.
constexpr std::chrono::microseconds kIdleWait(200);
constexpr unsigned kMostWaiting = 2;

struct QueueState {
  std::mutex mutex;
  std::vector<std::shared_ptr<BRXParseAhead>> files;
  unsigned tasks = 0;
  unsigned waiting = 0;
  // Counts the files queued, so that a task sees a newer file without taking the lock.
  std::atomic<unsigned> added{0};
};

// Never destroyed: a task may still run while static destruction goes on at exit.
QueueState& state() {
  static QueueState* const instance = new QueueState();
  return *instance;
}

// Counts a task given to the pool until it ends: serve counts it out when it ends, and the pool's
// finish, which drops the tasks still queued, does so here.
struct TaskHold {
  ~TaskHold() {
    if (served) return;
    QueueState& queue = state();
    const std::lock_guard<std::mutex> lock(queue.mutex);
    --queue.tasks;
  }
  bool served = false;
};

}  // namespace

bool BRXParseAheadQueue::add(const std::shared_ptr<BRXParseAhead>& ahead) {
  QueueState& queue = state();
  bool served = false;
  {
    const std::lock_guard<std::mutex> lock(queue.mutex);
    queue.files.push_back(ahead);
    queue.added.fetch_add(1, std::memory_order_release);
    // A task counted now looks at the queue again before it ends, and so finds this file.
    served = queue.tasks > 0;
  }
  if (served || recruit()) return true;
  remove(ahead.get());
  return false;
}

bool BRXParseAheadQueue::recruit() {
  QueueState& queue = state();
  const unsigned threads = WorkerPool::threadCount();
  {
    const std::lock_guard<std::mutex> lock(queue.mutex);
    if (queue.tasks >= threads) return false;
    ++queue.tasks;
  }
  if (WorkerPool::submit([hold = std::make_shared<TaskHold>()] {
        serve();
        hold->served = true;
      })) {
    return true;
  }
  const std::lock_guard<std::mutex> lock(queue.mutex);
  --queue.tasks;
  return false;
}

void BRXParseAheadQueue::remove(const BRXParseAhead* ahead) {
  QueueState& queue = state();
  const std::lock_guard<std::mutex> lock(queue.mutex);
  const auto found = std::find_if(queue.files.begin(), queue.files.end(),
                                  [ahead](const std::shared_ptr<BRXParseAhead>& file) { return file.get() == ahead; });
  if (found != queue.files.end()) queue.files.erase(found);
}

std::shared_ptr<BRXParseAhead> BRXParseAheadQueue::newest() {
  QueueState& queue = state();
  const std::lock_guard<std::mutex> lock(queue.mutex);
  return queue.files.empty() ? nullptr : queue.files.back();
}

void BRXParseAheadQueue::serve() {
  QueueState& queue = state();
  for (;;) {
    const unsigned seen = queue.added.load(std::memory_order_acquire);
    if (std::shared_ptr<BRXParseAhead> file = newest()) {
      // The threads join one after the other while a file has chunks to spare: the main thread
      // wakes none of them.
      if (file->hasChunksToSpare()) recruit();
      // Back to the newest file as soon as there is a newer one.
      while (queue.added.load(std::memory_order_acquire) == seen) {
        if (!file->parseChunkFromEnd()) {
          remove(file.get());
          break;
        }
      }
      continue;
    }
    if (!waitForFile(seen)) return;
  }
}

bool BRXParseAheadQueue::waitForFile(unsigned seen) {
  QueueState& queue = state();
  {
    const std::lock_guard<std::mutex> lock(queue.mutex);
    // Decided under the lock that add takes: a file added after this finds one task fewer.
    if (queue.added.load(std::memory_order_relaxed) != seen) return true;
    if (queue.waiting >= kMostWaiting) {
      --queue.tasks;
      return false;
    }
    ++queue.waiting;
  }
  const auto since = std::chrono::steady_clock::now();
  for (;;) {
    const bool came = queue.added.load(std::memory_order_acquire) != seen;
    if (came || std::chrono::steady_clock::now() - since > kIdleWait) {
      const std::lock_guard<std::mutex> lock(queue.mutex);
      --queue.waiting;
      if (came || queue.added.load(std::memory_order_relaxed) != seen) return true;
      --queue.tasks;
      return false;
    }
    std::this_thread::yield();
  }
}
