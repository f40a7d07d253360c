#ifndef KNOBFLIP_FOUNDATION_PLATFORM_PLATFORM_H
#define KNOBFLIP_FOUNDATION_PLATFORM_PLATFORM_H

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

/// Operating-system services beyond the C library. Each function has one implementation per
/// system: in platform_windows.cpp, or on POSIX in platform_posix.cpp, any_case_posix.cpp (the
/// letter-case searches), ldraw_ini_posix.cpp (readIniLibraryDirectory) and temporary_file_posix.cpp
/// (the temporaries that copies are written to, and their removal when a run is interrupted).
/// Nothing else in the tree tests for a system.
namespace platform {

// Every text that names a file, folder or variable is UTF-8, as LDraw files store names; on
// Windows the functions below convert at the system's wide-character interface.

/// The program's arguments, its name first, in UTF-8: ARGV as given on POSIX, the wide command line
/// converted on Windows (ARGC and ARGV, in the system's code page, are not used there).
std::vector<std::string> commandLineArguments(int argc, const char* const* argv);

/// Writes the value of the environment variable NAME into VALUE; false when it is not set.
bool environmentVariable(const char* name, std::string* value);

/// Makes a console that standard output or error write to show the UTF-8 text written to it, until
/// the process ends (Windows: the console's output code page; nothing to do on POSIX).
void showUtf8OnConsole();

/// Writes the working directory, as the system reports it, into BUFFER of SIZE bytes.
/// Returns false when it cannot be read or does not fit.
bool currentDirectory(char* buffer, std::size_t size);

/// Makes PATH the working directory, exactly as written. Returns false when it cannot be entered.
bool changeDirectory(const char* path);

/// Makes PATH the working directory; where it does not enter as written, its components are matched
/// against their folders' entries ignoring letter case (POSIX; on Windows the file system does that).
bool changeDirectoryAnyCase(const char* path);

/// The error number that the opening functions below give a path that leads to something other
/// than a regular file: a folder, pipe, device or socket. It is none of the system's numbers.
constexpr int kNotARegularFile = -1;

/// The words for the error number ERROR, kNotARegularFile included; a failure that left no error
/// number still gets a reason.
inline const char* describeError(int error) {
  if (error == kNotARegularFile) return "it is not a regular file";
  return std::strerror(error != 0 ? error : EIO);
}

/// Which existing file a path leads to, as the file system resolves paths (links, letter case, "..");
/// two paths lead to the same file exactly when their identities are equal.
struct FileIdentity {
  unsigned long long volume;
  unsigned long long index;

  bool operator==(const FileIdentity& other) const { return volume == other.volume && index == other.index; }
  bool operator<(const FileIdentity& other) const {
    return volume != other.volume ? volume < other.volume : index < other.index;
  }
};

/// What the system reports of an open regular file.
struct FileFacts {
  /// Its size in bytes.
  unsigned long long size;
  FileIdentity identity;
};

/// Opens the file PATH for reading in binary mode without ever waiting on it: only a regular file
/// (or a link to one) opens, and nothing else is read from; anything else gives null with errno
/// kNotARegularFile. Returns null with errno set when it cannot be opened. FACTS, when given, gets
/// what the system reported of the file as it opened.
std::FILE* openRegularFile(const char* path, FileFacts* facts = nullptr);

/// Writes what the system reports of the open FILE into FACTS; false when it reports nothing.
bool describeOpenFile(std::FILE* file, FileFacts* facts);

/// Reads the next bytes of FILE, up to SIZE of them, into BUFFER with one request to the system,
/// past the stream's own buffer: nothing may have been read from FILE through the stream. Returns
/// how many were read, 0 at the end of the file and on failure; ERROR gets 0, or the reason of
/// the failure.
std::size_t readFromFile(std::FILE* file, void* buffer, std::size_t size, int* error);

/// Opens the file PATH for reading in text mode, as std::fopen does with mode "r". Returns null
/// with errno set when it cannot be opened.
std::FILE* openTextFile(const char* path);

/// Removes the file PATH; never a folder. False on failure, with errno set to the reason.
bool removeFile(const char* path);

/// Opens the regular file PATH as openRegularFile does; where it does not open as written, each component is
/// matched against its folder's entries ignoring ASCII letter case (an exact match first, else the
/// first match in byte order). On success writes the path as found on disk (same form as PATH,
/// relative stays relative) into FOUND of SIZE bytes. Returns null when nothing matches or FOUND is
/// too small; where an entry matches but does not open, FOUND gets its path as found on disk all the
/// same and errno the reason of the failed open. Each folder is listed at most once per process, so
/// an entry made later is found only under its exact name. FACTS as for openRegularFile.
std::FILE* openAnyCase(const char* path, char* found, std::size_t size, FileFacts* facts);
inline std::FILE* openAnyCase(const char* path, char* found, std::size_t size) {
  return openAnyCase(path, found, size, nullptr);
}

/// Opens PATH as openAnyCase does, except that where the folder listings show no entry that
/// matches, nothing is tried on disk: an entry made after its folder was listed is not found. Where
/// a folder on the way cannot be listed, PATH is opened as openAnyCase opens it.
std::FILE* openListedAnyCase(const char* path, char* found, std::size_t size, FileFacts* facts);
inline std::FILE* openListedAnyCase(const char* path, char* found, std::size_t size) {
  return openListedAnyCase(path, found, size, nullptr);
}

/// openListedAnyCase for a caller that knows the working directory, as currentDirectory reports it,
/// to be WORKINGDIRECTORY (null: unknown), so that a relative PATH needs no question to the system.
std::FILE* openListedAnyCaseFrom(const char* workingDirectory, const char* path, char* found,
                                 std::size_t size, FileFacts* facts = nullptr);

/// Reads BaseDirectory of section LDraw from the user's ldraw.ini into BUFFER of SIZE bytes.
/// Returns the length read, 0 (BUFFER empty) when there is no such file, section or key, or when
/// the value does not fit.
std::size_t readIniLibraryDirectory(char* buffer, std::size_t size);

/// The library folders tried when neither the environment nor ldraw.ini names a usable one, in
/// order, ending with a null entry. Settled at the first call (on POSIX from HOME).
const char* const* defaultLibraryDirectories();

/// Makes the relative path PATH absolute against the working directory into BUFFER; an absolute
/// PATH is copied. Returns false when it does not fit or the working directory cannot be read.
bool makeAbsolute(const char* path, char* buffer, std::size_t size);

/// Turns a loader path (separated by '/') into the form shown to users and used for the names of
/// written files, in place: unchanged on POSIX, every '/' a '\' on Windows.
void useNativeSeparators(char* path);

/// Writes the identity of the file PATH leads to into IDENTITY; false when it leads to none.
bool identifyFile(const char* path, FileIdentity* identity);

/// Whether two names in one folder that differ in letter case alone name two files: true on POSIX,
/// false on Windows.
bool fileNamesAreCaseSensitive();

/// Whether the two paths name the same existing file as the file system resolves them.
inline bool isSameFile(const char* first, const char* second) {
  FileIdentity a;
  FileIdentity b;
  return identifyFile(first, &a) && identifyFile(second, &b) && a == b;
}

/// What a path leads to, links followed.
enum class PathKind { kNothing, kRegularFile, kOther, kUnknown };

/// What PATH leads to, asked of the file system without opening it; kUnknown (errno then says
/// why) when that cannot be told. A link counts as what it leads to, and as kOther when that is
/// nothing or another link in a loop. For a regular file IDENTITY, when given, gets its identity.
PathKind pathKind(const char* path, FileIdentity* identity = nullptr);

/// What stands at a path where a folder is wanted. A link counts as in the way, whatever it leads
/// to: it is never followed.
enum class FolderEntry { kNothing, kFolder, kInTheWay, kUnknown };

/// What PATH names, a link at its end not followed; kUnknown (errno then says why) when that
/// cannot be told.
FolderEntry folderEntry(const char* path);

/// Makes the folder PATH, with the permissions of any new folder. False on failure, with errno set.
bool makeFolder(const char* path);

/// Removes the folder PATH if it is empty. False on failure (also when it holds anything), with
/// errno set.
bool removeEmptyFolder(const char* path);

/// Writes the names of the entries of the folder PATH, "." and ".." left out, into NAMES in the
/// order the system lists them; false when it cannot be listed to its end.
bool listFolder(const char* path, std::vector<std::string>* names);

/// Creates and opens for writing (text mode) a new file with a unique name in the folder of
/// PATH, with the permissions of any new file, and writes its name into TEMPORARY of SIZE bytes.
/// Returns null on failure, leaving no file behind. Until it is forgotten, the file is the pending
/// temporary, which removeEveryTemporary removes: an interruption or an allocation failure then
/// leaves no partial file; and it is held as in use, also once FILE is closed, so that
/// removeLeftoverTemporary in another process leaves it alone. The hold ends when it is forgotten or
/// the process ends, however it ends. One temporary is pending at a time: while one is, no other is
/// made (null, errno EBUSY).
std::FILE* createTemporaryBeside(const char* path, char* temporary, std::size_t size);

/// The pending temporary is no longer to be removed: it was moved into place or removed.
void forgetTemporary();

/// Removes the pending temporary, unless it was forgotten, and forgets it.
void removePendingTemporary();

/// Removes the pending temporary and makes no more: for a process about to end. Safe to call from a
/// signal handler.
void removeEveryTemporary();

/// The error number that removeLeftoverTemporary gives a temporary that a live run holds. It is
/// none of the system's numbers.
constexpr int kTemporaryInUse = -2;

/// Removes the temporary PATH (one that temporariesBeside names) unless a live run still holds it
/// (see createTemporaryBeside): false then with errno kTemporaryInUse, and on any other failure with
/// errno set to the reason.
bool removeLeftoverTemporary(const char* path);

/// The names (with the folder of PATH) of the files in the folder of PATH that createTemporaryBeside
/// names as it names the temporaries for PATH: those of runs that ended before they finished.
std::vector<std::string> temporariesBeside(const char* path);

/// Makes an interruption of the run (SIGINT, SIGTERM, SIGHUP on POSIX; Ctrl-C, Ctrl-Break and
/// closing the console on Windows) remove the pending temporary before the process ends as it
/// would have, and makes a file-size limit fail the write instead of ending the process (SIGXFSZ
/// ignored; Windows has no such signal).
void handleInterruptions();

/// Moves FROM over TO in one step, replacing TO if it exists. Returns false on failure, with errno
/// set to the reason.
bool replaceFile(const char* from, const char* to);

}  // namespace platform

#endif
