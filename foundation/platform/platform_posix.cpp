#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

/// What came of moving a file over another by exchanging their names.
enum class Exchange { kDone, kFailed, kLeftToRename };

/// Moves FROM over TO by exchanging their names and removing FROM, which then names the replaced
/// file. TO names the one file or the other throughout, as after a rename; but some file systems
/// (ext4 among them) start writing out a file renamed over another at once, on the calling thread,
/// while an exchange leaves that to the system's usual writeback. Nothing is changed unless it is
/// done (one that fails is undone). It is left to a rename where there is nothing at TO, or where
/// the system or the file system cannot exchange names.
Exchange exchangeOver(const char* from, const char* to) {
#ifdef RENAME_EXCHANGE
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE) == 0) {
    if (unlink(from) == 0) return Exchange::kDone;
    // What was at TO goes back, and the move fails as a rename would: one over a folder fails, and
    // so does the removal of the folder that the exchange moved.
    const int error = errno;
    renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE);
    errno = error;
    return Exchange::kFailed;
  }
  const bool cannot = errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == ENOENT;
  return cannot ? Exchange::kLeftToRename : Exchange::kFailed;
#else
  static_cast<void>(from);
  static_cast<void>(to);
  return Exchange::kLeftToRename;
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

bool fileNamesAreCaseSensitive() { return true; }

bool identifyFile(const char* path, FileIdentity* identity) {
  struct stat status;
  if (path == nullptr || stat(path, &status) != 0) return false;
  *identity = identityOf(status);
  return true;
}

bool replaceFile(const char* from, const char* to) {
  if (from == nullptr || to == nullptr) return false;
  const Exchange exchange = exchangeOver(from, to);
  return exchange == Exchange::kDone || (exchange == Exchange::kLeftToRename && std::rename(from, to) == 0);
}

}  // namespace platform
