/*
 * Gathers small pieces in a fixed buffer and passes those of its size or more straight to the
 * file.
 */
#include "app/copy_output.h"

#include <cstring>

CopyOutput::CopyOutput(std::FILE* file) : file(file), buffer(new char[kSize]), used(0), failed(false) {
  std::setvbuf(file, nullptr, _IONBF, 0);
}

bool CopyOutput::write(const char* text, std::size_t length) {
  if (used + length > kSize && !flush()) return false;
  // Nothing is left in the buffer here, so the bytes stay in order.
  if (length >= kSize) {
    failed = std::fwrite(text, 1, length, file) != length;
    return !failed;
  }
  std::memcpy(buffer.get() + used, text, length);
  used += length;
  return !failed;
}

char* CopyOutput::reserve(std::size_t size) {
  if (used + size > kSize && !flush()) return nullptr;
  return failed ? nullptr : buffer.get() + used;
}

bool CopyOutput::flush() {
  if (!failed && used > 0) failed = std::fwrite(buffer.get(), 1, used, file) != used;
  // Emptied even on failure, so later small pieces still fit.
  used = 0;
  return !failed;
}
