#ifndef KNOBFLIP_FOUNDATION_PLATFORM_SCOPED_EXCLUSIVE_HOLD_TESTING_H
#define KNOBFLIP_FOUNDATION_PLATFORM_SCOPED_EXCLUSIVE_HOLD_TESTING_H

#include <memory>
#include <string>

/// Holds the existing file PATH open, while it lives, so that every other open of it fails: the
/// file is there but cannot be read. Only a system whose opens can refuse sharing (Windows) does
/// that; elsewhere nothing is held.
class ScopedExclusiveHold {
 public:
  explicit ScopedExclusiveHold(const std::string& path);
  ~ScopedExclusiveHold();
  ScopedExclusiveHold(const ScopedExclusiveHold&) = delete;
  ScopedExclusiveHold& operator=(const ScopedExclusiveHold&) = delete;

  /// Whether the file is held.
  bool isHeld() const;

 private:
  struct Handle;
  std::unique_ptr<Handle> handle_;
};

#endif
