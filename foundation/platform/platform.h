#ifndef KNOBFLIP_FOUNDATION_PLATFORM_PLATFORM_H
#define KNOBFLIP_FOUNDATION_PLATFORM_PLATFORM_H

#include <cstddef>

/// Operating-system services beyond the C library. Each function has one implementation per
/// system, in platform_posix.cpp and platform_windows.cpp; nothing else in the tree tests for one.
namespace platform {

/// Writes the working directory, as the system reports it, into BUFFER of SIZE bytes.
/// Returns false when it cannot be read or does not fit.
bool currentDirectory(char* buffer, std::size_t size);

/// Makes PATH the working directory. Returns false when it cannot be entered.
bool changeDirectory(const char* path);

}  // namespace platform

#endif
