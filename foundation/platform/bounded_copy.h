#ifndef KNOBFLIP_FOUNDATION_PLATFORM_BOUNDED_COPY_H
#define KNOBFLIP_FOUNDATION_PLATFORM_BOUNDED_COPY_H

#include <cstddef>
#include <cstring>
#include <string>

namespace platform {

/// Copies LENGTH bytes of TEXT and a terminator into BUFFER of SIZE bytes. Returns false and
/// writes nothing when they do not fit.
inline bool copyBounded(const char* text, std::size_t length, char* buffer, std::size_t size) {
  if (buffer == nullptr || length >= size) return false;
  std::memcpy(buffer, text, length);
  buffer[length] = '\0';
  return true;
}

/// Copies TEXT and a terminator into BUFFER of SIZE bytes; false, writing nothing, when too long.
inline bool copyBounded(const std::string& text, char* buffer, std::size_t size) {
  return copyBounded(text.data(), text.size(), buffer, size);
}

}  // namespace platform

#endif
