/*
 * Converts a copy of the path in place, leaving the caller's text untouched.
 */
#include "app/native_path.h"

#include "foundation/platform/platform.h"

std::string toNativeSeparators(const char* path) {
  std::string shown = path;
  platform::useNativeSeparators(&shown[0]);
  return shown;
}
