#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/platform/bounded_copy.h"
#include "foundation/platform/platform.h"

namespace platform {
namespace {

/// "$HOME/ldraw", or the empty string when HOME is unset or empty.
std::string homeLibraryDirectory() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return std::string();
  return std::string(home) + "/ldraw";
}

/// The permissions that a file created by fopen gets: read and write for all, less the umask.
mode_t newFileMode() {
  // The umask can only be read by setting it; set it straight back.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool currentDirectory(char* buffer, std::size_t size) {
  return buffer != nullptr && size != 0 && getcwd(buffer, size) != nullptr;
}

bool changeDirectory(const char* path) { return path != nullptr && chdir(path) == 0; }

const char* const* defaultLibraryDirectories() {
  static const std::string home = homeLibraryDirectory();
  static const char* const directories[] = {home.c_str(), "/usr/share/ldraw", nullptr};
  return home.empty() ? directories + 1 : directories;
}

bool makeAbsolute(const char* path, char* buffer, std::size_t size) {
  if (path == nullptr) return false;
  if (path[0] == '/') return copyBounded(path, std::strlen(path), buffer, size);
  char directory[PATH_MAX];
  if (getcwd(directory, sizeof directory) == nullptr) return false;
  std::string absolute = directory;
  if (path[0] != '\0') {
    if (absolute.back() != '/') absolute += '/';
    absolute += path;
  }
  return copyBounded(absolute, buffer, size);
}

void useNativeSeparators(char*) {}

bool identifyFile(const char* path, FileIdentity* identity) {
  struct stat status;
  if (path == nullptr || stat(path, &status) != 0) return false;
  identity->volume = static_cast<unsigned long long>(status.st_dev);
  identity->index = static_cast<unsigned long long>(status.st_ino);
  return true;
}

std::FILE* createTemporaryBeside(const char* path, char* temporary, std::size_t size) {
  if (path == nullptr) return nullptr;
  // A hidden name in the same folder, so that replaceFile moves it within one file system.
  const char* slash = std::strrchr(path, '/');
  const char* name = slash != nullptr ? slash + 1 : path;
  const std::string pattern = std::string(path, name) + "." + name + ".XXXXXX";
  if (!copyBounded(pattern, temporary, size)) return nullptr;
  const int descriptor = mkstemp(temporary);
  if (descriptor < 0) return nullptr;
  // mkstemp leaves the file to its owner alone; a written copy gets the mode of any new file.
  std::FILE* file = fchmod(descriptor, newFileMode()) == 0 ? fdopen(descriptor, "w") : nullptr;
  if (file == nullptr) {
    close(descriptor);
    unlink(temporary);
  }
  return file;
}

bool replaceFile(const char* from, const char* to) {
  return from != nullptr && to != nullptr && std::rename(from, to) == 0;
}

}  // namespace platform
