// The temporary file that a copy is written to before it is moved into place, and its removal when
// the run is interrupted while it is being written.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "foundation/platform/bounded_copy.h"
#include "foundation/platform/platform.h"

namespace platform {
namespace {

// Six letters and digits take the place of the six X of this tail.
const char kUniqueTail[] = ".XXXXXX";
const std::size_t kUniqueLength = sizeof kUniqueTail - 2;

// The temporary to remove when the run ends early. The path is kept ready in storage of its own,
// since a signal handler can neither allocate nor take a lock; it counts only while PENDING is set.
char gPendingPath[PATH_MAX];
volatile sig_atomic_t gPending = 0;

const int kInterruptions[] = {SIGINT, SIGTERM, SIGHUP};

// The letters and digits that make a temporary's name unique, as mkstemp chooses them.
const char kUniqueCharacters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// Names tried before giving up, as mkstemp does; each one is taken only if no file has it yet.
const int kUniqueAttempts = 238328;

/// Creates the new file TEMPORARY, whose name ends in the six X of kUniqueTail, in their place
/// letters and digits that no file of its folder has; returns its descriptor, or -1 with errno set.
/// The file gets the permissions of a file that fopen creates, read and write for all less the
/// umask, as the system applies it: no question about the umask and no change of mode afterwards.
int createUnique(char* temporary) {
  static std::mt19937_64 random{std::random_device{}()};
  char* const tail = temporary + std::strlen(temporary) - kUniqueLength;
  for (int attempt = 0; attempt < kUniqueAttempts; ++attempt) {
    std::uint64_t bits = random();
    for (std::size_t i = 0; i < kUniqueLength; ++i, bits /= sizeof kUniqueCharacters - 1) {
      tail[i] = kUniqueCharacters[bits % (sizeof kUniqueCharacters - 1)];
    }
    const int descriptor = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor >= 0 || errno != EEXIST) return descriptor;
  }
  errno = EEXIST;
  return -1;
}

/// Holds back the interruptions while it lives, so that the pending temporary and the file on
/// disk always agree when a handler runs.
class HeldInterruptions {
 public:
  HeldInterruptions() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : kInterruptions) sigaddset(&held, signal);
    sigprocmask(SIG_BLOCK, &held, &saved_);
  }
  ~HeldInterruptions() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
  HeldInterruptions(const HeldInterruptions&) = delete;
  HeldInterruptions& operator=(const HeldInterruptions&) = delete;

 private:
  sigset_t saved_;
};

/// The folder part of PATH (with its '/') and ".NAME", where NAME is the rest: a temporary's name
/// is the second followed by kUniqueTail made unique.
void splitPath(const char* path, std::string* folder, std::string* hiddenName) {
  // A hidden name in the same folder, so that replaceFile moves it within one file system.
  const char* slash = std::strrchr(path, '/');
  const char* name = slash != nullptr ? slash + 1 : path;
  folder->assign(path, name);
  hiddenName->assign(".");
  hiddenName->append(name);
}

bool isUniqueTail(const char* text) {
  if (text[0] != '.' || std::strlen(text + 1) != kUniqueLength) return false;
  for (const char* c = text + 1; *c != '\0'; ++c) {
    const bool letterOrDigit = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
    if (!letterOrDigit) return false;
  }
  return true;
}

void removeAndEnd(int signal) {
  removePendingTemporary();
  // The handler was reset to the default on entry; raised again, the signal ends the process with
  // its usual status once this handler returns.
  raise(signal);
}

}  // namespace

std::FILE* createTemporaryBeside(const char* path, char* temporary, std::size_t size) {
  if (path == nullptr) return nullptr;
  std::string folder;
  std::string hiddenName;
  splitPath(path, &folder, &hiddenName);
  if (!copyBounded(folder + hiddenName + kUniqueTail, temporary, size) ||
      std::strlen(temporary) >= sizeof gPendingPath) {
    return nullptr;
  }
  int descriptor;
  {
    const HeldInterruptions held;
    descriptor = createUnique(temporary);
    if (descriptor < 0) return nullptr;
    std::strcpy(gPendingPath, temporary);
    gPending = 1;
  }
  std::FILE* file = fdopen(descriptor, "w");
  if (file == nullptr) {
    const int error = errno;
    close(descriptor);
    removePendingTemporary();
    errno = error;
  }
  return file;
}

void forgetTemporary() { gPending = 0; }

void removePendingTemporary() {
  if (gPending != 0) {
    unlink(gPendingPath);
    gPending = 0;
  }
}

std::vector<std::string> temporariesBeside(const char* path) {
  std::vector<std::string> found;
  if (path == nullptr) return found;
  std::string folder;
  std::string hiddenName;
  splitPath(path, &folder, &hiddenName);
  DIR* directory = opendir(folder.empty() ? "." : folder.c_str());
  if (directory == nullptr) return found;
  while (const dirent* entry = readdir(directory)) {
    if (std::strncmp(entry->d_name, hiddenName.c_str(), hiddenName.size()) == 0 &&
        isUniqueTail(entry->d_name + hiddenName.size())) {
      found.push_back(folder + entry->d_name);
    }
  }
  closedir(directory);
  return found;
}

void handleInterruptions() {
  struct sigaction action {};
  action.sa_handler = removeAndEnd;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signal : kInterruptions) sigaddset(&action.sa_mask, signal);
  for (int signal : kInterruptions) {
    struct sigaction previous {};
    // A signal that the run was started to ignore (as under nohup) stays ignored.
    if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN) {
      sigaction(signal, &action, nullptr);
    }
  }
  // Beyond the file-size limit a write fails with EFBIG, which the writer reports.
  signal(SIGXFSZ, SIG_IGN);
}

}  // namespace platform
