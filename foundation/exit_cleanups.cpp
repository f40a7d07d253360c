#include "foundation/exit_cleanups.h"

#include <cstdlib>

#include "foundation/alert_center.h"
#include "foundation/release_pool.h"

namespace {

// Zero-initialised before any dynamic initialisation, so the first caller, whichever translation
// unit it sits in, sees false.
bool installed = false;

void releaseAlertCenter() { AlertCenter::releaseInstance(); }

void drainReleasePool() { ReleasePool::drainAndFreeInstance(); }

// Sets the owners up before main; the library is linked with this unit whenever either owner is.
struct StaticInstaller {
  StaticInstaller() { installFoundationExitCleanups(); }
} staticInstaller;

}  // namespace

void installFoundationExitCleanups() {
  if (installed) {
    return;
  }
  installed = true;
  // Exit handlers run in reverse: the pool is drained first, the center released last.
  std::atexit(releaseAlertCenter);
  std::atexit(drainReleasePool);
}

bool registerExitCleanup(void (*cleanup)()) {
  installFoundationExitCleanups();
  return std::atexit(cleanup) == 0;
}
