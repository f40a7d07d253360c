#include "foundation/platform/platform.h"

#include <unistd.h>

namespace platform {

bool currentDirectory(char* buffer, std::size_t size) { return getcwd(buffer, size) != nullptr; }

bool changeDirectory(const char* path) { return chdir(path) == 0; }

}  // namespace platform
