#ifndef KNOBFLIP_LOADER_BRX_LINE_H
#define KNOBFLIP_LOADER_BRX_LINE_H

#include <cstddef>
#include <cstdint>

#include "foundation/printf_format.h"
#include "foundation/ref_object.h"
#include "loader/brx_load_error.h"

class Arena;
class BRXModel;

/// The kind of a line of a model file: the LDraw line types 0 to 5, then blank and unreadable lines.
enum BRXLineType : int32_t {
  BRXLineTypeComment = 0,
  BRXLineTypeModel = 1,
  BRXLineTypeLine = 2,
  BRXLineTypeTriangle = 3,
  BRXLineTypeQuad = 4,
  BRXLineTypeConditionalLine = 5,
  BRXLineTypeBlank = 6,
  BRXLineTypeUnparsed = 7,
};

/// One line of a model file that the tool interprets, owned by its file's line table: every line
/// but a geometry line (types 2 to 5), of which the table keeps the text alone (see
/// BRXGeometryLine). The subclass is chosen by the line's leading number and interprets the text
/// in parse.
class BRXLine : public RefObject {
 public:
  /// The kind of line that LINE is. Only the leading integer decides it, or, where there is none,
  /// whether the rest is blank; whether the rest fits is for parse to find out.
  static BRXLineType typeOf(const char* line);
  /// A new line (count 1, owned by the caller) of the class that typeOf(LINE) selects; null for a
  /// geometry line, which has no object. The line copies LINE; given an ARENA that holds LINE, it
  /// is placed in the arena beside its text instead, and retains it. TYPE, when given, gets
  /// typeOf(LINE).
  static BRXLine* createLine(BRXModel* ownerModel, const char* line, int32_t lineNumber,
                             Arena* arena = nullptr, BRXLineType* type = nullptr);

  void dealloc() override;

  /// Interprets the text; false means the line is unusable and getError describes why.
  virtual bool parse() = 0;
  /// The error recorded by a failed parse, or null; the line keeps its reference.
  virtual BRXLoadError* getError() const;
  /// Writes this line's part of the model-tree dump; only a model line writes anything.
  virtual void print(int indent);
  virtual BRXLineType getLineType() const = 0;
  /// True for the LDraw drawing lines, types 1 to 5.
  virtual bool isDrawingLine() const;
  /// The model whose file holds the line; not retained.
  virtual BRXModel* getOwnerModel() const;
  virtual bool isValid() const;
  /// Frees the text; getLine is null afterwards.
  virtual void clearLine();
  /// Copies the text of the line into memory of its own where it lies in [BEGIN, END), the text of
  /// a file that is about to be let go of.
  virtual void moveTextOutOf(const char* begin, const char* end);
  /// Records the error that the owner model builds from TYPE and the printf-style message,
  /// replacing any error recorded before. The line must have an owner model.
  virtual void setError(BRXErrorType type, const char* format, ...) KNOBFLIP_PRINTF_FORMAT(3);

  /// The text as read, without its line end; null after clearLine.
  const char* getLine() const { return line; }
  /// The 1-based number of the line in its file.
  int32_t getLineNumber() const { return lineNumber; }
  /// Whether this text is a later piece of a physical line too long to read at once: it belongs
  /// after the text of the line before it, with no line end between them.
  bool isContinuation() const { return continuation; }
  void setContinuation(bool continuesPrevious) { continuation = continuesPrevious; }
  /// Whether the physical line goes on in the next piece: this text is cut short where the reader
  /// stopped.
  bool isCutShort() const { return cutShort; }
  void setCutShort(bool goesOn) { cutShort = goesOn; }
  /// Whether this later piece is where the text of its physical line starts, every piece before it
  /// being blank: a renderer, which reads the line whole, takes the line's type from this piece.
  bool startsLate() const { return lateStart; }
  void setStartsLate(bool afterBlankPieces) { lateStart = afterBlankPieces; }
  /// Whether a renderer, reading the physical line whole, takes the line's kind from this piece: the
  /// first piece, or a later one that starts late. Any other later piece is text of the line before.
  bool startsItsLine() const { return !continuation || lateStart; }

 protected:
  /// Copies LINE, or, built in ARENA, keeps it there and retains the arena; no error, valid.
  BRXLine(BRXModel* ownerModel, const char* line, int32_t lineNumber, Arena* arena);
  /// Same owner, number, validity and (shared) error; the text is duplicated.
  BRXLine(const BRXLine& source);
  BRXLine& operator=(const BRXLine&) = delete;
  ~BRXLine() override = default;

  void setValid(bool isValidNow) { valid = isValidNow; }
  /// Room for SIZE bytes of text that the line keeps beside its own: in its arena when it lies in
  /// one, else on the heap. Given back through freeText.
  char* allocateText(std::size_t size);
  /// Gives back TEXT from allocateText, or the line's own text; in an arena it goes with the arena.
  void freeText(const char* text);
  /// Whether the line and its text lie in an arena, where they stay as long as the line.
  bool isInArena() const { return arena != nullptr; }

 private:
  /// Frees the text, unless it lies in the arena.
  void dropLine();

  // First, where it fills the room that the reference count leaves before the pointers: millions
  // of lines are held at once.
  int32_t lineNumber;
  BRXModel* parentModel;
  const char* line;
  // The arena that holds this line and its text, retained; null for a line of its own on the heap.
  Arena* arena;
  BRXLoadError* error;
  // One byte for the four, which leaves the classes below room for their own before the next word.
  bool valid : 1;
  bool continuation : 1;
  bool cutShort : 1;
  bool lateStart : 1;
};

#endif
