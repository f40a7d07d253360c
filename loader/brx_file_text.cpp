#include "loader/brx_file_text.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "foundation/arena.h"
#include "foundation/platform/platform.h"

namespace {

// The first size of the buffer that files are read into; it grows to hold the largest file.
constexpr std::size_t kFirstReadSize = 64 * 1024;
// What is read beyond a file's limit to see whether it goes on.
constexpr std::size_t kBeyondLimit = 4096;
// No file is read beyond this, whatever size is reported for it.
constexpr std::size_t kReadLimit = std::numeric_limits<std::size_t>::max() / 2;

// The buffer that a file of no reported size, or one that grew after it was opened, is read into;
// it grows to hold the largest.
std::vector<char>& grownBuffer() {
  static std::vector<char> buffer(kFirstReadSize);
  return buffer;
}

// Reads FILE into BUFFER until SIZE bytes are in, the file ends or a read fails (ERROR gets the
// reason); a read that comes back short once ENOUGH bytes are in ends it too. Returns the length.
std::size_t readInto(std::FILE* file, char* buffer, std::size_t size, std::size_t enough, int* error) {
  std::size_t length = 0;
  while (length < size) {
    const std::size_t count = platform::readFromFile(file, buffer + length, size - length, error);
    length += count;
    if (count == 0 || length >= enough) break;
  }
  return length;
}

// Reads the rest of FILE, after the LENGTH bytes at READ, into grownBuffer after a copy of them, up
// to LIMIT and a block beyond; returns the length of the whole.
std::size_t readGrown(std::FILE* file, const char* read, std::size_t length, std::size_t limit, int* error) {
  std::vector<char>& buffer = grownBuffer();
  if (buffer.size() <= length)
    buffer.resize(std::min(std::max(buffer.size() * 2, length + 1), limit + kBeyondLimit));
  if (length != 0) std::memcpy(buffer.data(), read, length);
  for (;;) {
    length += readInto(file, buffer.data() + length, buffer.size() - length, buffer.size(), error);
    if (length < buffer.size() || length > limit) return length;
    // A block beyond the limit shows that the file goes on; some files are read in blocks only.
    buffer.resize(std::min(buffer.size() * 2, limit + kBeyondLimit));
  }
}

// New memory of SIZE bytes in BYTES, in place of what it held. A text is memory of its own, so that
// once let go of it serves the next files read.
char* renew(std::unique_ptr<char[]>* bytes, std::size_t size) {
  bytes->reset(new char[size]);
  return bytes->get();
}

// A copy of the LENGTH bytes at TEXT followed by a NUL, in BYTES in place of what it held.
char* copyInto(std::unique_ptr<char[]>* bytes, const char* text, std::size_t length) {
  char* copy = renew(bytes, length + 1);
  if (length != 0) std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

// Reads FILE whole, as BRXFileText::read describes, into BYTES, for a file reported to hold
// REPORTED bytes (0 when it gives no size). BYTES gets the text followed by a NUL; ERROR gets 0, the
// reason of a failed read, or EFBIG with an empty text. Returns the length.
std::size_t readWhole(std::FILE* file, unsigned long long reported, std::unique_ptr<char[]>* bytes, int* error) {
  // A file is read to its reported size and the allowance beyond, so that one that never ends (as
  // some files of /proc do) cannot fill the memory.
  const std::size_t limit = reported < kReadLimit - BRXFileText::kGrowthAllowance
                                ? static_cast<std::size_t>(reported) + BRXFileText::kGrowthAllowance
                                : kReadLimit;
  // A file that holds what its size says is read straight into a text of that size and one byte
  // more, for the terminator of the last piece; the read that comes back short there has met the
  // end, as the system reads a regular file in full up to its end. One reported as empty, as those
  // of /proc are, may take reads of whole blocks only.
  std::size_t length = 0;
  if (reported != 0) {
    const std::size_t expected = static_cast<std::size_t>(reported);
    char* const text = renew(bytes, expected + 1);
    length = readInto(file, text, expected + 1, expected, error);
    if (length <= expected) text[length] = '\0';
  }
  if (*error == 0 && (reported == 0 || length > static_cast<std::size_t>(reported))) {
    // It has grown since it was opened, or gives no size: read on into a buffer of growing size.
    length = readGrown(file, bytes->get(), length, limit, error);
    if (length <= limit) copyInto(bytes, grownBuffer().data(), length);
  }
  if (length > limit) {
    *error = EFBIG;
    length = 0;
    copyInto(bytes, "", 0);
  }
  return length;
}

// No position.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// The index of the first byte of TEXT from FROM on, before SIZE, that is no higher than a carriage
// return, as a NUL and a line feed are; SIZE when there is none. Sixteen bytes of text at a time
// are passed over in a few instructions where the processor has SSE2 (every x86-64 does), eight
// elsewhere and in what is left of the text; no byte at or after SIZE is read.
std::size_t nextControl(const char* text, std::size_t from, std::size_t size) {
#ifdef __SSE2__
  // Taking a carriage return from a byte, down to no less than zero, leaves zero exactly for the
  // bytes no higher than it.
  const __m128i carriageReturns = _mm_set1_epi8('\r');
  const __m128i zero = _mm_setzero_si128();
  for (; from + sizeof(__m128i) <= size; from += sizeof(__m128i)) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + from));
    const __m128i isControl = _mm_cmpeq_epi8(_mm_subs_epu8(block, carriageReturns), zero);
    const unsigned controls = static_cast<unsigned>(_mm_movemask_epi8(isControl));
    if (controls != 0) return from + static_cast<std::size_t>(__builtin_ctz(controls));
  }
#endif
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  // Added to the low seven bits of a byte, sets its high bit exactly when the byte is above a
  // carriage return, and carries into no other byte.
  constexpr std::uint64_t kToAboveControls = kOnes * (0x80 - ('\r' + 1));
  for (; from + sizeof(std::uint64_t) <= size; from += sizeof(std::uint64_t)) {
    std::uint64_t word;
    std::memcpy(&word, text + from, sizeof word);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    // The first byte of the text in the lowest byte of WORD.
    word = __builtin_bswap64(word);
#endif
    const std::uint64_t controls = ~(((word & ~kHighBits) + kToAboveControls) | word) & kHighBits;
    if (controls != 0) return from + static_cast<std::size_t>(__builtin_ctzll(controls)) / 8;
  }
  while (from < size && static_cast<unsigned char>(text[from]) > '\r') ++from;
  return from;
}

}  // namespace

BRXFileText::BRXFileText()
    : arena(nullptr), length(0), next(0), facts{0, {0, 0}}, factsKnown(false) {}

void BRXFileText::dealloc() {
  releaseObject(arena);
  arena = nullptr;
  bytes.reset();
  RefObject::dealloc();
}

BRXFileText* BRXFileText::read(std::FILE* file, Arena* arena, int* error, const platform::FileFacts* opened) {
  BRXFileText* text = new BRXFileText();
  text->arena = retainObject(arena);
  *error = 0;
  if (file == nullptr) return text;
  if (opened != nullptr) text->facts = *opened;
  text->factsKnown = opened != nullptr || platform::describeOpenFile(file, &text->facts);
  text->length = readWhole(file, text->factsKnown ? text->facts.size : 0, &text->bytes, error);
  return text;
}

bool BRXFileText::nextPiece(Piece* piece) {
  if (next >= length) return false;
  char* const start = bytes.get() + next;
  const std::size_t available = std::min(length - next, kPieceLength);
  // One pass finds where the text stops, at the first line feed or NUL (as a read into a C string
  // leaves it, the piece ends at its first NUL), and the first carriage return before that.
  std::size_t stop = 0;
  std::size_t carriageReturn = kNone;
  for (;;) {
    stop = nextControl(start, stop, available);
    if (stop == available || start[stop] == '\n' || start[stop] == '\0') break;
    if (start[stop] == '\r') {
      if (carriageReturn == kNone) carriageReturn = stop;
      // The usual line end, taken at once.
      if (stop + 1 < available && start[stop + 1] == '\n') {
        ++stop;
        break;
      }
    }
    ++stop;
  }
  // Nearly every line ends at a line feed, or at a carriage return and a line feed, and holds no
  // other carriage return: it is cut there at once.
  if (stop < available && start[stop] == '\n' && (carriageReturn == kNone || carriageReturn + 1 == stop)) {
    piece->length = carriageReturn == kNone ? stop : carriageReturn;
    start[piece->length] = '\0';
    next += stop + 1;
    piece->text = start;
    piece->continues = false;
    piece->loneCarriageReturn = false;
    return true;
  }
  const bool nul = stop < available && start[stop] == '\0';
  const char* lineFeed = stop < available && !nul ? start + stop
                         : nul ? static_cast<const char*>(std::memchr(start + stop, '\n', available - stop))
                               : nullptr;
  char* end = start + (lineFeed == nullptr ? available : static_cast<std::size_t>(lineFeed - start) + 1);
  char* const textEnd = bytes.get() + length;
  // A piece that filled a read without its line end goes on in the next piece; its last
  // characters are text, even a carriage return, unless the line feed follows right here.
  const bool full = lineFeed == nullptr && available == kPieceLength && !nul;
  piece->continues = full && end < textEnd && *end != '\n';
  if (full && end < textEnd && !piece->continues) ++end;
  next = static_cast<std::size_t>(end - bytes.get());
  // A piece that continues ends where the next one starts, so it is terminated in a copy, whose
  // last character is followed by nothing.
  if (piece->continues) {
    piece->text = arena->copyText(start, kPieceLength);
    piece->length = kPieceLength;
    piece->loneCarriageReturn = carriageReturn < kPieceLength - 1;
    return true;
  }
  // Carriage returns before where the text stops are its line end. The terminator takes the place
  // of the line end, of the line feed, of the NUL, or of the byte kept behind the text at its end.
  std::size_t kept = stop;
  while (kept > 0 && start[kept - 1] == '\r') --kept;
  start[kept] = '\0';
  piece->text = start;
  piece->length = kept;
  piece->loneCarriageReturn = carriageReturn < kept;
  return true;
}
