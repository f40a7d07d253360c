#include "foundation/platform/background_tasks_posix.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <iterator>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {
namespace {

// How long a thread waits for more before it ends: long enough to serve a whole run from the same
// threads, short enough that an idle process soon has none.
constexpr std::chrono::milliseconds kIdleWait(200);
// How many threads serve at most: the device discards the blocks of a few files at once, not many.
constexpr std::size_t kMostThreads = 4;

// A descriptor to close.
struct Task {
  int descriptor;
};

// A thread that serves, and whether it has ended (it is joined before its place is taken again).
struct Server {
  std::thread thread;
  bool ended = true;
};

struct Worker {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Task> pending;
  Server servers[kMostThreads];
  // Servers waiting for a task.
  std::size_t idle = 0;
  bool finishing = false;
};

// Never destroyed: the exit handler that waits for the threads needs it after static destruction began.
Worker& worker() {
  static Worker* const instance = new Worker();
  return *instance;
}

void perform(const Task& task) { ::close(task.descriptor); }

void performPending(Server& server) {
  Worker& state = worker();
  std::unique_lock<std::mutex> lock(state.mutex);
  for (;;) {
    if (state.pending.empty()) {
      ++state.idle;
      const bool woken = state.wake.wait_for(lock, kIdleWait,
                                             [&state] { return !state.pending.empty() || state.finishing; });
      --state.idle;
      if (!woken || state.pending.empty()) break;
    }
    const Task task = state.pending.front();
    state.pending.pop_front();
    lock.unlock();
    perform(task);
    lock.lock();
  }
  server.ended = true;
}

// The body of the thread of each server, which knows its place.
template <std::size_t Place>
void serveAt() {
  performPending(worker().servers[Place]);
}
constexpr void (*kBodies[])() = {serveAt<0>, serveAt<1>, serveAt<2>, serveAt<3>};
static_assert(sizeof kBodies / sizeof kBodies[0] == kMostThreads, "a body for each place");

void finishAtExit() { BackgroundTasks::finish(); }

// Starts a server in every free place; the caller holds the lock. They start together, so that a
// process has the same threads whatever its tasks, and a thread's memory is the same for each.
void startServers(Worker& state) {
  static const bool registered = std::atexit(finishAtExit) == 0;
  if (!registered) return;
  for (std::size_t place = 0; place < kMostThreads; ++place) {
    Server& server = state.servers[place];
    if (!server.ended) continue;
    if (server.thread.joinable()) server.thread.join();
    server.ended = !startThreadHoldingSignals(&server.thread, kBodies[place]);
  }
}

std::size_t servingCount(const Worker& state) {
  return static_cast<std::size_t>(std::count_if(std::begin(state.servers), std::end(state.servers),
                                                [](const Server& server) { return !server.ended; }));
}

// Queues TASK; false when no thread can start to perform it.
bool queue(const Task& task) {
  Worker& state = worker();
  std::unique_lock<std::mutex> lock(state.mutex);
  if (state.finishing) return false;
  state.pending.push_back(task);
  // A task that no server waits for has the servers that ended start again.
  if (state.pending.size() > state.idle) startServers(state);
  const std::size_t serving = servingCount(state);
  if (serving == 0) {
    state.pending.pop_back();
    return false;
  }
  // A server at work takes the next task when it is done with its own: waking one that waits costs
  // the caller more than a close, and is worth it only for tasks that those at work leave over.
  const bool leftOver = state.pending.size() > serving - state.idle;
  // Woken after the lock is let go, the server need not wait for it at once.
  lock.unlock();
  if (leftOver) state.wake.notify_one();
  return true;
}

}  // namespace

// A new thread inherits the mask of the thread that starts it.
bool startThreadHoldingSignals(std::thread* thread, void (*body)()) {
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  bool started = true;
  try {
    *thread = std::thread(body);
  } catch (const std::system_error&) {
    started = false;
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return started;
}

void BackgroundTasks::close(int descriptor) {
  if (!queue(Task{descriptor})) ::close(descriptor);
}

void BackgroundTasks::finish() {
  Worker& state = worker();
  std::vector<std::thread> ended;
  {
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.finishing = true;
    state.wake.notify_all();
    for (Server& server : state.servers) ended.push_back(std::move(server.thread));
  }
  for (std::thread& thread : ended) {
    if (thread.joinable()) thread.join();
  }
  const std::lock_guard<std::mutex> lock(state.mutex);
  state.finishing = false;
}

}  // namespace platform
