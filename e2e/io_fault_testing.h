#ifndef KNOBFLIP_E2E_IO_FAULT_TESTING_H
#define KNOBFLIP_E2E_IO_FAULT_TESTING_H

#include <memory>
#include <string>
#include <vector>

#include "e2e/end_to_end_testing.h"
#include "foundation/platform/scoped_exclusive_hold_testing.h"

/// An end-to-end test whose runs of the binary can go through the fault-injection library
/// (io_fault_shim.cpp), which POSIX builds make beside the tests.
class FaultInjectionTest : public EndToEndTest {
 protected:
  void TearDown() override;

  /// Whether this build has the library; without it InjectFaults changes nothing.
  static bool CanInjectFaults();

  /// Makes the later runs fail the calls of KIND from call number AT on, TIMES of them (0: every
  /// later one), with ERROR (a name such as "ENOSPC"). With PATH, only calls on a path ending in it
  /// count; with LOG, the library reports there what it failed and how many calls it saw.
  void InjectFaults(const std::string& kind, long at, long times, const std::string& error,
                    const std::string& path = "", const std::string& log = "");

  /// Makes the existing file PATH (absolute) one that the later runs find but cannot open, for
  /// the reason "Permission denied": the library refuses the opens of every file of its name, or,
  /// where opens can refuse sharing, the test holds it so until it ends. False when this build can
  /// do neither.
  bool MakeUnopenable(const std::string& path);

 private:
  std::vector<std::unique_ptr<ScopedExclusiveHold>> holds_;
};

#endif
