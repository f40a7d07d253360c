/*
 * Reads a triangle through readPoints of the base class, which gets the count of numbers and the
 * error text.
 */
#include "loader/brx_triangle_line.h"

BRXTriangleLine::BRXTriangleLine(BRXModel* ownerModel, const char* line, int32_t lineNumber, Arena* arena)
    : BRXGeometryLine(ownerModel, line, lineNumber, arena) {}

RefObject* BRXTriangleLine::copy() { return new BRXTriangleLine(*this); }

bool BRXTriangleLine::parse() {
  float floats[kMaxFloats];
  // Nine is three coordinates for each point that pointCount reports.
  return readPoints(9, "Error parsing triangle line.", floats);
}

BRXLineType BRXTriangleLine::getLineType() const { return BRXLineTypeTriangle; }

int BRXTriangleLine::pointCount() const { return 3; }
