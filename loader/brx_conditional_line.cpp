#include "loader/brx_conditional_line.h"

BRXConditionalLine::BRXConditionalLine(BRXModel* ownerModel, const char* line, int32_t lineNumber, Arena* arena)
    : BRXLineLine(ownerModel, line, lineNumber, arena) {}

RefObject* BRXConditionalLine::copy() { return new BRXConditionalLine(*this); }

bool BRXConditionalLine::parse() {
  float floats[kMaxFloats];
  if (!readPoints(12, "Error parsing conditional line line.", floats)) {
    return false;
  }
  // The edge takes the first six numbers; the two control points follow it in the room for points.
  storePoints(floats + 3 * pointCount(), pointCount(), controlPointCount());
  return true;
}

BRXLineType BRXConditionalLine::getLineType() const { return BRXLineTypeConditionalLine; }

const Vec3* BRXConditionalLine::getControlPoints() const { return storedPoints(pointCount()); }

int BRXConditionalLine::controlPointCount() const { return 2; }
