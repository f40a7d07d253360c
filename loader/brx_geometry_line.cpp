/*
 * Parses the text of a geometry line into a colour number and points kept in the object, whose
 * accessors then answer by the type and validity of the latest read.
 */
#include "loader/brx_geometry_line.h"

#include "loader/brx_line_scanner.h"

bool BRXGeometryLine::read(BRXLineType lineType, const char* text) {
  // Set before anything else, as pointCount() below goes by it.
  type = lineType;
  colorNumber = 0;
  // A conditional line has two points and two control points: twelve numbers, as a quad has.
  const int floatCount = type == BRXLineTypeConditionalLine ? kMaxFloats : 3 * pointCount();
  float floats[kMaxFloats];
  int32_t typeRead = 0;
  BRXLineScanner scanner(text);
  scanner.readDecimal(&typeRead);
  scanner.readInteger(&colorNumber);
  for (int k = 0; k < floatCount; ++k) scanner.readFloat(&floats[k]);
  // The line type and colour number count too: a triangle needs 3 * 3 + 2 = 11.
  valid = scanner.count() == floatCount + 2;
  // After a failure storage may still hold an earlier read's points; valid hides them.
  if (valid) {
    for (int k = 0; k < floatCount / 3; ++k) storage[k] = Vec3(floats[3 * k], floats[3 * k + 1], floats[3 * k + 2]);
  }
  return valid;
}

int BRXGeometryLine::pointCount() const {
  switch (type) {
    case BRXLineTypeTriangle:
      return 3;
    case BRXLineTypeQuad:
      return 4;
    default:
      return 2;
  }
}

const Vec3* BRXGeometryLine::getControlPoints() const {
  return valid && type == BRXLineTypeConditionalLine ? &storage[2] : nullptr;
}

// Goes by the type alone, so it gives a message even after a read that succeeded.
const char* BRXGeometryLine::getErrorMessage() const {
  switch (type) {
    case BRXLineTypeTriangle:
      return "Error parsing triangle line.";
    case BRXLineTypeQuad:
      return "Error parsing quad line.";
    case BRXLineTypeConditionalLine:
      return "Error parsing conditional line line.";
    default:
      return "Error parsing line line.";
  }
}
