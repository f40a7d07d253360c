/*
 * Represents a line without content: there is nothing to extract, so parsing succeeds without
 * looking at the text.
 */
#include "loader/brx_blank_line.h"

BRXBlankLine::BRXBlankLine(BRXModel* ownerModel, const char* line, int32_t lineNumber, Arena* arena)
    : BRXLine(ownerModel, line, lineNumber, arena) {}

RefObject* BRXBlankLine::copy() { return new BRXBlankLine(*this); }

bool BRXBlankLine::parse() { return true; }

BRXLineType BRXBlankLine::getLineType() const { return BRXLineTypeBlank; }
