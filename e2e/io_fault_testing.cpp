#include "e2e/io_fault_testing.h"

#include <cstdlib>

bool FaultInjectionTest::CanInjectFaults() {
#ifdef KNOBFLIP_FAULT_SHIM
  return true;
#else
  return false;
#endif
}

void FaultInjectionTest::InjectFaults(const std::string& kind, long at, long times, const std::string& error,
                                      const std::string& path, const std::string& log) {
#ifdef KNOBFLIP_FAULT_SHIM
  SetEnv("LD_PRELOAD", KNOBFLIP_FAULT_SHIM);
#endif
  // A sanitizer runtime that is a shared library wants to come first; the preloaded one sits below
  // it and passes every call on.
  const char* asan = std::getenv("ASAN_OPTIONS");
  SetEnv("ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0");
  SetEnv("KNOBFLIP_FAULT_OP", kind);
  SetEnv("KNOBFLIP_FAULT_AT", std::to_string(at));
  SetEnv("KNOBFLIP_FAULT_TIMES", std::to_string(times));
  SetEnv("KNOBFLIP_FAULT_ERRNO", error);
  SetEnv("KNOBFLIP_FAULT_PATH", path);
  SetEnv("KNOBFLIP_FAULT_LOG", log);
}

bool FaultInjectionTest::MakeUnopenable(const std::string& path) {
  if (CanInjectFaults()) {
    // By its name, so that the opens through any path to it fail.
    InjectFaults("open_read", 1, 0, "EACCES", path.substr(path.find_last_of("/\\")));
    return true;
  }
  holds_.push_back(std::make_unique<ScopedExclusiveHold>(path));
  return holds_.back()->isHeld();
}

void FaultInjectionTest::TearDown() {
  // The folders go at the end of the test; a held file would keep its folder there.
  holds_.clear();
  EndToEndTest::TearDown();
}
