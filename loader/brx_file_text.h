#ifndef KNOBFLIP_LOADER_BRX_FILE_TEXT_H
#define KNOBFLIP_LOADER_BRX_FILE_TEXT_H

#include <cstddef>
#include <cstdio>
#include <memory>

#include "foundation/platform/platform.h"
#include "foundation/ref_object.h"

class Arena;

/// The text of one model file, read at once and then cut into the pieces that become its lines. A
/// piece is terminated where it lies, so that its line can keep it there instead of copying it. The
/// text is memory of its own, let go with the text: the table of the file's lines retains it, and
/// a tree lets go of the text of a file that its correction never writes out again.
class BRXFileText : public RefObject {
 public:
  /// What one read of a line of at most 2047 characters gives: the text up to its first NUL and,
  /// unless the piece continues, without its line end. The text lies in the text read, or, for a
  /// piece that continues, in the arena.
  struct Piece {
    const char* text;
    /// The length of TEXT.
    std::size_t length;
    /// The next piece goes on with the same physical line, which was too long for one read.
    bool continues;
    /// The text holds a carriage return followed by more text: one that is no part of its line
    /// end, as in a file whose lines a carriage return alone ends.
    bool loneCarriageReturn;
  };

  /// The most characters of a line that one read takes; a longer line becomes several pieces.
  static constexpr std::size_t kPieceLength = 2047;

  /// How much more than the size reported when it is opened a file may hold (it may grow while
  /// it is read): 1 MiB.
  static constexpr std::size_t kGrowthAllowance = 1024 * 1024;

  /// A new text (count 1, owned by the caller) holding FILE, which nothing was read from yet, or
  /// nothing for null; the copies of pieces that continue go into ARENA, which it retains. OPENED,
  /// when given, is what the system reported of FILE as it opened; otherwise the system is asked
  /// here. ERROR gets 0, the errno of a read error that ended the text before the end of the file, or
  /// EFBIG, with an empty text, when the file holds more than its reported size and the allowance.
  static BRXFileText* read(std::FILE* file, Arena* arena, int* error,
                           const platform::FileFacts* opened = nullptr);

  /// What the system reported of the file the text was read from; null when it reported nothing.
  const platform::FileFacts* getFileFacts() const { return factsKnown ? &facts : nullptr; }

  /// The text as read, in which the pieces lie, except those that continue (they are copies).
  const char* getBytes() const { return bytes.get(); }
  /// The length of getBytes.
  std::size_t getLength() const { return length; }
  /// Cuts the next piece, from the first one on, into PIECE; false after the last.
  bool nextPiece(Piece* piece);

  void dealloc() override;

 private:
  BRXFileText();
  ~BRXFileText() override = default;

  Arena* arena;
  // The text of the file and one byte more; null for no file.
  std::unique_ptr<char[]> bytes;
  std::size_t length;
  // Where the next piece starts.
  std::size_t next;
  platform::FileFacts facts;
  bool factsKnown;
};

#endif
