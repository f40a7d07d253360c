#ifndef KNOBFLIP_FOUNDATION_PLATFORM_BACKGROUND_CLOSER_POSIX_H
#define KNOBFLIP_FOUNDATION_PLATFORM_BACKGROUND_CLOSER_POSIX_H

namespace platform {

/// Closes descriptors on a thread of its own, so that what the last close of a file costs is not
/// the caller's time: for a file that is no longer linked, the system frees its blocks then, which
/// some file systems do while they wait for the device. The thread holds back every signal, which
/// the thread that handles them must get, and ends when it has had nothing to do for a while; the
/// process waits for it at exit.
class BackgroundCloser {
 public:
  /// Has DESCRIPTOR closed soon, in the order given; closes it at once when no thread can start.
  static void close(int descriptor);
  /// Returns once every descriptor given so far is closed and the thread has ended.
  static void finish();
};

}  // namespace platform

#endif
