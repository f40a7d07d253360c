#include "foundation/platform/background_closer_posix.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform {
namespace {

// How long the thread waits for more before it ends: long enough to serve the copies of a run
// from one thread, short enough that an idle process soon has none.
constexpr std::chrono::milliseconds kIdleWait(200);

struct Closer {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<int> pending;
  std::thread thread;
  bool running = false;
  bool finishing = false;
};

// Never destroyed: the exit handler that waits for the thread needs it after static destruction began.
Closer& closer() {
  static Closer* const instance = new Closer();
  return *instance;
}

void closePending() {
  Closer& state = closer();
  std::unique_lock<std::mutex> lock(state.mutex);
  for (;;) {
    if (state.pending.empty()) {
      const bool woken = state.wake.wait_for(lock, kIdleWait,
                                             [&state] { return !state.pending.empty() || state.finishing; });
      if (!woken || state.pending.empty()) break;
    }
    const int descriptor = state.pending.front();
    state.pending.pop_front();
    lock.unlock();
    ::close(descriptor);
    lock.lock();
  }
  state.running = false;
}

void finishAtExit() { BackgroundCloser::finish(); }

// Starts the thread with every signal held back, as it inherits the mask of the thread that starts it.
bool startThread(Closer& state) {
  static const bool registered = std::atexit(finishAtExit) == 0;
  if (!registered) return false;
  if (state.thread.joinable()) state.thread.join();
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  bool started = true;
  try {
    state.thread = std::thread(closePending);
  } catch (const std::system_error&) {
    started = false;
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  state.running = started;
  return started;
}

}  // namespace

void BackgroundCloser::close(int descriptor) {
  Closer& state = closer();
  {
    const std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.finishing && (state.running || startThread(state))) {
      state.pending.push_back(descriptor);
      state.wake.notify_one();
      return;
    }
  }
  ::close(descriptor);
}

void BackgroundCloser::finish() {
  Closer& state = closer();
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
