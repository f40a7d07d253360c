#ifndef KNOBFLIP_APP_PENDING_COPIES_H
#define KNOBFLIP_APP_PENDING_COPIES_H

#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <string>
#include <unordered_map>

/// The copies being written on the worker pool's threads while the thread that gave them goes on,
/// with what is to be reported of each. Reports come on the giving thread in the order the copies
/// were given, whenever they come, so that the messages stay in that order; a copy that no thread
/// can take is written at once by the giver. The copies pending are bounded, a number per thread
/// large enough that a scan can hand over every copy of a large tree without waiting: beyond that
/// the giver waits for the oldest.
class PendingCopies {
 public:
  /// What became of one copy: written, or not for the reason ERROR (0 when none is known).
  struct Outcome {
    bool written;
    int error;
  };
  /// Writes a copy; told whether it runs on a thread of the pool, which holds up nothing.
  using Write = std::function<Outcome(bool onPool)>;
  using Report = std::function<void(const Outcome&)>;

  PendingCopies();
  /// Waits for every copy and reports it.
  ~PendingCopies();
  PendingCopies(const PendingCopies&) = delete;
  PendingCopies& operator=(const PendingCopies&) = delete;

  /// Has WRITE, which touches nothing that the giver changes meanwhile, run for the copy that KEY
  /// names (see holds), and REPORT called with its outcome. With ON_POOL false, or no thread to take
  /// it, WRITE runs now, and is reported at once, after the copies given before it.
  void add(const std::string& key, Write write, Report report, bool onPool);

  /// Waits for the copies given so far and reports every one not yet reported, oldest first.
  void finish();

  /// Whether no copy waits to be reported.
  bool empty() const { return pending.empty(); }
  /// Whether a copy waiting to be reported has the key KEY, or one of the two keys is empty (the copy
  /// could not be told apart from any other).
  bool holds(const std::string& key) const;

 private:
  struct Pending {
    std::string key;
    std::future<Outcome> outcome;
    Report report;
  };

  /// Reports the oldest copy, once it is written.
  void reportOldest();

  std::deque<Pending> pending;
  // How many of the copies pending have each key but the empty one, and how many the empty one.
  std::unordered_map<std::string, std::size_t> keyCounts;
  std::size_t unknownKeys;
  const std::size_t limit;
};

#endif
