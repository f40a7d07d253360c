#include "loader/brx_conditional_line.h"

BRXConditionalLine::BRXConditionalLine(BRXModel* ownerModel, const char* line, int32_t lineNumber)
    : BRXLineLine(ownerModel, line, lineNumber), controlPoints(nullptr) {}

BRXConditionalLine::BRXConditionalLine(const BRXConditionalLine& source)
    : BRXLineLine(source), controlPoints(duplicatePoints(source.controlPoints, source.controlPointCount())) {}

RefObject* BRXConditionalLine::copy() { return new BRXConditionalLine(*this); }

void BRXConditionalLine::dealloc() {
  delete[] controlPoints;
  controlPoints = nullptr;
  BRXLineLine::dealloc();
}

bool BRXConditionalLine::parse() {
  float floats[kMaxFloats];
  if (!readPoints(12, "Error parsing conditional line line.", floats)) {
    return false;
  }
  // The edge takes the first six numbers; the two control points follow.
  delete[] controlPoints;
  controlPoints = makePoints(floats + 3 * pointCount(), controlPointCount());
  return true;
}

BRXLineType BRXConditionalLine::getLineType() const { return BRXLineTypeConditionalLine; }

const Vec3* BRXConditionalLine::getControlPoints() const { return controlPoints; }

int BRXConditionalLine::controlPointCount() const { return 2; }
