#ifndef KNOBFLIP_APP_COPY_OUTPUT_H
#define KNOBFLIP_APP_COPY_OUTPUT_H

#include <cstddef>
#include <cstdio>
#include <memory>

/// The bytes of one copy on their way to its file. Lines are gathered in one buffer, which goes to
/// the file whenever it fills, so that a copy of millions of lines costs a few large writes, and a
/// corrected line is formatted straight into it. After a failed write every later one fails too.
class CopyOutput {
 public:
  /// Writes to FILE, which is left open, unbuffered, as this buffers.
  explicit CopyOutput(std::FILE* file);
  CopyOutput(const CopyOutput&) = delete;
  CopyOutput& operator=(const CopyOutput&) = delete;

  /// Appends LENGTH bytes of TEXT; false once a write has failed.
  bool write(const char* text, std::size_t length);
  /// Appends C; false once a write has failed.
  bool put(char c) {
    if (failed || used == kSize) return write(&c, 1);
    buffer[used++] = c;
    return true;
  }
  /// Room for at least SIZE (at most kLargestReserve) bytes at the end, to be written into and then
  /// kept with commit; null once a write has failed.
  char* reserve(std::size_t size);
  /// Keeps the bytes from the room that reserve gave up to END.
  void commit(const char* end) { used = static_cast<std::size_t>(end - buffer.get()); }
  /// Writes what is gathered to the file; false when this or an earlier write failed.
  bool flush();

  /// The most that reserve can give.
  static constexpr std::size_t kLargestReserve = 4 * 1024;

 private:
  static constexpr std::size_t kSize = 64 * 1024;

  std::FILE* file;
  std::unique_ptr<char[]> buffer;
  std::size_t used;
  bool failed;
};

#endif
