/*
 * Sorts a line of text by its leading integer, builds the object for that kind, and manages the
 * text and error the object holds. typeOf makes the choice and createLine acts on it, so both
 * agree on each line. Whether a line has an arena decides its memory: without one it owns a heap
 * copy of its text and deletes it, with one it borrows the text and retains the arena. Freeing
 * therefore goes through freeText and dealloc, which test for the arena.
 */
#include "loader/brx_line.h"

#include <cstdarg>
#include <cstring>
#include <functional>
#include <new>

#include "foundation/arena.h"
#include "foundation/string_utils.h"
#include "loader/brx_blank_line.h"
#include "loader/brx_comment_line.h"
#include "loader/brx_line_scanner.h"
#include "loader/brx_model.h"
#include "loader/brx_model_line.h"
#include "loader/brx_unparsed_line.h"

namespace {

bool isBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// Empty text passes too. Other white space, such as a form feed, does not, although the scanner
// skips it.
bool consistsOfBlanks(const char* text) {
  for (; *text != '\0'; ++text) {
    if (!isBlankOrTab(*text)) return false;
  }
  return true;
}

// The leading integer of LINE as the formatted input's "%d" reads it; -1 where it reads none.
int32_t leadingInteger(const char* line) {
  // Nearly every line starts with a digit and a blank, which the scanner need not be asked about.
  if (line[0] >= '0' && line[0] <= '9' && BRXLineScanner::isSpace(line[1])) return line[0] - '0';
  // The scanner leaves this untouched when it fails. A line that really starts with -1 gives the
  // same value, which typeOf treats alike.
  int32_t code = -1;
  BRXLineScanner(line).readDecimal(&code);
  return code;
}

// A new line of class LINECLASS, in ARENA when one is given.
template <typename LineClass>
BRXLine* make(BRXModel* ownerModel, const char* line, int32_t lineNumber, Arena* arena) {
  if (arena == nullptr) return new LineClass(ownerModel, line, lineNumber, nullptr);
  void* memory = arena->allocate(sizeof(LineClass), alignof(LineClass));
  return new (memory) LineClass(ownerModel, line, lineNumber, arena);
}

}  // namespace

BRXLineType BRXLine::typeOf(const char* line) {
  if (line == nullptr || line[0] == '\0') return BRXLineTypeBlank;
  const int32_t code = leadingInteger(line);
  // The check stops at 5 because 6 and 7 name kinds that no number selects: "7 1 2" gives 7 and
  // ends up unparsed, as does "12 0".
  if (code >= BRXLineTypeComment && code <= BRXLineTypeConditionalLine) return static_cast<BRXLineType>(code);
  return consistsOfBlanks(line) ? BRXLineTypeBlank : BRXLineTypeUnparsed;
}

BRXLine* BRXLine::createLine(BRXModel* ownerModel, const char* line, int32_t lineNumber, Arena* arena,
                             BRXLineType* type) {
  const BRXLineType chosen = typeOf(line);
  // Set before the switch, so a caller that gets null for a geometry line still learns its kind.
  if (type != nullptr) *type = chosen;
  switch (chosen) {
    case BRXLineTypeComment:
      return make<BRXCommentLine>(ownerModel, line, lineNumber, arena);
    case BRXLineTypeModel:
      return make<BRXModelLine>(ownerModel, line, lineNumber, arena);
    case BRXLineTypeLine:
    case BRXLineTypeTriangle:
    case BRXLineTypeQuad:
    case BRXLineTypeConditionalLine:
      return nullptr;
    case BRXLineTypeBlank:
      return make<BRXBlankLine>(ownerModel, line, lineNumber, arena);
    case BRXLineTypeUnparsed:
      break;
  }
  return make<BRXUnparsedLine>(ownerModel, line, lineNumber, arena);
}

BRXLine::BRXLine(BRXModel* ownerModel, const char* line, int32_t lineNumber, Arena* arena)
    : lineNumber(lineNumber),
      parentModel(ownerModel),
      line(arena != nullptr ? line : duplicateString(line, 0)),
      arena(retainObject(arena)),
      error(nullptr),
      valid(true),
      continuation(false),
      cutShort(false),
      lateStart(false) {}

// A copy starts its own reference count; the recorded error is shared.
BRXLine::BRXLine(const BRXLine& source)
    : RefObject(),
      lineNumber(source.lineNumber),
      parentModel(source.parentModel),
      line(duplicateString(source.line, 0)),
      arena(nullptr),
      error(static_cast<BRXLoadError*>(retainObject(source.error))),
      valid(source.valid),
      continuation(source.continuation),
      cutShort(source.cutShort),
      lateStart(source.lateStart) {}

void BRXLine::dealloc() {
  dropLine();
  releaseObject(error);
  error = nullptr;
  if (arena == nullptr) {
    RefObject::dealloc();
    return;
  }
  // The memory of a line in an arena is the arena's: the line is destroyed in place, and the arena
  // frees the memory with its last reference.
  Arena* holder = arena;
  // The arena pointer was copied first because the member ends with the object. The release comes
  // last, since it may free the memory the object stood in.
  this->~BRXLine();
  holder->release();
}

BRXLoadError* BRXLine::getError() const { return error; }

void BRXLine::print(int) {}

bool BRXLine::isDrawingLine() const { return false; }

BRXModel* BRXLine::getOwnerModel() const { return parentModel; }

bool BRXLine::isValid() const { return valid; }

void BRXLine::clearLine() { dropLine(); }

void BRXLine::moveTextOutOf(const char* begin, const char* end) {
  const std::less<const char*> before;
  // std::less orders pointers into unrelated buffers, which a plain < need not do. Text starting
  // at begin is moved, text starting at end is not.
  if (line == nullptr || before(line, begin) || !before(line, end)) return;
  const std::size_t length = std::strlen(line);
  char* moved = allocateText(length + 1);
  std::memcpy(moved, line, length + 1);
  line = moved;
}

// Nulling the pointer makes a repeated call harmless, as when dealloc follows clearLine.
void BRXLine::dropLine() {
  freeText(line);
  line = nullptr;
}

char* BRXLine::allocateText(std::size_t size) {
  return arena != nullptr ? static_cast<char*>(arena->allocate(size, 1)) : new char[size];
}

void BRXLine::freeText(const char* text) {
  if (arena == nullptr) delete[] text;
}

// Takes over the new error's reference without retaining it. The valid flag stays as it was;
// setValid changes that separately.
void BRXLine::setError(BRXErrorType type, const char* format, ...) {
  releaseObject(error);
  va_list arguments;
  va_start(arguments, format);
  error = parentModel->makeLineErrorV(type, this, format, arguments);
  va_end(arguments);
}
