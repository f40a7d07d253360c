#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
// clang-format off
// The system's types first: shellapi.h uses them without including them.
#include <windows.h>
#include <shellapi.h>
// clang-format on
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <system_error>
#include <vector>

#include "foundation/ascii_case.h"
#include "foundation/platform/bounded_copy.h"
#include "foundation/platform/platform.h"

namespace platform {
namespace {

/// TEXT converted for the wide functions of the system. Names are UTF-8; a text that is not is
/// taken in the system's code page, in which files written for it may name their sub-files.
std::wstring wide(const char* text) {
  for (const UINT codePage : {CP_UTF8, CP_ACP}) {
    const DWORD flags = codePage == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
    const int length = MultiByteToWideChar(codePage, flags, text, -1, nullptr, 0);
    if (length <= 0) continue;
    std::wstring converted(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, flags, text, -1, &converted[0], length);
    converted.resize(static_cast<std::size_t>(length) - 1);
    return converted;
  }
  return std::wstring();
}

std::wstring wide(const std::string& text) { return wide(text.c_str()); }

/// TEXT, as the wide functions of the system give it, in UTF-8.
std::string utf8(const wchar_t* text) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::string();
  std::string converted(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, &converted[0], length, nullptr, nullptr);
  converted.resize(static_cast<std::size_t>(length) - 1);
  return converted;
}

/// The volume and index that identify the file PATH; false when it cannot be opened.
bool fileIdentity(const char* path, BY_HANDLE_FILE_INFORMATION* information) {
  // No access rights are asked for, only attributes; backup semantics let folders open too.
  const HANDLE handle =
      CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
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

// The temporary to remove when the run ends early. An interruption is handled on a thread of its
// own, so what is noted of it is guarded by a lock, which the creation of the file holds too: a
// removal never misses a file that is being made, and once it has begun no file is made.
bool gPending = false;
wchar_t gPendingPath[MAX_PATH * 4];
// A handle that keeps the pending file open, and so marked as in use for other processes, from its
// creation until it is forgotten, across the close of the stream that writes it.
HANDLE gHold = INVALID_HANDLE_VALUE;
bool gEnding = false;
SRWLOCK gPendingGuard = SRWLOCK_INIT;

class PendingLock {
 public:
  PendingLock() { AcquireSRWLockExclusive(&gPendingGuard); }
  ~PendingLock() { ReleaseSRWLockExclusive(&gPendingGuard); }
  PendingLock(const PendingLock&) = delete;
  PendingLock& operator=(const PendingLock&) = delete;
};

/// Creates the new file NAME for writing and notes it as the pending temporary, unless the name does
/// not fit the note; INVALID_HANDLE_VALUE when it cannot be created, when a temporary is pending
/// already or when the temporaries are being removed for good.
HANDLE createNoted(const std::wstring& name) {
  const PendingLock lock;
  if (gEnding || gPending) {
    SetLastError(gEnding ? ERROR_OPERATION_ABORTED : ERROR_BUSY);
    return INVALID_HANDLE_VALUE;
  }
  // Shared for deletion, so that an interruption can remove it while it is open.
  const HANDLE handle = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle != INVALID_HANDLE_VALUE && name.size() < sizeof gPendingPath / sizeof(wchar_t)) {
    std::wcscpy(gPendingPath, name.c_str());
    gPending = true;
    gHold = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  return handle;
}

/// What follows a copy's name in the names of its temporaries, before a serial number: this
/// process's id between ".tmp" and "-".
std::string temporaryInfix() { return ".tmp" + std::to_string(GetCurrentProcessId()) + "-"; }

BOOL WINAPI removeOnInterruption(DWORD) {
  removeEveryTemporary();
  // Not handled here: the system's own handler ends the process as it would have.
  return FALSE;
}

FileIdentity identityOf(const BY_HANDLE_FILE_INFORMATION& information) {
  return {information.dwVolumeSerialNumber,
          (static_cast<unsigned long long>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}

HANDLE handleOf(std::FILE* file) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))); }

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
    WIN32_FIND_DATAW found;
    const HANDLE search =
        entry ? FindFirstFileW(wide(resolved + component).c_str(), &found) : INVALID_HANDLE_VALUE;
    if (search != INVALID_HANDLE_VALUE) {
      // Only a change of letter case is taken: a short name may stand for a long one.
      const std::string onDisk = utf8(found.cFileName);
      if (lowerAscii(onDisk) == lowerAscii(component)) component = onDisk;
      FindClose(search);
    }
    resolved += component;
    if (end < path.size()) resolved += path[end];
    start = end + 1;
  }
  return resolved;
}

// The output code page of the console when the run started, put back when it ends: the console
// outlives the run.
UINT gStartOutputCodePage = 0;

void restoreOutputCodePage() { SetConsoleOutputCP(gStartOutputCodePage); }

}  // namespace

std::vector<std::string> commandLineArguments(int argc, const char* const* argv) {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> converted;
  for (int i = 0; i < count; ++i) converted.push_back(utf8(arguments[i]));
  LocalFree(arguments);
  return converted;
}

bool environmentVariable(const char* name, std::string* value) {
  const wchar_t* text = _wgetenv(wide(name).c_str());
  if (text == nullptr) return false;
  *value = utf8(text);
  return true;
}

void showUtf8OnConsole() {
  const UINT codePage = GetConsoleOutputCP();
  // Zero without a console: the output then goes to a file or pipe, which gets the bytes as written.
  if (codePage == 0 || codePage == CP_UTF8 || SetConsoleOutputCP(CP_UTF8) == 0) return;
  gStartOutputCodePage = codePage;
  std::atexit(restoreOutputCodePage);
}

bool currentDirectory(char* buffer, std::size_t size) {
  if (buffer == nullptr || size == 0) return false;
  const DWORD length = GetCurrentDirectoryW(0, nullptr);
  if (length == 0) return false;
  std::vector<wchar_t> directory(length);
  const DWORD written = GetCurrentDirectoryW(length, directory.data());
  return written != 0 && written < length && copyBounded(utf8(directory.data()), buffer, size);
}

bool changeDirectory(const char* path) { return path != nullptr && _wchdir(wide(path).c_str()) == 0; }

// The file system ignores letter case itself.
bool changeDirectoryAnyCase(const char* path) { return changeDirectory(path); }

std::FILE* openRegularFile(const char* path, FileFacts* facts) {
  if (path == nullptr) return nullptr;
  const std::wstring name = wide(path);
  std::FILE* file = _wfopen(name.c_str(), L"rb");
  if (file == nullptr) {
    // Windows refuses to open a folder as a file; it is refused here as anything else that is no
    // regular file is.
    const int error = errno;
    const DWORD attributes = GetFileAttributesW(name.c_str());
    errno = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                ? kNotARegularFile
                : error;
    return nullptr;
  }
  // A device such as CON or a pipe opens as a file; reading it could wait for ever.
  if (GetFileType(handleOf(file)) != FILE_TYPE_DISK) {
    std::fclose(file);
    errno = kNotARegularFile;
    return nullptr;
  }
  if (facts != nullptr && !describeOpenFile(file, facts)) {
    const int error = errno;
    std::fclose(file);
    errno = error;
    return nullptr;
  }
  return file;
}

std::FILE* openTextFile(const char* path) {
  return path == nullptr ? nullptr : _wfopen(wide(path).c_str(), L"r");
}

bool describeOpenFile(std::FILE* file, FileFacts* facts) {
  BY_HANDLE_FILE_INFORMATION information;
  if (file == nullptr || GetFileInformationByHandle(handleOf(file), &information) == 0) {
    setErrnoFromLastError();
    return false;
  }
  facts->size = (static_cast<unsigned long long>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
  facts->identity = identityOf(information);
  return true;
}

std::size_t readFromFile(std::FILE* file, void* buffer, std::size_t size, int* error) {
  // The C library reads at most INT_MAX bytes at a time.
  const unsigned request = static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX));
  const int count = _read(_fileno(file), buffer, request);
  *error = count < 0 ? errno : 0;
  return count < 0 ? 0 : static_cast<std::size_t>(count);
}

PathKind pathKind(const char* path, FileIdentity* identity) {
  if (path == nullptr) return PathKind::kUnknown;
  const std::wstring name = wide(path);
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return PathKind::kNothing;
    setErrnoFromLastError();
    return PathKind::kUnknown;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return PathKind::kOther;
  // Names such as NUL or COM1 lead to devices in every folder.
  const HANDLE handle = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    setErrnoFromLastError();
    return PathKind::kUnknown;
  }
  const DWORD type = GetFileType(handle);
  BY_HANDLE_FILE_INFORMATION information;
  const bool identified = GetFileInformationByHandle(handle, &information) != 0;
  CloseHandle(handle);
  if (type != FILE_TYPE_DISK) return PathKind::kOther;
  if (identity != nullptr) {
    if (!identified) return PathKind::kUnknown;
    *identity = identityOf(information);
  }
  return PathKind::kRegularFile;
}

bool removeFile(const char* path) {
  if (path == nullptr) return false;
  if (DeleteFileW(wide(path).c_str()) != 0) return true;
  setErrnoFromLastError();
  return false;
}

// The file system ignores letter case itself; the path reported is the one on disk, as elsewhere,
// so that a name is the same whichever case a reference wrote it in.
std::FILE* openAnyCase(const char* path, char* found, std::size_t size, FileFacts* facts) {
  if (path == nullptr || std::strlen(path) >= size) return nullptr;
  std::FILE* file = openRegularFile(path, facts);
  const int reason = errno;
  // A missing entry has no letter case on disk; any other failure happened on one that is there.
  if (file != nullptr || (reason != ENOENT && reason != ENOTDIR)) {
    copyBounded(inOnDiskLetterCase(path), found, size);
  }
  errno = reason;
  return file;
}

// Nothing is listed here: the system matches names itself.
std::FILE* openListedAnyCase(const char* path, char* found, std::size_t size, FileFacts* facts) {
  return openAnyCase(path, found, size, facts);
}

// A relative path opens against the working directory, which the caller knows to be the one given.
std::FILE* openListedAnyCaseFrom(const char*, const char* path, char* found, std::size_t size,
                                 FileFacts* facts) {
  return openAnyCase(path, found, size, facts);
}

std::size_t readIniLibraryDirectory(char* buffer, std::size_t size) {
  if (buffer == nullptr || size == 0) return 0;
  buffer[0] = '\0';
  // No path is that long; one character more shows whether the reader cut the value short.
  const DWORD usable = 1 << 16;
  std::vector<wchar_t> value(usable + 1);
  const DWORD length =
      GetPrivateProfileStringW(L"LDraw", L"BaseDirectory", L"", value.data(), usable + 1, L"ldraw.ini");
  if (length == 0 || length >= usable) return 0;
  const std::string converted = utf8(value.data());
  return copyBounded(converted, buffer, size) ? converted.size() : 0;
}

const char* const* defaultLibraryDirectories() {
  static const char* const directories[] = {"C:\\LDRAW", nullptr};
  return directories;
}

bool makeAbsolute(const char* path, char* buffer, std::size_t size) {
  if (path == nullptr || buffer == nullptr || size == 0) return false;
  if (isFullyQualified(path)) return copyBounded(path, std::strlen(path), buffer, size);
  // Also settles paths that name only a drive ("C:x") or only the current drive's root ("\x").
  wchar_t* absolute = _wfullpath(nullptr, wide(path).c_str(), 0);
  if (absolute == nullptr) return false;
  const bool copied = copyBounded(utf8(absolute), buffer, size);
  std::free(absolute);
  return copied;
}

void useNativeSeparators(char* path) {
  for (; path != nullptr && *path != '\0'; ++path) {
    if (*path == '/') *path = '\\';
  }
}

bool fileNamesAreCaseSensitive() { return false; }

bool identifyFile(const char* path, FileIdentity* identity) {
  BY_HANDLE_FILE_INFORMATION information;
  if (path == nullptr || !fileIdentity(path, &information)) return false;
  *identity = identityOf(information);
  return true;
}

std::FILE* createTemporaryBeside(const char* path, char* temporary, std::size_t size) {
  if (path == nullptr) return nullptr;
  static unsigned serial = 0;
  const std::string stem = std::string(path) + temporaryInfix();
  // Names are tried until one is new; an exclusive create makes the choice safe.
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (!copyBounded(stem + std::to_string(serial++), temporary, size)) return nullptr;
    const std::wstring name = wide(temporary);
    const HANDLE handle = createNoted(name);
    if (handle == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      setErrnoFromLastError();
      return nullptr;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_TEXT);
    std::FILE* file = descriptor < 0 ? nullptr : _fdopen(descriptor, "w");
    if (file == nullptr) {
      if (descriptor < 0) {
        CloseHandle(handle);
      } else {
        _close(descriptor);
      }
      DeleteFileW(name.c_str());
      forgetTemporary();
    }
    return file;
  }
  return nullptr;
}

void forgetTemporary() {
  const PendingLock lock;
  if (gHold != INVALID_HANDLE_VALUE) CloseHandle(gHold);
  gHold = INVALID_HANDLE_VALUE;
  gPending = false;
}

void removePendingTemporary() {
  {
    const PendingLock lock;
    if (gPending) DeleteFileW(gPendingPath);
  }
  forgetTemporary();
}

void removeEveryTemporary() {
  const PendingLock lock;
  gEnding = true;
  if (gPending) DeleteFileW(gPendingPath);
  gPending = false;
}

// Opened for deletion by no one else: a temporary that a live run holds open refuses, and one that
// opens is removed as its handle closes.
bool removeLeftoverTemporary(const char* path) {
  if (path == nullptr) return false;
  const HANDLE handle = CreateFileW(wide(path).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const bool inUse = GetLastError() == ERROR_SHARING_VIOLATION;
    setErrnoFromLastError();
    if (inUse) errno = kTemporaryInUse;
    return false;
  }
  CloseHandle(handle);
  return true;
}

FolderEntry folderEntry(const char* path) {
  if (path == nullptr) return FolderEntry::kUnknown;
  const DWORD attributes = GetFileAttributesW(wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return FolderEntry::kNothing;
    setErrnoFromLastError();
    return FolderEntry::kUnknown;
  }
  // A link or junction is not followed.
  const bool folder =
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
  return folder ? FolderEntry::kFolder : FolderEntry::kInTheWay;
}

bool makeFolder(const char* path) {
  if (path == nullptr) return false;
  if (CreateDirectoryW(wide(path).c_str(), nullptr) != 0) return true;
  setErrnoFromLastError();
  return false;
}

bool removeEmptyFolder(const char* path) {
  if (path == nullptr) return false;
  if (RemoveDirectoryW(wide(path).c_str()) != 0) return true;
  setErrnoFromLastError();
  return false;
}

bool listFolder(const char* path, std::vector<std::string>* names) {
  if (path == nullptr) return false;
  std::string pattern = path;
  if (!pattern.empty() && !isSeparator(pattern.back())) pattern += '\\';
  WIN32_FIND_DATAW entry;
  const HANDLE search = FindFirstFileW(wide(pattern + "*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return false;
  do {
    const std::string name = utf8(entry.cFileName);
    if (name != "." && name != "..") names->push_back(name);
  } while (FindNextFileW(search, &entry) != 0);
  const bool complete = GetLastError() == ERROR_NO_MORE_FILES;
  FindClose(search);
  return complete;
}

std::vector<std::string> temporariesBeside(const char* path) {
  std::vector<std::string> found;
  if (path == nullptr) return found;
  const std::string copy = path;
  const std::size_t slash = copy.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? std::string() : copy.substr(0, slash + 1);
  // Those of any process: the copy's name, ".tmp", a process id, '-' and a serial number.
  const std::string prefix = lowerAscii(copy.substr(folder.size()) + ".tmp");
  WIN32_FIND_DATAW entry;
  const HANDLE search = FindFirstFileW(wide(copy + ".tmp*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return found;
  do {
    const std::string name = utf8(entry.cFileName);
    const std::size_t dash = name.find('-', prefix.size());
    const bool digitsAround = dash != std::string::npos && dash > prefix.size() && dash + 1 < name.size() &&
                              name.find_first_not_of("0123456789", prefix.size()) == dash &&
                              name.find_first_not_of("0123456789", dash + 1) == std::string::npos;
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && name.size() > prefix.size() &&
        lowerAscii(name.substr(0, prefix.size())) == prefix && digitsAround) {
      found.push_back(folder + name);
    }
  } while (FindNextFileW(search, &entry) != 0);
  FindClose(search);
  return found;
}

void handleInterruptions() { SetConsoleCtrlHandler(removeOnInterruption, TRUE); }

bool replaceFile(const char* from, const char* to) {
  if (from == nullptr || to == nullptr) return false;
  if (MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0) return true;
  setErrnoFromLastError();
  return false;
}

}  // namespace platform
