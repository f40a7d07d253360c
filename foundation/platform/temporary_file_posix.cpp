// The temporary files that copies are written to before they are moved into place, on any thread,
// their removal when the run is interrupted or runs out of memory while they are being written, and
// the lock that tells another run's delete mode that they are being written.

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "foundation/platform/bounded_copy.h"
#include "foundation/platform/platform.h"

namespace platform {
namespace {

// Six letters and digits take the place of the six X of this tail.
const char kUniqueTail[] = ".XXXXXX";
const std::size_t kUniqueLength = sizeof kUniqueTail - 2;

// The temporaries to remove when the run ends early, one slot for each that a thread is writing.
// A signal handler can neither allocate nor take a lock, so the paths are kept ready in storage of
// their own and the slots change hands through atomics alone. A slot is kClaimed only while its
// thread names and creates the file: the removal waits for those to finish, and once it has begun no
// slot is claimed any more, so that no file is created that nothing would remove.
enum SlotState : int { kFree, kClaimed, kPending };

struct Slot {
  std::atomic<int> state{kFree};
  char path[PATH_MAX];
  // The descriptor that holds the lock on the file, or -1.
  int hold = -1;
};

// More than the threads that write copies at once; a thread that finds none free waits for one.
constexpr int kSlotCount = 64;
Slot gSlots[kSlotCount];
// The threads that have a slot kClaimed, and whether the temporaries are being removed for good.
std::atomic<int> gCreating{0};
std::atomic<bool> gEnding{false};
// The slot of the temporary that the calling thread made last, or -1.
thread_local int tLastSlot = -1;

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the slots are read by signal handlers");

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
std::FILE* createUnique(char* temporary, std::mt19937_64& random, int* hold) {
  static std::mutex randomGuard;
  char* const tail = temporary + std::strlen(temporary) - kUniqueLength;
  for (int attempt = 0; attempt < kUniqueAttempts; ++attempt) {
    std::uint64_t bits;
    {
      const std::lock_guard<std::mutex> lock(randomGuard);
      bits = random();
    }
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

/// The source of the letters and digits of the names. Made before a thread claims a slot, as making
/// it allocates: running out of memory while a slot is claimed would keep the removal waiting.
std::mt19937_64& randomSource() {
  static std::mt19937_64 source{std::random_device{}()};
  return source;
}

/// Whether an interruption can be handled on the calling thread. Asked once for each thread: the
/// threads that hold the interruptions back hold them for life.
bool interruptionsReachThisThread() {
  thread_local const bool reach = [] {
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    for (int signal : kInterruptions) {
      if (sigismember(&mask, signal) == 0) return true;
    }
    return false;
  }();
  return reach;
}

/// Holds back the interruptions while it lives, where they can reach the calling thread: a handler
/// that ran while this thread creates a temporary would wait for it for ever.
class HeldInterruptions {
 public:
  HeldInterruptions() : holding_(interruptionsReachThisThread()) {
    if (!holding_) return;
    sigset_t held;
    sigemptyset(&held);
    for (int signal : kInterruptions) sigaddset(&held, signal);
    pthread_sigmask(SIG_BLOCK, &held, &saved_);
  }
  ~HeldInterruptions() {
    if (holding_) pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
  }
  HeldInterruptions(const HeldInterruptions&) = delete;
  HeldInterruptions& operator=(const HeldInterruptions&) = delete;

 private:
  const bool holding_;
  sigset_t saved_;
};

/// A slot claimed for the calling thread, while no removal for good has begun; -1 once one has. Every
/// slot a thread claims was freed by its owner, so a thread that finds none free gets one soon.
int claimSlot() {
  for (;;) {
    gCreating.fetch_add(1);
    if (gEnding.load()) {
      gCreating.fetch_sub(1);
      return -1;
    }
    for (int i = 0; i < kSlotCount; ++i) {
      int expected = kFree;
      if (gSlots[i].state.compare_exchange_strong(expected, kClaimed, std::memory_order_acquire)) return i;
    }
    gCreating.fetch_sub(1);
    std::this_thread::yield();
  }
}

/// Ends the claim of SLOT: its file is now there to remove when PENDING, or was never made.
void settleSlot(int slot, bool pending) {
  gSlots[slot].state.store(pending ? kPending : kFree, std::memory_order_release);
  gCreating.fetch_sub(1);
}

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
  std::mt19937_64& random = randomSource();
  const HeldInterruptions held;
  const int slot = claimSlot();
  if (slot < 0) {
    errno = EINTR;
    return nullptr;
  }
  int hold = -1;
  std::FILE* file = createUnique(temporary, random, &hold);
  if (file != nullptr) {
    std::strcpy(gSlots[slot].path, temporary);
    gSlots[slot].hold = hold;
  }
  settleSlot(slot, file != nullptr);
  if (file != nullptr) tLastSlot = slot;
  return file;
}

void forgetTemporary() {
  if (tLastSlot < 0) return;
  if (gSlots[tLastSlot].hold >= 0) close(gSlots[tLastSlot].hold);
  gSlots[tLastSlot].hold = -1;
  gSlots[tLastSlot].state.store(kFree, std::memory_order_release);
  tLastSlot = -1;
}

void removePendingTemporary() {
  if (tLastSlot < 0) return;
  unlink(gSlots[tLastSlot].path);
  forgetTemporary();
}

void removeEveryTemporary() {
  gEnding.store(true);
  // A thread that is creating a temporary is never one that this runs on (see HeldInterruptions),
  // and it does not take long.
  while (gCreating.load() != 0) {
  }
  for (Slot& slot : gSlots) {
    if (slot.state.load(std::memory_order_acquire) == kPending) unlink(slot.path);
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
