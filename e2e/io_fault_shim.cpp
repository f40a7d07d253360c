// A library preloaded into knobflip (LD_PRELOAD) that makes chosen file operations fail, so that tests
// can watch the tool meet a full disk, a vanished file or a refused rename at every point of a run.
//
// Environment:
//   KNOBFLIP_FAULT_OP     the kind of operation to fail: open_read, read, open_write, write, flush, close,
//                         rename, remove, chdir, getcwd, read_folder (opening a folder or its first
//                         read) or stat
//   KNOBFLIP_FAULT_AT     the number of the call of that kind that fails, counted from 1 at process
//                         start; 0 or unset fails nothing (the calls are still counted)
//   KNOBFLIP_FAULT_TIMES  how many calls fail from there on (default 1; 0: every later call too)
//   KNOBFLIP_FAULT_ERRNO  the error given to the failing calls: a name such as ENOSPC, or a number
//                         (default EIO)
//   KNOBFLIP_FAULT_PATH   when set, only calls on a path that ends with this text count
//   KNOBFLIP_FAULT_LOG    a file that gets "failed KIND NUMBER FUNCTION PATH" for every failed call and,
//                         at exit, "calls KIND COUNT" for every kind
//
// Only operations on files count: standard input, output and error pass untouched, so the tool can
// always tell what went wrong. Every kind is counted separately, and every call of it counts, those of
// the loader's start-up included, so a test that tries each number in turn hits every call once.
// Threads of the tool may call at the same time: the counts and the table of open files are kept
// under a lock.

#undef _FORTIFY_SOURCE
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

enum Kind {
  kOpenRead,
  kRead,
  kOpenWrite,
  kWrite,
  kFlush,
  kClose,
  kRename,
  kRemove,
  kChdir,
  kGetcwd,
  kReadFolder,
  kStat,
  kKinds
};

const char* const kKindNames[kKinds] = {"open_read", "read",   "open_write", "write",  "flush",       "close",
                                        "rename",    "remove", "chdir",      "getcwd", "read_folder", "stat"};

struct ErrnoName {
  const char* name;
  int value;
};

const ErrnoName kErrnoNames[] = {
    {"EACCES", EACCES}, {"EBADF", EBADF},
    {"EBUSY", EBUSY},   {"EDQUOT", EDQUOT},
    {"EEXIST", EEXIST}, {"EINTR", EINTR},
    {"EIO", EIO},       {"EISDIR", EISDIR},
    {"EMFILE", EMFILE}, {"ENAMETOOLONG", ENAMETOOLONG},
    {"ENOENT", ENOENT}, {"ENOMEM", ENOMEM},
    {"ENOSPC", ENOSPC}, {"ENOTDIR", ENOTDIR},
    {"EPERM", EPERM},   {"EROFS", EROFS},
    {"EXDEV", EXDEV},
};

// Streams and descriptors opened through this library, with the path they were opened on, so that a
// failed write can name its file. A run opens a few files at a time; older entries are reused.
struct OpenFile {
  const void* stream;
  int descriptor;
  char path[1024];
};

struct Settings {
  int kind = -1;
  long at = 0;
  long times = 1;
  int error = EIO;
  const char* path = nullptr;
  const char* log = nullptr;
};

// Held while the counts, the settings or the table of open files are read or changed.
std::mutex gGuard;
Settings gSettings;
bool gSettingsRead = false;
long gCalls[kKinds];
OpenFile gOpenFiles[64];
unsigned gNextOpenFile = 0;

template <typename Function>
Function real(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

int errnoFromText(const char* text) {
  for (const ErrnoName& entry : kErrnoNames) {
    if (std::strcmp(entry.name, text) == 0) return entry.value;
  }
  const int number = std::atoi(text);
  return number > 0 ? number : EIO;
}

const char* nonEmpty(const char* text) { return text != nullptr && *text != '\0' ? text : nullptr; }

const Settings& settings() {
  if (gSettingsRead) return gSettings;
  gSettingsRead = true;
  if (const char* kind = std::getenv("KNOBFLIP_FAULT_OP")) {
    for (int i = 0; i < kKinds; ++i) {
      if (std::strcmp(kind, kKindNames[i]) == 0) gSettings.kind = i;
    }
  }
  if (const char* at = std::getenv("KNOBFLIP_FAULT_AT")) gSettings.at = std::atol(at);
  if (const char* times = std::getenv("KNOBFLIP_FAULT_TIMES")) gSettings.times = std::atol(times);
  if (const char* error = std::getenv("KNOBFLIP_FAULT_ERRNO")) gSettings.error = errnoFromText(error);
  gSettings.path = nonEmpty(std::getenv("KNOBFLIP_FAULT_PATH"));
  gSettings.log = nonEmpty(std::getenv("KNOBFLIP_FAULT_LOG"));
  return gSettings;
}

// Appends TEXT to the log with the system calls themselves, which this library does not count.
void appendToLog(const char* text) {
  const char* log = settings().log;
  if (log == nullptr) return;
  static auto realOpen = real<int (*)(const char*, int, ...)>("open");
  static auto realWrite = real<ssize_t (*)(int, const void*, size_t)>("write");
  static auto realClose = real<int (*)(int)>("close");
  const int descriptor = realOpen(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (descriptor < 0) return;
  if (realWrite(descriptor, text, std::strlen(text)) < 0) {
    // Nothing to tell it to: the log is the only report this library has.
  }
  realClose(descriptor);
}

bool endsWith(const char* text, const char* end) {
  const std::size_t length = text != nullptr ? std::strlen(text) : 0;
  const std::size_t endLength = std::strlen(end);
  return length >= endLength && std::strcmp(text + length - endLength, end) == 0;
}

// Counts one call of KIND and says whether it is to fail; a failing call is logged with FUNCTION and
// PATH and leaves the chosen error in errno.
bool shouldFail(Kind kind, const char* function, const char* path) {
  const std::lock_guard<std::mutex> lock(gGuard);
  const Settings& chosen = settings();
  if (chosen.path != nullptr && !endsWith(path, chosen.path)) return false;
  const long number = ++gCalls[kind];
  if (kind != chosen.kind || chosen.at <= 0 || number < chosen.at) return false;
  if (chosen.times > 0 && number >= chosen.at + chosen.times) return false;
  char line[1200];
  std::snprintf(line, sizeof line, "failed %s %ld %s %s\n", kKindNames[kind], number, function,
                path != nullptr && *path != '\0' ? path : "-");
  appendToLog(line);
  errno = chosen.error;
  return true;
}

void remember(const void* stream, int descriptor, const char* path) {
  const std::lock_guard<std::mutex> lock(gGuard);
  OpenFile& entry = gOpenFiles[gNextOpenFile++ % (sizeof gOpenFiles / sizeof gOpenFiles[0])];
  entry.stream = stream;
  entry.descriptor = descriptor;
  std::snprintf(entry.path, sizeof entry.path, "%s", path != nullptr ? path : "");
}

// The path of the open file that MATCHES, or "": a copy of its own for the calling thread, which
// the table may change under.
template <typename Matches>
const char* pathOf(Matches matches) {
  thread_local char path[sizeof OpenFile::path];
  const std::lock_guard<std::mutex> lock(gGuard);
  path[0] = '\0';
  for (const OpenFile& entry : gOpenFiles) {
    if (matches(entry)) {
      std::memcpy(path, entry.path, sizeof path);
      break;
    }
  }
  return path;
}

const char* pathOfStream(const void* stream) {
  return pathOf([stream](const OpenFile& entry) { return entry.stream == stream && stream != nullptr; });
}

const char* pathOfDescriptor(int descriptor) {
  return pathOf(
      [descriptor](const OpenFile& entry) { return entry.descriptor == descriptor && descriptor >= 0; });
}

void forget(const void* stream, int descriptor) {
  const std::lock_guard<std::mutex> lock(gGuard);
  for (OpenFile& entry : gOpenFiles) {
    if ((stream != nullptr && entry.stream == stream) ||
        (descriptor >= 0 && entry.descriptor == descriptor)) {
      entry = OpenFile{nullptr, -1, ""};
    }
  }
}

// The folder just opened, until its first read.
DIR* gFirstRead = nullptr;

bool firstRead(DIR* directory) {
  const std::lock_guard<std::mutex> lock(gGuard);
  const bool first = directory != nullptr && directory == gFirstRead;
  if (first) gFirstRead = nullptr;
  return first;
}

// Standard input, output and error are never failed: the tool reports through them.
bool isFileDescriptor(int descriptor) { return descriptor > 2; }
bool isFileStream(std::FILE* stream) { return stream != nullptr && isFileDescriptor(fileno(stream)); }

bool modeWrites(const char* mode) {
  return mode != nullptr && (std::strchr(mode, 'w') != nullptr || std::strchr(mode, 'a') != nullptr ||
                             std::strchr(mode, '+') != nullptr);
}

bool flagsWrite(int flags) { return (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC)) != 0; }

// A stream whose write failed keeps its error indicator set, as after a real failed write.
int failStream(std::FILE* stream, int result) {
#ifdef _IO_ERR_SEEN
  stream->_flags |= _IO_ERR_SEEN;
#else
  static_cast<void>(stream);
#endif
  return result;
}

bool writeFails(std::FILE* stream, const char* function) {
  return isFileStream(stream) && shouldFail(kWrite, function, pathOfStream(stream));
}

std::FILE* openStream(const char* function, const char* path, const char* mode) {
  if (shouldFail(modeWrites(mode) ? kOpenWrite : kOpenRead, function, path)) return nullptr;
  static auto realFopen = real<std::FILE* (*)(const char*, const char*)>("fopen");
  std::FILE* stream = realFopen(path, mode);
  if (stream != nullptr) remember(stream, fileno(stream), path);
  return stream;
}

int openDescriptor(const char* function, int directory, const char* path, int flags, mode_t mode) {
  if (shouldFail(flagsWrite(flags) ? kOpenWrite : kOpenRead, function, path)) return -1;
  static auto realOpenat = real<int (*)(int, const char*, int, ...)>("openat");
  const int descriptor = realOpenat(directory, path, flags, mode);
  if (descriptor >= 0) remember(nullptr, descriptor, path);
  return descriptor;
}

int makeTemporary(const char* function, char* pattern, int flags) {
  if (shouldFail(kOpenWrite, function, pattern)) return -1;
  static auto realMkostemp = real<int (*)(char*, int)>("mkostemp");
  const int descriptor = realMkostemp(pattern, flags);
  if (descriptor >= 0) remember(nullptr, descriptor, pattern);
  return descriptor;
}

int formatToStream(const char* function, std::FILE* stream, const char* format, va_list arguments) {
  if (writeFails(stream, function)) return failStream(stream, -1);
  static auto realVfprintf = real<int (*)(std::FILE*, const char*, va_list)>("vfprintf");
  return realVfprintf(stream, format, arguments);
}

// Every access mode the shim sees before O_CREAT's third argument: read it only when it is there.
mode_t modeArgument(int flags, va_list arguments) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE
             ? static_cast<mode_t>(va_arg(arguments, int))
             : 0;
}

}  // namespace

extern "C" {

__attribute__((destructor)) static void reportCalls() {
  char line[64];
  for (int i = 0; i < kKinds; ++i) {
    std::snprintf(line, sizeof line, "calls %s %ld\n", kKindNames[i], gCalls[i]);
    appendToLog(line);
  }
}

FILE* fopen(const char* path, const char* mode) { return openStream("fopen", path, mode); }
FILE* fopen64(const char* path, const char* mode) { return openStream("fopen64", path, mode); }

FILE* fdopen(int descriptor, const char* mode) noexcept {
  const char* path = pathOfDescriptor(descriptor);
  if (shouldFail(modeWrites(mode) ? kOpenWrite : kOpenRead, "fdopen", path)) return nullptr;
  static auto realFdopen = real<std::FILE* (*)(int, const char*)>("fdopen");
  std::FILE* stream = realFdopen(descriptor, mode);
  if (stream != nullptr) remember(stream, descriptor, path);
  return stream;
}

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeArgument(flags, arguments);
  va_end(arguments);
  return openDescriptor("open", AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeArgument(flags, arguments);
  va_end(arguments);
  return openDescriptor("open64", AT_FDCWD, path, flags, mode);
}

int openat(int directory, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeArgument(flags, arguments);
  va_end(arguments);
  return openDescriptor("openat", directory, path, flags, mode);
}

int openat64(int directory, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeArgument(flags, arguments);
  va_end(arguments);
  return openDescriptor("openat64", directory, path, flags, mode);
}

int mkstemp(char* pattern) { return makeTemporary("mkstemp", pattern, 0); }
int mkstemp64(char* pattern) { return makeTemporary("mkstemp64", pattern, 0); }
int mkostemp(char* pattern, int flags) { return makeTemporary("mkostemp", pattern, flags); }
int mkostemp64(char* pattern, int flags) { return makeTemporary("mkostemp64", pattern, flags); }

char* fgets(char* buffer, int size, FILE* stream) {
  if (isFileStream(stream) && shouldFail(kRead, "fgets", pathOfStream(stream))) {
    failStream(stream, 0);
    return nullptr;
  }
  static auto realFgets = real<char* (*)(char*, int, std::FILE*)>("fgets");
  return realFgets(buffer, size, stream);
}

int fgetc(FILE* stream) {
  if (isFileStream(stream) && shouldFail(kRead, "fgetc", pathOfStream(stream)))
    return failStream(stream, EOF);
  static auto realFgetc = real<int (*)(std::FILE*)>("fgetc");
  return realFgetc(stream);
}

int getc(FILE* stream) {
  if (isFileStream(stream) && shouldFail(kRead, "getc", pathOfStream(stream))) return failStream(stream, EOF);
  static auto realGetc = real<int (*)(std::FILE*)>("getc");
  return realGetc(stream);
}

ssize_t read(int descriptor, void* data, size_t size) {
  if (isFileDescriptor(descriptor) && shouldFail(kRead, "read", pathOfDescriptor(descriptor))) return -1;
  static auto realRead = real<ssize_t (*)(int, void*, size_t)>("read");
  return realRead(descriptor, data, size);
}

size_t fread(void* data, size_t size, size_t count, FILE* stream) {
  if (isFileStream(stream) && shouldFail(kRead, "fread", pathOfStream(stream))) {
    return static_cast<size_t>(failStream(stream, 0));
  }
  static auto realFread = real<size_t (*)(void*, size_t, size_t, std::FILE*)>("fread");
  return realFread(data, size, count, stream);
}

ssize_t write(int descriptor, const void* data, size_t size) {
  if (isFileDescriptor(descriptor) && shouldFail(kWrite, "write", pathOfDescriptor(descriptor))) return -1;
  static auto realWrite = real<ssize_t (*)(int, const void*, size_t)>("write");
  return realWrite(descriptor, data, size);
}

size_t fwrite(const void* data, size_t size, size_t count, FILE* stream) {
  if (writeFails(stream, "fwrite")) return static_cast<size_t>(failStream(stream, 0));
  static auto realFwrite = real<size_t (*)(const void*, size_t, size_t, std::FILE*)>("fwrite");
  return realFwrite(data, size, count, stream);
}

int fputs(const char* text, FILE* stream) {
  if (writeFails(stream, "fputs")) return failStream(stream, EOF);
  static auto realFputs = real<int (*)(const char*, std::FILE*)>("fputs");
  return realFputs(text, stream);
}

int fputc(int character, FILE* stream) {
  if (writeFails(stream, "fputc")) return failStream(stream, EOF);
  static auto realFputc = real<int (*)(int, std::FILE*)>("fputc");
  return realFputc(character, stream);
}

int putc(int character, FILE* stream) {
  if (writeFails(stream, "putc")) return failStream(stream, EOF);
  static auto realPutc = real<int (*)(int, std::FILE*)>("putc");
  return realPutc(character, stream);
}

int vfprintf(FILE* stream, const char* format, va_list arguments) {
  return formatToStream("vfprintf", stream, format, arguments);
}

int fprintf(FILE* stream, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int result = formatToStream("fprintf", stream, format, arguments);
  va_end(arguments);
  return result;
}

// The forms that a fortified build calls; the check they add does not matter to a test.
int __vfprintf_chk(FILE* stream, int, const char* format, va_list arguments) {
  return formatToStream("__vfprintf_chk", stream, format, arguments);
}

int __fprintf_chk(FILE* stream, int, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int result = formatToStream("__fprintf_chk", stream, format, arguments);
  va_end(arguments);
  return result;
}

int fflush(FILE* stream) {
  if (isFileStream(stream) && shouldFail(kFlush, "fflush", pathOfStream(stream)))
    return failStream(stream, EOF);
  static auto realFflush = real<int (*)(std::FILE*)>("fflush");
  return realFflush(stream);
}

// A failed close still closes, as the real one does: the stream is gone either way.
int fclose(FILE* stream) {
  const bool fails = isFileStream(stream) && shouldFail(kClose, "fclose", pathOfStream(stream));
  const int error = errno;
  forget(stream, stream != nullptr ? fileno(stream) : -1);
  static auto realFclose = real<int (*)(std::FILE*)>("fclose");
  const int result = realFclose(stream);
  if (!fails) return result;
  errno = error;
  return EOF;
}

int close(int descriptor) {
  const bool fails =
      isFileDescriptor(descriptor) && shouldFail(kClose, "close", pathOfDescriptor(descriptor));
  const int error = errno;
  forget(nullptr, descriptor);
  static auto realClose = real<int (*)(int)>("close");
  const int result = realClose(descriptor);
  if (!fails) return result;
  errno = error;
  return -1;
}

int rename(const char* from, const char* to) noexcept {
  if (shouldFail(kRename, "rename", to)) return -1;
  static auto realRename = real<int (*)(const char*, const char*)>("rename");
  return realRename(from, to);
}

int renameat(int fromDirectory, const char* from, int toDirectory, const char* to) noexcept {
  if (shouldFail(kRename, "renameat", to)) return -1;
  static auto realRenameat = real<int (*)(int, const char*, int, const char*)>("renameat");
  return realRenameat(fromDirectory, from, toDirectory, to);
}

int renameat2(int fromDirectory, const char* from, int toDirectory, const char* to, unsigned flags) noexcept {
  if (shouldFail(kRename, "renameat2", to)) return -1;
  static auto realRenameat2 = real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  return realRenameat2(fromDirectory, from, toDirectory, to, flags);
}

int remove(const char* path) noexcept {
  if (shouldFail(kRemove, "remove", path)) return -1;
  static auto realRemove = real<int (*)(const char*)>("remove");
  return realRemove(path);
}

int unlink(const char* path) noexcept {
  if (shouldFail(kRemove, "unlink", path)) return -1;
  static auto realUnlink = real<int (*)(const char*)>("unlink");
  return realUnlink(path);
}

int unlinkat(int directory, const char* path, int flags) noexcept {
  if (shouldFail(kRemove, "unlinkat", path)) return -1;
  static auto realUnlinkat = real<int (*)(int, const char*, int)>("unlinkat");
  return realUnlinkat(directory, path, flags);
}

int chdir(const char* path) noexcept {
  if (shouldFail(kChdir, "chdir", path)) return -1;
  static auto realChdir = real<int (*)(const char*)>("chdir");
  return realChdir(path);
}

int fchdir(int descriptor) noexcept {
  if (shouldFail(kChdir, "fchdir", pathOfDescriptor(descriptor))) return -1;
  static auto realFchdir = real<int (*)(int)>("fchdir");
  return realFchdir(descriptor);
}

char* getcwd(char* buffer, size_t size) noexcept {
  if (shouldFail(kGetcwd, "getcwd", nullptr)) return nullptr;
  static auto realGetcwd = real<char* (*)(char*, size_t)>("getcwd");
  return realGetcwd(buffer, size);
}

DIR* opendir(const char* path) {
  if (shouldFail(kReadFolder, "opendir", path)) return nullptr;
  static auto realOpendir = real<DIR* (*)(const char*)>("opendir");
  DIR* directory = realOpendir(path);
  const std::lock_guard<std::mutex> lock(gGuard);
  gFirstRead = directory;
  return directory;
}

// The end of a folder and a failed read both give null; errno tells them apart. Only the first read
// of each folder counts, so that the count does not depend on how many entries a folder holds.
struct dirent* readdir(DIR* directory) {
  if (firstRead(directory) && shouldFail(kReadFolder, "readdir", nullptr)) return nullptr;
  static auto realReaddir = real<struct dirent* (*)(DIR*)>("readdir");
  return realReaddir(directory);
}

struct dirent64* readdir64(DIR* directory) {
  if (firstRead(directory) && shouldFail(kReadFolder, "readdir64", nullptr)) return nullptr;
  static auto realReaddir64 = real<struct dirent64* (*)(DIR*)>("readdir64");
  return realReaddir64(directory);
}

int stat(const char* path, struct stat* status) noexcept {
  if (shouldFail(kStat, "stat", path)) return -1;
  static auto realStat = real<int (*)(const char*, struct stat*)>("stat");
  return realStat(path, status);
}

int lstat(const char* path, struct stat* status) noexcept {
  if (shouldFail(kStat, "lstat", path)) return -1;
  static auto realLstat = real<int (*)(const char*, struct stat*)>("lstat");
  return realLstat(path, status);
}

int access(const char* path, int mode) noexcept {
  if (shouldFail(kStat, "access", path)) return -1;
  static auto realAccess = real<int (*)(const char*, int)>("access");
  return realAccess(path, mode);
}

}  // extern "C"
