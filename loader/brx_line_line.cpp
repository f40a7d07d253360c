/*
 * Reads an edge by asking readPoints for six numbers, two points of three; the local array is only
 * scratch space, since the line stores the points itself.
 */
#include "loader/brx_line_line.h"

BRXLineLine::BRXLineLine(BRXModel* ownerModel, const char* line, int32_t lineNumber, Arena* arena)
    : BRXGeometryLine(ownerModel, line, lineNumber, arena) {}

RefObject* BRXLineLine::copy() { return new BRXLineLine(*this); }

bool BRXLineLine::parse() {
  float floats[kMaxFloats];
  return readPoints(6, "Error parsing line line.", floats);
}

BRXLineType BRXLineLine::getLineType() const { return BRXLineTypeLine; }

int BRXLineLine::pointCount() const { return 2; }
