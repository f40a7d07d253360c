#include "foundation/platform/platform.h"

#include <direct.h>

namespace platform {

bool currentDirectory(char* buffer, std::size_t size) {
  return _getcwd(buffer, static_cast<int>(size)) != nullptr;
}

bool changeDirectory(const char* path) { return _chdir(path) == 0; }

}  // namespace platform
