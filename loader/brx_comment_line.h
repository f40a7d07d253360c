#ifndef KNOBFLIP_LOADER_BRX_COMMENT_LINE_H
#define KNOBFLIP_LOADER_BRX_COMMENT_LINE_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "loader/brx_line.h"

class StringArray;

/// A line of type 0: a comment or a meta-command. Its text is normalised once (blanks trimmed
/// and collapsed, tabs made blanks) and split into the words after the leading "0 ". A later piece
/// of a long line that continues text before it is no meta-command: each test for one is false.
class BRXCommentLine : public BRXLine {
 public:
  BRXCommentLine(BRXModel* ownerModel, const char* line, int32_t lineNumber, Arena* arena = nullptr);

  RefObject* copy() override;
  void dealloc() override;
  /// Always true: any comment is acceptable.
  bool parse() override;
  BRXLineType getLineType() const override;
  void moveTextOutOf(const char* begin, const char* end) override;

  /// For "0 FILE name", writes the name into BUFFER, cut to BUFFERSIZE - 1 characters, and
  /// returns true. With BUFFERSIZE 0 it only tests and BUFFER may be null.
  virtual bool getSectionName(char* buffer, size_t bufferSize) const;
  /// True for "0 NOFILE", which ends an MPD section.
  virtual bool isNoFileLine() const;
  /// True for the official and unofficial "Part" and "Element" declarations, in any letter case.
  virtual bool declaresPart() const;
  /// True for a "0 BFC " meta-command (case-sensitive).
  virtual bool isBFCLine() const;
  /// True if COMMAND is one of the words after BFC of a BFC meta-command (case-sensitive).
  virtual bool hasBFCWord(std::string_view command) const;

  const char* getNormalizedText() const { return normalizedText; }
  /// The words after the leading two characters; never null.
  StringArray* getWords() const;

 protected:
  BRXCommentLine(const BRXCommentLine& source);
  ~BRXCommentLine() override = default;

 private:
  void normalize();
  std::string_view normalized() const;
  /// The normalised text where the line may be a meta-command; empty for a later piece of a long
  /// line that continues the text of the pieces before it.
  std::string_view commandText() const;
  /// The normalised text from its third character on, where the words are; empty when it is shorter.
  std::string_view wordText() const;

  // First, where it fills the room that the base leaves before the pointers.
  uint32_t normalizedLength;
  // The line's own text where that is normalised already and lies in an arena.
  const char* normalizedText;
  // Made on first request: the predicates read the words in the normalised text itself.
  mutable StringArray* words;
};

#endif
