#ifndef KNOBFLIP_LOADER_BRX_SUB_FILE_SEARCH_H
#define KNOBFLIP_LOADER_BRX_SUB_FILE_SEARCH_H

#include <cstddef>
#include <cstdio>
#include <string>

#include "foundation/platform/platform.h"

/// The places where a sub-file reference is searched, in the order they are tried.
enum BRXSubFilePlace : int {
  BRXSubFileAsGiven = 0,
  BRXSubFileInP = 1,
  BRXSubFileInParts = 2,
  BRXSubFileInModels = 3,
  BRXSubFileNowhere = 4,
  // A candidate is there but could not be opened, and no later one could be.
  BRXSubFileUnreadable = 5,
};

/// The path tried for NAME at PLACE below LIBRARYDIRECTORY: NAME itself, or "%s/P/%s",
/// "%s/PARTS/%s", "%s/MODELS/%s".
std::string subFileCandidate(BRXSubFilePlace place, const char* libraryDirectory, const char* name);

/// Opens (any letter case) the first candidate for NAME that is a regular file and writes its
/// path as found on disk into PATH of SIZE bytes, else the last path tried (cut to fit). PLACE
/// gets where it was found, BRXSubFileNowhere with a null result, or BRXSubFileUnreadable when a
/// candidate exists but could not be opened or is no regular file (a folder, pipe or device, never
/// read): PATH then names it as found on disk and errno gives the reason of its failed open
/// (platform::describeError gives the words). Candidates that the folder listings lack are passed
/// over without trying them on disk. NAME as given is searched from WORKINGDIRECTORY when it is
/// known (the working directory, as the system reports it), else the system is asked. FACTS, when
/// given, gets what the system reported of the file opened.
std::FILE* openFirstSubFileCandidate(const char* libraryDirectory, const char* name, char* path,
                                     std::size_t size, BRXSubFilePlace* place,
                                     const char* workingDirectory = nullptr,
                                     platform::FileFacts* facts = nullptr);

#endif
