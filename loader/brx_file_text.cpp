#include "loader/brx_file_text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "foundation/string_utils.h"

namespace {

// Lines are read 2047 characters at a time; a longer physical line becomes several pieces.
constexpr std::size_t kPieceLength = 2047;
// The first size of the buffer that files are read into; it grows to hold the largest file.
constexpr std::size_t kFirstReadSize = 64 * 1024;

}  // namespace

BRXFileText::BRXFileText() : bytes(nullptr), length(0), next(0) {}

void BRXFileText::dealloc() {
  delete[] bytes;
  bytes = nullptr;
  RefObject::dealloc();
}

BRXFileText* BRXFileText::read(std::FILE* file, int* error) {
  BRXFileText* text = new BRXFileText();
  *error = 0;
  if (file == nullptr) return text;
  // Read into one buffer kept for every file, then copied into a text of the exact size: no file
  // is read while another is.
  static std::vector<char> buffer(kFirstReadSize);
  // Unbuffered, the library reads straight into the buffer instead of through one of its own.
  std::setvbuf(file, nullptr, _IONBF, 0);
  std::size_t length = 0;
  for (;;) {
    length += std::fread(buffer.data() + length, 1, buffer.size() - length, file);
    if (length < buffer.size()) break;
    buffer.resize(buffer.size() * 2);
  }
  if (std::ferror(file)) *error = errno != 0 ? errno : EIO;
  // One byte more, for the terminator of the last piece.
  text->bytes = new char[length + 1];
  if (length != 0) std::memcpy(text->bytes, buffer.data(), length);
  text->length = length;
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
