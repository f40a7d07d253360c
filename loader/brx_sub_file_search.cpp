#include "loader/brx_sub_file_search.h"

#include <cerrno>
#include <cstring>

#include "foundation/platform/platform.h"

namespace {

// The folders below the library directory, by place; the first place is the name itself.
const char* const kLibraryFolders[] = {nullptr, "P", "PARTS", "MODELS"};

void copyCut(const std::string& text, char* buffer, std::size_t size) {
  if (size == 0) {
    return;
  }
  std::size_t length = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
}

// Whether an open of a candidate that failed with ERROR failed on something that is there: a file
// that cannot be read, or a folder, pipe or device, which is never read.
bool isUnreadableFile(int error) { return error != 0 && error != ENOENT && error != ENOTDIR; }

}  // namespace

std::string subFileCandidate(BRXSubFilePlace place, const char* libraryDirectory, const char* name) {
  if (place == BRXSubFileAsGiven) {
    return name;
  }
  return std::string(libraryDirectory) + "/" + kLibraryFolders[place] + "/" + name;
}

std::FILE* openFirstSubFileCandidate(const char* libraryDirectory, const char* name, char* path,
                                     std::size_t size, BRXSubFilePlace* place, const char* workingDirectory,
                                     platform::FileFacts* facts) {
  *place = BRXSubFileNowhere;
  std::string candidate;
  std::string refused;
  int refusal = 0;
  for (int i = BRXSubFileAsGiven; i < BRXSubFileNowhere; ++i) {
    BRXSubFilePlace candidatePlace = static_cast<BRXSubFilePlace>(i);
    candidate = subFileCandidate(candidatePlace, libraryDirectory, name);
    // A path that does not fit the buffer is never opened cut short.
    if (candidate.size() >= size) {
      continue;
    }
    // The open writes a path only for an entry that it found.
    path[0] = '\0';
    std::FILE* file = platform::openListedAnyCaseFrom(workingDirectory, candidate.c_str(), path, size, facts);
    if (file == nullptr) {
      // Taken before anything else can change it: the reason shown must be that of the open.
      const int reason = errno;
      // A file that is there but cannot be read must not pass for a missing one: the model would
      // be corrected without it and the run reported as a success.
      if (refusal == 0 && path[0] != '\0' && isUnreadableFile(reason)) {
        refusal = reason;
        refused = path;
      }
      continue;
    }
    *place = candidatePlace;
    return file;
  }
  if (refusal != 0) {
    copyCut(refused, path, size);
    *place = BRXSubFileUnreadable;
    errno = refusal;
    return nullptr;
  }
  copyCut(candidate, path, size);
  return nullptr;
}
