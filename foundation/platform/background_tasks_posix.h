#ifndef KNOBFLIP_FOUNDATION_PLATFORM_BACKGROUND_TASKS_POSIX_H
#define KNOBFLIP_FOUNDATION_PLATFORM_BACKGROUND_TASKS_POSIX_H

#include <thread>

namespace platform {

/// Starts BODY on a new thread, stored in THREAD, that holds back every signal so that they reach
/// the thread that handles them. Returns false when no thread can start.
bool startThreadHoldingSignals(std::thread* thread, void (*body)());

/// Does on a few threads of its own, taken in the order given, the system's work that need not hold
/// up the caller: the last close of a file that is no longer linked, whose blocks the system frees
/// then (some file systems wait for the device to discard them). The threads start together for a task that none waits for;
/// each holds back every signal, which the thread that handles them must get, and ends when it has
/// had nothing to do for a while; the process waits for them at exit.
class BackgroundTasks {
 public:
  /// Has DESCRIPTOR closed soon; closes it at once when no thread can start.
  static void close(int descriptor);
  /// Returns once every task given so far is done and the thread has ended.
  static void finish();
};

}  // namespace platform

#endif
