#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "foundation/platform/ascii_case.h"
#include "foundation/platform/bounded_copy.h"
#include "foundation/platform/platform.h"

namespace platform {
namespace {

/// The volume and index that identify the file PATH; false when it cannot be opened.
bool fileIdentity(const char* path, BY_HANDLE_FILE_INFORMATION* information) {
  // No access rights are asked for, only attributes; backup semantics let folders open too.
  const HANDLE handle = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const BOOL known = GetFileInformationByHandle(handle, information);
  CloseHandle(handle);
  return known != 0;
}

/// Sets errno to the C library's code for the error of the last Windows call that failed, so that
/// callers tell the reason as they do for a failed C library call.
void setErrnoFromLastError() {
  const std::error_condition condition =
      std::system_category().default_error_condition(static_cast<int>(GetLastError()));
  errno = condition.category() == std::generic_category() ? condition.value() : EIO;
}

bool isSeparator(char c) { return c == '/' || c == '\\'; }

/// Whether PATH depends on neither the working directory nor the current drive: "C:\x", "C:/x" or
/// a share, "\\server\x".
bool isFullyQualified(const char* path) {
  if (isSeparator(path[0])) return isSeparator(path[1]);
  return std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' && isSeparator(path[2]);
}

/// PATH with each component in the letter case of its entry on disk. A component that names no
/// entry of its own (a drive, a share, "." or "..") or cannot be looked up stays as written.
std::string inOnDiskLetterCase(const std::string& path) {
  std::string resolved;
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t end = std::min(path.find_first_of("/\\", start), path.size());
    std::string component = path.substr(start, end - start);
    const bool entry = !component.empty() && component != "." && component != ".." && component.back() != ':';
    WIN32_FIND_DATAA found;
    const HANDLE search =
        entry ? FindFirstFileA((resolved + component).c_str(), &found) : INVALID_HANDLE_VALUE;
    if (search != INVALID_HANDLE_VALUE) {
      // Only a change of letter case is taken: a short name may stand for a long one.
      if (lowerAscii(found.cFileName) == lowerAscii(component)) component = found.cFileName;
      FindClose(search);
    }
    resolved += component;
    if (end < path.size()) resolved += path[end];
    start = end + 1;
  }
  return resolved;
}

}  // namespace

bool currentDirectory(char* buffer, std::size_t size) {
  return buffer != nullptr && size != 0 && size <= INT_MAX &&
         _getcwd(buffer, static_cast<int>(size)) != nullptr;
}

bool changeDirectory(const char* path) { return path != nullptr && _chdir(path) == 0; }

// The file system ignores letter case itself.
bool changeDirectoryAnyCase(const char* path) { return changeDirectory(path); }

// The file system ignores letter case itself; the path reported is the one on disk, as elsewhere,
// so that a name is the same whichever case a reference wrote it in.
std::FILE* openAnyCase(const char* path, const char* mode, char* found, std::size_t size) {
  if (path == nullptr || mode == nullptr || std::strlen(path) >= size) return nullptr;
  std::FILE* file = std::fopen(path, mode);
  if (file != nullptr) copyBounded(inOnDiskLetterCase(path), found, size);
  return file;
}

// Nothing is listed here: the system matches names itself.
std::FILE* openListedAnyCase(const char* path, const char* mode, char* found, std::size_t size) {
  return openAnyCase(path, mode, found, size);
}

std::size_t readIniLibraryDirectory(char* buffer, std::size_t size) {
  if (buffer == nullptr || size == 0) return 0;
  buffer[0] = '\0';
  // No path is that long; the bound keeps the size within a DWORD.
  const std::size_t usable = std::min<std::size_t>(size, 1 << 16);
  // One byte more than the caller has shows whether the reader cut the value short.
  std::vector<char> value(usable + 1);
  const DWORD length = GetPrivateProfileStringA("LDraw", "BaseDirectory", "", value.data(),
                                                static_cast<DWORD>(value.size()), "ldraw.ini");
  if (length == 0 || length >= usable) return 0;
  return copyBounded(value.data(), length, buffer, size) ? length : 0;
}

const char* const* defaultLibraryDirectories() {
  static const char* const directories[] = {"C:\\LDRAW", nullptr};
  return directories;
}

bool makeAbsolute(const char* path, char* buffer, std::size_t size) {
  if (path == nullptr || buffer == nullptr || size == 0) return false;
  if (isFullyQualified(path)) return copyBounded(path, std::strlen(path), buffer, size);
  // Also settles paths that name only a drive ("C:x") or only the current drive's root ("\x").
  return _fullpath(buffer, path, size) != nullptr;
}

void useNativeSeparators(char* path) {
  for (; path != nullptr && *path != '\0'; ++path) {
    if (*path == '/') *path = '\\';
  }
}

bool identifyFile(const char* path, FileIdentity* identity) {
  BY_HANDLE_FILE_INFORMATION information;
  if (path == nullptr || !fileIdentity(path, &information)) return false;
  identity->volume = information.dwVolumeSerialNumber;
  identity->index =
      (static_cast<unsigned long long>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
  return true;
}

std::FILE* createTemporaryBeside(const char* path, char* temporary, std::size_t size) {
  if (path == nullptr) return nullptr;
  static unsigned serial = 0;
  const std::string stem = std::string(path) + ".tmp" + std::to_string(GetCurrentProcessId()) + "-";
  // Names are tried until one is new; an exclusive create makes the choice safe.
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (!copyBounded(stem + std::to_string(serial++), temporary, size)) return nullptr;
    const int descriptor = _open(temporary, _O_WRONLY | _O_CREAT | _O_EXCL | _O_TEXT, _S_IREAD | _S_IWRITE);
    if (descriptor < 0) {
      if (errno == EEXIST) continue;
      return nullptr;
    }
    std::FILE* file = _fdopen(descriptor, "w");
    if (file == nullptr) {
      _close(descriptor);
      std::remove(temporary);
    }
    return file;
  }
  return nullptr;
}

bool replaceFile(const char* from, const char* to) {
  if (from == nullptr || to == nullptr) return false;
  if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != 0) return true;
  setErrnoFromLastError();
  return false;
}

}  // namespace platform
