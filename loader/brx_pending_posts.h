#ifndef KNOBFLIP_LOADER_BRX_PENDING_POSTS_H
#define KNOBFLIP_LOADER_BRX_PENDING_POSTS_H

#include <cstdint>
#include <memory>
#include <vector>

class Alert;
class BRXModel;
class BRXParseAhead;

/// What the passes of a tree's load post, in pass order, from the first geometry line they went
/// through while the pool's threads still had it: the main thread goes on without waiting for the
/// threads, and the errors of those lines, with the reports that followed them, are posted once
/// the lines are parsed. Lives while the tree loads; the main thread alone uses it.
class BRXPendingPosts {
 public:
  /// The most reports held at once; with more, the lines before them are waited for.
  static constexpr uint32_t kMostAlerts = 256;

  BRXPendingPosts() = default;
  BRXPendingPosts(const BRXPendingPosts&) = delete;
  BRXPendingPosts& operator=(const BRXPendingPosts&) = delete;
  ~BRXPendingPosts();

  /// Notes that the pass of MODEL went through its geometry line at INDEX, which a thread still has.
  void addLine(BRXModel* model, uint32_t index);
  /// Ends the run of lines that the next addLine would extend: the pass skipped lines.
  void breakRun() { extendable = false; }
  /// Holds ALERT, posted by MODEL, behind the lines noted before it; false, nothing held, when no
  /// line waits, and ALERT can go at once.
  bool hold(BRXModel* model, Alert* alert);
  /// Notes AHEAD, handed to the threads while the tree loads, to be taken back when it is loaded.
  void noteOffered(const std::shared_ptr<BRXParseAhead>& ahead);
  /// Posts everything noted and held, in order: waits for the threads at the lines, and parses
  /// those that no thread took.
  void post();
  /// Posts as post does, then takes every line back from the threads: none touches a line of the
  /// tree afterwards.
  void finish();

 private:
  // Either the lines FIRST to LAST of MODEL's, of which the pass went through every one, or, with
  // ALERT, a report that MODEL posted. Both retained.
  struct Entry {
    BRXModel* model;
    Alert* alert;
    uint32_t first;
    uint32_t last;
  };

  std::vector<Entry> entries;
  std::vector<std::shared_ptr<BRXParseAhead>> offered;
  uint32_t alerts = 0;
  bool extendable = false;
};

#endif
