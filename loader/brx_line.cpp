#include "loader/brx_line.h"

#include <cstdarg>

#include "foundation/string_utils.h"
#include "loader/brx_blank_line.h"
#include "loader/brx_comment_line.h"
#include "loader/brx_conditional_line.h"
#include "loader/brx_line_line.h"
#include "loader/brx_line_scanner.h"
#include "loader/brx_model.h"
#include "loader/brx_model_line.h"
#include "loader/brx_quad_line.h"
#include "loader/brx_triangle_line.h"
#include "loader/brx_unparsed_line.h"

namespace {

bool isBlankOrTab(char c) { return c == ' ' || c == '\t'; }

bool consistsOfBlanks(const char* text) {
  for (; *text != '\0'; ++text) {
    if (!isBlankOrTab(*text)) return false;
  }
  return true;
}

}  // namespace

BRXLine* BRXLine::createLine(BRXModel* ownerModel, const char* line, int32_t lineNumber,
                             RefObject* textOwner) {
  if (line == nullptr || line[0] == '\0') return new BRXBlankLine(ownerModel, line, lineNumber, textOwner);
  // Only the leading integer decides the class; whether the rest fits is for parse to find out.
  // A line that starts with no number keeps the code -1.
  int32_t code = -1;
  BRXLineScanner(line).readDecimal(&code);
  switch (code) {
    case BRXLineTypeComment:
      return new BRXCommentLine(ownerModel, line, lineNumber, textOwner);
    case BRXLineTypeModel:
      return new BRXModelLine(ownerModel, line, lineNumber, textOwner);
    case BRXLineTypeLine:
      return new BRXLineLine(ownerModel, line, lineNumber, textOwner);
    case BRXLineTypeTriangle:
      return new BRXTriangleLine(ownerModel, line, lineNumber, textOwner);
    case BRXLineTypeQuad:
      return new BRXQuadLine(ownerModel, line, lineNumber, textOwner);
    case BRXLineTypeConditionalLine:
      return new BRXConditionalLine(ownerModel, line, lineNumber, textOwner);
    default:
      if (consistsOfBlanks(line)) return new BRXBlankLine(ownerModel, line, lineNumber, textOwner);
      return new BRXUnparsedLine(ownerModel, line, lineNumber, textOwner);
  }
}

BRXLine::BRXLine(BRXModel* ownerModel, const char* line, int32_t lineNumber, RefObject* textOwner)
    : parentModel(ownerModel),
      line(textOwner != nullptr ? line : duplicateString(line, 0)),
      textOwner(retainObject(textOwner)),
      lineNumber(lineNumber),
      error(nullptr),
      valid(true),
      continuation(false),
      cutShort(false) {}

// A copy starts its own reference count; the recorded error is shared.
BRXLine::BRXLine(const BRXLine& source)
    : RefObject(),
      parentModel(source.parentModel),
      line(duplicateString(source.line, 0)),
      textOwner(nullptr),
      lineNumber(source.lineNumber),
      error(static_cast<BRXLoadError*>(retainObject(source.error))),
      valid(source.valid),
      continuation(source.continuation),
      cutShort(source.cutShort) {}

void BRXLine::dealloc() {
  dropLine();
  releaseObject(error);
  error = nullptr;
  RefObject::dealloc();
}

BRXLoadError* BRXLine::getError() const { return error; }

void BRXLine::print(int) {}

bool BRXLine::isDrawingLine() const { return false; }

BRXModel* BRXLine::getOwnerModel() const { return parentModel; }

bool BRXLine::isValid() const { return valid; }

void BRXLine::clearLine() { dropLine(); }

void BRXLine::dropLine() {
  if (textOwner != nullptr) {
    textOwner->release();
    textOwner = nullptr;
  } else {
    delete[] line;
  }
  line = nullptr;
}

void BRXLine::setError(BRXErrorType type, const char* format, ...) {
  releaseObject(error);
  va_list arguments;
  va_start(arguments, format);
  error = parentModel->makeLineErrorV(type, this, format, arguments);
  va_end(arguments);
}
