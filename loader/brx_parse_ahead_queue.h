#ifndef KNOBFLIP_LOADER_BRX_PARSE_AHEAD_QUEUE_H
#define KNOBFLIP_LOADER_BRX_PARSE_AHEAD_QUEUE_H

#include <memory>

class BRXParseAhead;

/// The files whose geometry lines wait for the worker pool's threads, and the tasks that parse
/// them, newest file first: the main thread loads depth first, so the file it reads last is the
/// one it walks now. A task or two stay while files come, and a while longer, so that a file
/// reaches a thread that is already awake: waking a thread costs the main thread more than a
/// chunk.
class BRXParseAheadQueue {
 public:
  /// Queues AHEAD, giving the pool another task while it has threads to spare; false, nothing
  /// queued, when no task serves the queue.
  static bool add(const std::shared_ptr<BRXParseAhead>& ahead);
  /// Takes AHEAD out of the queue, if it is there.
  static void remove(const BRXParseAhead* ahead);

 private:
  /// Gives the pool one more task that serves the queue, while it has threads to spare; false when
  /// none was given.
  static bool recruit();
  /// A task of the pool: parses chunks of the newest file until the queue has been empty a while.
  static void serve();
  /// Waits, as one of the few tasks that may, until the queue has had more files added than SEEN;
  /// false, the task counted out, when none comes soon enough or enough tasks wait already.
  static bool waitForFile(unsigned seen);
  /// The newest file of the queue, or null.
  static std::shared_ptr<BRXParseAhead> newest();
};

#endif
