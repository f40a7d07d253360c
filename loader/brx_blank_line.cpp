#include "loader/brx_blank_line.h"

BRXBlankLine::BRXBlankLine(BRXModel* ownerModel, const char* line, int32_t lineNumber, RefObject* textOwner)
    : BRXLine(ownerModel, line, lineNumber, textOwner) {}

RefObject* BRXBlankLine::copy() { return new BRXBlankLine(*this); }

bool BRXBlankLine::parse() { return true; }

BRXLineType BRXBlankLine::getLineType() const { return BRXLineTypeBlank; }
