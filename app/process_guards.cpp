#include "app/process_guards.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "foundation/platform/platform.h"

namespace {

[[noreturn]] void stopOutOfMemory() {
  platform::removeEveryTemporary();
  // Nothing more is allocated: the message goes out through the stream's own buffer.
  std::fputs("Out of memory.\n", stdout);
  std::fflush(stdout);
  std::_Exit(1);
}

}  // namespace

void guardProcess() {
  platform::handleInterruptions();
  std::set_new_handler(stopOutOfMemory);
}
