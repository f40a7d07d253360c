#ifndef KNOBFLIP_LOADER_LIBRARY_ARCHIVE_TESTING_H
#define KNOBFLIP_LOADER_LIBRARY_ARCHIVE_TESTING_H

#include <functional>
#include <string>

/// The archive of the complete LDraw library beside the repository; empty when it is not there or
/// cannot be unpacked here, and tests that need it are skipped.
std::string completeLibraryArchive();

/// Calls VISIT with the name and contents of every regular file of the archive ARCHIVE (tar
/// compressed with xz), in the order the archive holds them, while it unpacks; whether the whole
/// archive was read.
bool forEachFileOfArchive(const std::string& archive,
                          const std::function<void(const std::string& name, const std::string& contents)>& visit);

#endif
