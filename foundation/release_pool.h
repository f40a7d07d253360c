#ifndef KNOBFLIP_FOUNDATION_RELEASE_POOL_H
#define KNOBFLIP_FOUNDATION_RELEASE_POOL_H

#include <cstdint>

class RefObject;

/// Deferred releases: records how many releases are pending per object and performs them all
/// when drained. One process-wide pool exists from the first deferred release until process exit.
class ReleasePool {
 public:
  static constexpr int kHeadCount = 256;

  ReleasePool() = default;
  ReleasePool(const ReleasePool&) = delete;
  ReleasePool& operator=(const ReleasePool&) = delete;
  /// Frees the chain entries without performing their releases; drain first.
  ~ReleasePool();

  /// Records one release of OBJECT in the process-wide pool, creating that pool on first use.
  static void deferRelease(RefObject* object);
  /// The process-wide pool, or null while nothing has been deferred.
  static ReleasePool* getInstance();
  /// Exit cleanup: drains and frees the process-wide pool when there is one and clears the pointer.
  static void drainAndFreeInstance();

  /// Records one pending release of OBJECT (matched by identity).
  void add(RefObject* object);
  /// Performs every pending release and empties the pool; objects reaching 0 are deallocated.
  void drain();

  /// Whether anything was recorded since the last drain.
  bool hasEntries() const { return entriesFlag != 0; }
  /// The releases pending for OBJECT; 0 when it has no entry.
  int32_t pendingCountOf(const RefObject* object) const;
  /// The number of distinct objects with pending releases.
  int32_t getEntryCount() const;

 private:
  struct Entry {
    RefObject* object = nullptr;
    int32_t pendingCount = 0;
    Entry* next = nullptr;
  };

  static void performReleases(Entry* head);

  Entry heads[kHeadCount];
  int32_t entriesFlag = 0;
};

#endif
