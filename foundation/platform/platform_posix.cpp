#include <dirent.h>
#include <fcntl.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "foundation/platform/background_tasks_posix.h"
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

/// A descriptor that keeps the file PATH leads to from being freed while it is open, or -1 when
/// there is none or the system has no such hold.
int holdFile(const char* path) {
#ifdef O_PATH
  return open(path, O_PATH | O_CLOEXEC);
#else
  static_cast<void>(path);
  return -1;
#endif
}

FileIdentity identityOf(const struct stat& status) {
  return {static_cast<unsigned long long>(status.st_dev), static_cast<unsigned long long>(status.st_ino)};
}

FileFacts factsOf(const struct stat& status) {
  return {static_cast<unsigned long long>(status.st_size), identityOf(status)};
}

}  // namespace

std::vector<std::string> commandLineArguments(int argc, const char* const* argv) {
  return std::vector<std::string>(argv, argv + argc);
}

bool environmentVariable(const char* name, std::string* value) {
  const char* text = std::getenv(name);
  if (text == nullptr) return false;
  *value = text;
  return true;
}

// A terminal shows the bytes written to it as its locale says: nothing to set.
void showUtf8OnConsole() {}

std::FILE* openRegularFile(const char* path, FileFacts* facts) {
  if (path == nullptr) return nullptr;
  // Without O_NONBLOCK a pipe would wait for a writer here; the open file is then asked what it
  // is, so that nothing can change between the question and the open.
  const int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) {
    // A socket, or a device without its driver, refuses to open at all.
    if (errno == ENXIO) errno = kNotARegularFile;
    return nullptr;
  }
  struct stat status;
  std::FILE* file = nullptr;
  int error = 0;
  if (fstat(descriptor, &status) != 0) {
    error = errno;
  } else if (!S_ISREG(status.st_mode)) {
    error = kNotARegularFile;
  } else {
    file = fdopen(descriptor, "rb");
    error = errno;
  }
  if (file == nullptr) {
    close(descriptor);
    errno = error;
  } else if (facts != nullptr) {
    *facts = factsOf(status);
  }
  return file;
}

std::FILE* openTextFile(const char* path) { return path == nullptr ? nullptr : std::fopen(path, "r"); }

bool describeOpenFile(std::FILE* file, FileFacts* facts) {
  struct stat status;
  if (file == nullptr || fstat(fileno(file), &status) != 0 || status.st_size < 0) return false;
  *facts = factsOf(status);
  return true;
}

std::size_t readFromFile(std::FILE* file, void* buffer, std::size_t size, int* error) {
  // A larger request would be cut short by the system all the same.
  const std::size_t request = std::min<std::size_t>(size, SSIZE_MAX);
  ssize_t count;
  do {
    count = read(fileno(file), buffer, request);
  } while (count < 0 && errno == EINTR);
  *error = count < 0 ? errno : 0;
  return count < 0 ? 0 : static_cast<std::size_t>(count);
}

PathKind pathKind(const char* path, FileIdentity* identity) {
  struct stat status;
  if (path == nullptr) return PathKind::kUnknown;
  if (stat(path, &status) != 0) {
    if (errno == ENOTDIR) return PathKind::kNothing;
    if (errno != ENOENT && errno != ELOOP) return PathKind::kUnknown;
    // A link that leads to nothing, or round in a loop, is there all the same, and no regular file.
    if (lstat(path, &status) == 0) return PathKind::kOther;
    return errno == ENOENT || errno == ENOTDIR ? PathKind::kNothing : PathKind::kUnknown;
  }
  if (!S_ISREG(status.st_mode)) return PathKind::kOther;
  if (identity != nullptr) *identity = identityOf(status);
  return PathKind::kRegularFile;
}

bool removeFile(const char* path) { return path != nullptr && unlink(path) == 0; }

FolderEntry folderEntry(const char* path) {
  struct stat status;
  if (path == nullptr) return FolderEntry::kUnknown;
  if (lstat(path, &status) != 0) {
    return errno == ENOENT    ? FolderEntry::kNothing
           : errno == ENOTDIR ? FolderEntry::kInTheWay
                              : FolderEntry::kUnknown;
  }
  return S_ISDIR(status.st_mode) ? FolderEntry::kFolder : FolderEntry::kInTheWay;
}

// The umask takes from these what the user keeps from new folders.
bool makeFolder(const char* path) { return path != nullptr && mkdir(path, 0777) == 0; }

bool removeEmptyFolder(const char* path) { return path != nullptr && rmdir(path) == 0; }

bool listFolder(const char* path, std::vector<std::string>* names) {
  DIR* directory = path == nullptr ? nullptr : opendir(path);
  if (directory == nullptr) return false;
  // readdir tells its end from a failure only by errno.
  errno = 0;
  while (const dirent* entry = readdir(directory)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      names->push_back(entry->d_name);
    }
    errno = 0;
  }
  const bool complete = errno == 0;
  closedir(directory);
  return complete;
}

void holdStandardOutput() { flockfile(stdout); }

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
  *identity = identityOf(status);
  return true;
}

void adviseLargePages(void* memory, std::size_t size) {
#ifdef MADV_HUGEPAGE
  // Only whole pages within the block can be advised.
  static const std::uintptr_t kPageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(memory);
  const std::uintptr_t first = (start + kPageSize - 1) / kPageSize * kPageSize;
  const std::uintptr_t last = (start + size) / kPageSize * kPageSize;
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  static_cast<void>(memory);
  static_cast<void>(size);
#endif
}

bool isAddressSpaceLimited() {
  static const bool limited = [] {
    for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
      struct rlimit limit;
      if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) return true;
    }
    return false;
  }();
  return limited;
}

void growHeapInLargeSteps() {
  if (isAddressSpaceLimited()) return;
#ifdef __GLIBC__
  // Setting any of these ends the C library's own tuning of the size above which a request is
  // mapped on its own, so that size is set too, to the largest it takes.
  mallopt(M_TOP_PAD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
}

void preparePages(void* memory, std::size_t size) { BackgroundTasks::preparePages(memory, size); }

void finishBackgroundWork() { BackgroundTasks::finish(); }

void startWriteback(std::FILE* file) {
#ifdef SYNC_FILE_RANGE_WRITE
  sync_file_range(fileno(file), 0, 0, SYNC_FILE_RANGE_WRITE);
#else
  static_cast<void>(file);
#endif
}

bool replaceFile(const char* from, const char* to, bool freeHere) {
  if (from == nullptr || to == nullptr) return false;
  // The file replaced is held across the move and let go after it, on another thread unless
  // FREE_HERE: its blocks are freed then, and some file systems wait for the device to discard them.
  const int replaced = holdFile(to);
  const bool moved = std::rename(from, to) == 0;
  const int error = errno;
  if (replaced >= 0 && freeHere) {
    ::close(replaced);
  } else if (replaced >= 0) {
    BackgroundTasks::close(replaced);
  }
  errno = error;
  return moved;
}

// A new thread inherits the mask of the thread that starts it.
bool startThreadHoldingSignals(std::thread* thread, void (*body)()) {
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  bool started = true;
  try {
    *thread = std::thread(body);
  } catch (const std::system_error&) {
    started = false;
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return started;
}

}  // namespace platform
