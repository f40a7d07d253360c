/*
 * Finds the LDraw library folder and keeps the answer for the process. search takes its candidates
 * in order of precedence and passes each through accepts, going on while the result is empty; the
 * winner is made absolute and trimmed. settled stores that result once, and the BRXModel functions
 * only forward. The probe works by changing the working directory, which the whole process shares.
 */
#include "loader/brx_library_directory.h"

#include "foundation/exit_cleanups.h"
#include "foundation/platform/platform.h"
#include "foundation/string_utils.h"
#include "loader/brx_model.h"

namespace {

// Settled on the first call of settled() and kept for the process; freed at exit.
char* gLibraryDirectory = nullptr;

void freeLibraryDirectory() {
  delete[] gLibraryDirectory;
  gLibraryDirectory = nullptr;
}

[[maybe_unused]] const bool gLibraryDirectoryCleanupRegistered = registerExitCleanup(freeLibraryDirectory);

std::string acceptedOrEmpty(const char* directory) {
  if (!library_directory::accepts(directory)) {
    return std::string();
  }
  return directory;
}

std::string absolute(const std::string& directory) {
  char buffer[kTextBufferSize];
  // Empty means that no library was found and must stay empty rather than become a path.
  if (directory.empty() || !platform::makeAbsolute(directory.c_str(), buffer, sizeof buffer)) {
    return directory;
  }
  return buffer;
}

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// Every path of the library is the folder, a '/' and more: a separator at its end would double in
// all of them. A root ("/", "C:\") keeps its own.
std::string withoutTrailingSeparators(std::string directory) {
  // "lib//" loses both separators; the size test keeps "/" and the colon test keeps "C:\".
  while (directory.size() > 1 && isSeparator(directory.back()) && directory[directory.size() - 2] != ':') {
    directory.pop_back();
  }
  return directory;
}

}  // namespace

namespace library_directory {

bool accepts(const char* directory) {
  char saved[kTextBufferSize];
  // Without the saved directory there would be no way back, so this gives up before changing
  // anything.
  if (directory == nullptr || !platform::currentDirectory(saved, sizeof saved)) {
    return false;
  }
  // Entering each folder proves that it is one: a plain file named parts fails. The ".." returns
  // to DIRECTORY before p is tried.
  bool accepted = platform::changeDirectory(directory) && platform::changeDirectoryAnyCase("parts") &&
                  platform::changeDirectory("..") && platform::changeDirectoryAnyCase("p");
  platform::changeDirectory(saved);
  return accepted;
}

std::string search() {
  std::string named;
  std::string directory =
      platform::environmentVariable("LDRAWDIR", &named) ? acceptedOrEmpty(named.c_str()) : std::string();
  if (directory.empty()) {
    char buffer[kTextBufferSize] = "";
    if (platform::readIniLibraryDirectory(buffer, sizeof buffer) != 0) {
      buffer[sizeof buffer - 1] = '\0';
      directory = acceptedOrEmpty(buffer);
    }
  }
  for (const char* const* fallback = platform::defaultLibraryDirectories();
       directory.empty() && *fallback != nullptr; ++fallback) {
    directory = acceptedOrEmpty(*fallback);
  }
  return withoutTrailingSeparators(absolute(directory));
}

const char* settled() {
  // Null means not searched yet. An empty answer is stored as a string too, so it is not searched
  // for again.
  if (gLibraryDirectory == nullptr) {
    gLibraryDirectory = duplicateString(search().c_str());
  }
  return gLibraryDirectory;
}

}  // namespace library_directory

const char* BRXModel::libraryDirectory() { return library_directory::settled(); }

bool BRXModel::isLibraryDirectory(const char* directory) { return library_directory::accepts(directory); }
