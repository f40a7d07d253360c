/*
 * Stands for a line of unknown type: parse examines nothing, sets an error on the line and returns
 * false for any text.
 */
#include "loader/brx_unparsed_line.h"

BRXUnparsedLine::BRXUnparsedLine(BRXModel* ownerModel, const char* line, int32_t lineNumber, Arena* arena)
    : BRXLine(ownerModel, line, lineNumber, arena) {}

RefObject* BRXUnparsedLine::copy() { return new BRXUnparsedLine(*this); }

bool BRXUnparsedLine::parse() {
  setError(BRXErrorParse, "Couldn't parse line.");
  return false;
}

BRXLineType BRXUnparsedLine::getLineType() const { return BRXLineTypeUnparsed; }
