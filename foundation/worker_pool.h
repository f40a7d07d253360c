#ifndef KNOBFLIP_FOUNDATION_WORKER_POOL_H
#define KNOBFLIP_FOUNDATION_WORKER_POOL_H

#include <functional>

/// The process's threads for work that can go on beside the main thread: each task given is run
/// once, on whichever thread is free, in the order given as threads free up. The threads start
/// together when the first task comes, hold back every signal (the main thread handles them) and
/// end at exit. A task must not wait for a task given after it; anything it shares with the
/// thread that gave it is for the two of them to synchronise.
class WorkerPool {
 public:
  /// How many threads the pool runs, or will run once started: one fewer than the processors,
  /// at most kMaxThreads and at most the limit set; 0 when tasks must be done by their givers.
  static unsigned threadCount();
  /// Queues TASK for the threads; false, TASK not run, when the pool has no thread to run it.
  static bool submit(std::function<void()> task);
  /// Lets the pool start at most LIMIT threads from the next start on; 0 makes every submit fail.
  /// Meant for runs that must compare the work done on the main thread alone with the pool's.
  static void setThreadLimit(unsigned limit);
  /// Waits for the tasks being run, drops those still queued and ends the threads; the next
  /// submit starts them again. Registered as an exit cleanup on the first start.
  static void finish();

  static constexpr unsigned kMaxThreads = 8;
};

#endif
