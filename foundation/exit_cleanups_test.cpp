#include "foundation/exit_cleanups.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "foundation/alert.h"
#include "foundation/alert_center.h"

namespace {

constexpr int32_t kWitnessKind = 77;

// Hears alerts of the witness kind for as long as the process-wide center lives.
class CenterWitness : public RefObject {
 public:
  void hear(Alert*) { std::fputs("center ", stderr); }
};

// Released by the pool's drain at exit; asks then whether the center is still there to hear it.
class PoolWitness : public RefObject {
 public:
  void dealloc() override {
    std::fputs("pool ", stderr);
    Alert* alert = new Alert(kWitnessKind, "drained", nullptr);
    AlertCenter::broadcast(alert);
    alert->release();
    RefObject::dealloc();
  }
};

// Reachable until the very end, so that a leak check at exit does not count it.
CenterWitness* gCenterWitness = nullptr;

void laterCleanup() { std::fputs("later ", stderr); }

// Cleanups registered after the foundation's run first; the pool is drained while the alert center
// still hears alerts, and the center goes last.
TEST(ExitCleanupsDeathTest, LaterCleanupsThenThePoolThenTheCenter) {
  EXPECT_EXIT(
      {
        gCenterWitness = new CenterWitness;
        AlertCenter::subscribe(kWitnessKind, gCenterWitness,
                               static_cast<AlertCallback>(&CenterWitness::hear));
        registerExitCleanup(laterCleanup);
        (new PoolWitness)->autorelease();
        std::exit(0);
      },
      testing::ExitedWithCode(0), "later pool center ");
}

}  // namespace
