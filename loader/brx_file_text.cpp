#include "loader/brx_file_text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "foundation/string_utils.h"

namespace {

// Lines are read 2047 characters at a time; a longer physical line becomes several pieces.
constexpr std::size_t kPieceLength = 2047;
// Where the size of the rest of a file cannot be found out, its text starts with this much room.
constexpr std::size_t kUnknownSizeRoom = 16 * 1024;

}  // namespace

BRXFileText::BRXFileText() : bytes(nullptr), length(0), capacity(0), next(0) {}

void BRXFileText::dealloc() {
  delete[] bytes;
  bytes = nullptr;
  RefObject::dealloc();
}

void BRXFileText::reserve(std::size_t newCapacity) {
  char* grown = new char[newCapacity];
  if (length != 0) std::memcpy(grown, bytes, length);
  delete[] bytes;
  bytes = grown;
  capacity = newCapacity;
}

BRXFileText* BRXFileText::read(std::FILE* file, int* error) {
  BRXFileText* text = new BRXFileText();
  *error = 0;
  if (file == nullptr) return text;
  // Unbuffered, the library reads straight into the text instead of through a buffer of its own.
  std::setvbuf(file, nullptr, _IONBF, 0);
  std::size_t room = kUnknownSizeRoom;
  const long start = std::ftell(file);
  if (start >= 0 && std::fseek(file, 0, SEEK_END) == 0) {
    const long end = std::ftell(file);
    if (std::fseek(file, start, SEEK_SET) != 0) {
      *error = errno;
      return text;
    }
    // One byte more than the file holds, so that the read reaching its end comes out short.
    if (end >= start) room = static_cast<std::size_t>(end - start) + 1;
  }
  // And one byte behind the text, for the terminator of the last piece.
  text->reserve(room + 1);
  for (;;) {
    const std::size_t wanted = text->capacity - 1 - text->length;
    const std::size_t got = std::fread(text->bytes + text->length, 1, wanted, file);
    text->length += got;
    if (got < wanted) break;
    text->reserve(text->capacity * 2);
  }
  if (std::ferror(file)) *error = errno != 0 ? errno : EIO;
  return text;
}

bool BRXFileText::nextPiece(Piece* piece) {
  if (next >= length) return false;
  char* const start = bytes + next;
  const std::size_t available = std::min(length - next, kPieceLength);
  const char* lineFeed = static_cast<const char*>(std::memchr(start, '\n', available));
  char* end = start + (lineFeed == nullptr ? available : static_cast<std::size_t>(lineFeed - start) + 1);
  char* const textEnd = bytes + length;
  // A piece that filled a read without its line end goes on in the next piece; its last
  // characters are text, even a carriage return, unless the line feed follows right here. As a
  // read into a C string leaves it, the piece ends at its first NUL.
  const bool full =
      lineFeed == nullptr && available == kPieceLength && std::memchr(start, '\0', kPieceLength) == nullptr;
  piece->continues = full && end < textEnd && *end != '\n';
  if (full && end < textEnd && !piece->continues) ++end;
  next = static_cast<std::size_t>(end - bytes);
  if (piece->continues) {
    cutPiece.assign(start, kPieceLength);
    piece->text = cutPiece.c_str();
    piece->inText = false;
    return true;
  }
  // The line feed becomes the terminator; at the end of the text the byte kept behind it does. A
  // piece that stops at neither has a NUL of its own.
  if (end[-1] == '\n') {
    end[-1] = '\0';
  } else if (end == textEnd) {
    *end = '\0';
  }
  trimLineEnd(start);
  piece->text = start;
  piece->inText = true;
  return true;
}
