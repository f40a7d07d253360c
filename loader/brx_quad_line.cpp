/*
 * Supplies the four-point case of a geometry line, leaving the reading to the shared readPoints.
 */
#include "loader/brx_quad_line.h"

BRXQuadLine::BRXQuadLine(BRXModel* ownerModel, const char* line, int32_t lineNumber, Arena* arena)
    : BRXGeometryLine(ownerModel, line, lineNumber, arena) {}

RefObject* BRXQuadLine::copy() { return new BRXQuadLine(*this); }

bool BRXQuadLine::parse() {
  float floats[kMaxFloats];
  // 4 points of 3 coordinates make 12, in step with pointCount.
  return readPoints(12, "Error parsing quad line.", floats);
}

BRXLineType BRXQuadLine::getLineType() const { return BRXLineTypeQuad; }

int BRXQuadLine::pointCount() const { return 4; }
