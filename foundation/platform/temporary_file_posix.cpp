// The temporary file that a copy is written to before it is moved into place, and its removal when
// the run is interrupted while it is being written.

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/platform/bounded_copy.h"
#include "foundation/platform/platform.h"

namespace platform {
namespace {

// What mkstemp puts in place of the six X of its pattern: letters and digits.
const char kUniqueTail[] = ".XXXXXX";
const std::size_t kUniqueLength = sizeof kUniqueTail - 2;

// The temporary to remove when the run ends early. The path is kept ready in storage of its own,
// since a signal handler can neither allocate nor take a lock; it counts only while PENDING is set.
char gPendingPath[PATH_MAX];
volatile sig_atomic_t gPending = 0;

const int kInterruptions[] = {SIGINT, SIGTERM, SIGHUP};

/// The permissions that a file created by fopen gets: read and write for all, less the umask.
mode_t newFileMode() {
  // The umask can only be read by setting it; set it straight back.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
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
  const mode_t mode = newFileMode();
  int descriptor;
  {
    const HeldInterruptions held;
    descriptor = mkstemp(temporary);
    if (descriptor < 0) return nullptr;
    std::strcpy(gPendingPath, temporary);
    gPending = 1;
  }
  // mkstemp leaves the file to its owner alone; a written copy gets the mode of any new file.
  std::FILE* file = fchmod(descriptor, mode) == 0 ? fdopen(descriptor, "w") : nullptr;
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
