#include "loader/brx_blank_line.h"

BRXBlankLine::BRXBlankLine(BRXModel* ownerModel, const char* line, int32_t lineNumber)
    : BRXLine(ownerModel, line, lineNumber) {}

RefObject* BRXBlankLine::copy() { return new BRXBlankLine(*this); }

bool BRXBlankLine::parse() { return true; }

BRXLineType BRXBlankLine::getLineType() const { return BRXLineTypeBlank; }
