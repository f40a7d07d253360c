// The temporary file that a copy is written to before it is moved into place, its removal when the
// run is interrupted or runs out of memory while it is being written, and the lock that tells
// another run's delete mode that it is being written.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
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

// The temporary to remove when the run ends early. A signal handler can neither allocate nor take a
// lock, so its path is kept ready in storage of its own. It is named and created, and noted here,
// with the interruptions held back: a handler finds it noted whole or not at all.
char gPendingPath[PATH_MAX];
// Whether gPendingPath names a file to remove, and whether the temporaries are being removed for good.
volatile std::sig_atomic_t gPending = 0;
volatile std::sig_atomic_t gEnding = 0;
// The descriptor that holds the lock on the pending temporary, or -1.
int gHold = -1;

const int kInterruptions[] = {SIGINT, SIGTERM, SIGHUP};

// The letters and digits that make a temporary's name unique, as mkstemp chooses them.
const char kUniqueCharacters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// Names tried before giving up, as mkstemp does; each one is taken only if no file has it yet.
const int kUniqueAttempts = 238328;

// What holdAsInUse answers for a file that a delete run is removing.
const int kTakenAway = -2;

/// Locks the new temporary FILE as in use through a descriptor of its own, so that the lock outlives
/// FILE and goes only with that descriptor or the process. Returns the descriptor; -1 where the
/// system gives no such lock (the file is written all the same, unguarded, as before); kTakenAway
/// where a delete run got to the file first: it holds the lock to remove the file, or removed it.
int holdAsInUse(std::FILE* file) {
  const int hold = fcntl(fileno(file), F_DUPFD_CLOEXEC, 0);
  if (hold < 0) return -1;
  if (flock(hold, LOCK_EX | LOCK_NB) != 0) {
    const bool taken = errno == EWOULDBLOCK;
    close(hold);
    return taken ? kTakenAway : -1;
  }
  struct stat status;
  if (fstat(hold, &status) == 0 && status.st_nlink == 0) {
    close(hold);
    return kTakenAway;
  }
  return hold;
}

/// Creates and opens for writing the new file TEMPORARY, whose name ends in the six X of kUniqueTail,
/// in their place letters and digits that no file of its folder has; null with errno set on failure.
/// The file gets the permissions of a file that fopen creates, read and write for all less the
/// umask, as the system applies it: no question about the umask and no change of mode afterwards.
/// HOLD gets the descriptor that holds it as in use (see holdAsInUse).
std::FILE* createUnique(char* temporary, int* hold) {
  static std::mt19937_64 random{std::random_device{}()};
  char* const tail = temporary + std::strlen(temporary) - kUniqueLength;
  for (int attempt = 0; attempt < kUniqueAttempts; ++attempt) {
    std::uint64_t bits = random();
    for (std::size_t i = 0; i < kUniqueLength; ++i, bits /= sizeof kUniqueCharacters - 1) {
      tail[i] = kUniqueCharacters[bits % (sizeof kUniqueCharacters - 1)];
    }
    // Created only if new ("x"), and not inherited by programs that the process starts ("e").
    std::FILE* file = std::fopen(temporary, "wxe");
    if (file == nullptr && errno != EEXIST) return nullptr;
    if (file == nullptr) continue;
    *hold = holdAsInUse(file);
    if (*hold != kTakenAway) return file;
    // The delete run removes it: the name is left to it.
    std::fclose(file);
  }
  errno = EEXIST;
  return nullptr;
}

/// Holds back the interruptions while it lives, so that a handler never finds the pending temporary
/// half noted.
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
    const bool letterOrDigit =
        (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
    if (!letterOrDigit) return false;
  }
  return true;
}

void removeAndEnd(int signal) {
  removeEveryTemporary();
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
      std::strlen(temporary) >= PATH_MAX) {
    return nullptr;
  }
  const HeldInterruptions held;
  if (gEnding != 0 || gPending != 0) {
    errno = gEnding != 0 ? EINTR : EBUSY;
    return nullptr;
  }
  int hold = -1;
  std::FILE* file = createUnique(temporary, &hold);
  if (file != nullptr) {
    std::strcpy(gPendingPath, temporary);
    gHold = hold;
    gPending = 1;
  }
  return file;
}

void forgetTemporary() {
  gPending = 0;
  if (gHold >= 0) close(gHold);
  gHold = -1;
}

void removePendingTemporary() {
  if (gPending != 0) unlink(gPendingPath);
  forgetTemporary();
}

void removeEveryTemporary() {
  gEnding = 1;
  if (gPending != 0) unlink(gPendingPath);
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

bool removeLeftoverTemporary(const char* path) {
  if (path == nullptr) return false;
  const int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
  // What cannot be opened (a link, a file without read permission) cannot be asked: removed as it is.
  if (descriptor < 0) return errno != ENOENT && unlink(path) == 0;
  if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    const bool inUse = errno == EWOULDBLOCK;
    close(descriptor);
    if (inUse) errno = kTemporaryInUse;
    return !inUse && unlink(path) == 0;
  }
  // Removed only while locked and still under its name: a run that locks it afterwards finds it
  // gone and writes another.
  struct stat locked;
  struct stat named;
  bool removed = false;
  if (fstat(descriptor, &locked) == 0 && lstat(path, &named) == 0 && locked.st_dev == named.st_dev &&
      locked.st_ino == named.st_ino) {
    removed = unlink(path) == 0;
  } else {
    errno = ENOENT;
  }
  const int error = errno;
  close(descriptor);
  errno = error;
  return removed;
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
