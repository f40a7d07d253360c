#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "foundation/platform/scoped_exclusive_hold_testing.h"

struct ScopedExclusiveHold::Handle {
  HANDLE file;
};

// Opened for reading and shared with nobody: another open fails with a sharing violation.
ScopedExclusiveHold::ScopedExclusiveHold(const std::string& path)
    : handle_(new Handle{CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)}) {}

ScopedExclusiveHold::~ScopedExclusiveHold() {
  if (isHeld()) CloseHandle(handle_->file);
}

bool ScopedExclusiveHold::isHeld() const { return handle_ && handle_->file != INVALID_HANDLE_VALUE; }
