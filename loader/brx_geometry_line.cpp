/*
 * Parses and keeps the points of the geometry lines. A subclass's parse gives readPoints its
 * number count and error text, and the points land in an array inside the line. The hasPoints flag
 * guards the pointers handed out, so they stay null until a parse succeeds.
 */
#include "loader/brx_geometry_line.h"

#include "loader/brx_line_scanner.h"

BRXGeometryLine::BRXGeometryLine(BRXModel* ownerModel, const char* line, int32_t lineNumber, Arena* arena)
    : BRXDrawLine(ownerModel, line, lineNumber, arena), hasPoints(false), colorNumber(0) {}

BRXGeometryLine::BRXGeometryLine(const BRXGeometryLine& source)
    : BRXDrawLine(source),
      hasPoints(source.hasPoints),
      colorNumber(source.colorNumber),
      storage(source.storage) {}

const Vec3* BRXGeometryLine::getPoints() const { return storedPoints(0); }

const Vec3* BRXGeometryLine::getControlPoints() const { return nullptr; }

int32_t BRXGeometryLine::getColorNumber() const { return colorNumber; }

bool BRXGeometryLine::readPoints(int floatCount, const char* message, float* floats) {
  int32_t lineType = 0;
  BRXLineScanner scanner(getLine());
  scanner.readDecimal(&lineType);
  scanner.readInteger(&colorNumber);
  for (int k = 0; k < floatCount; ++k) scanner.readFloat(&floats[k]);
  // Line type and colour add two conversions, so six coordinates must give 8. The scanner stops at
  // its first failure, so a bad colour falls short here too.
  if (scanner.count() != floatCount + 2) {
    setValid(false);
    setError(BRXErrorParse, "%s", message);
    return false;
  }
  storePoints(floats, 0, pointCount());
  hasPoints = true;
  return true;
}

void BRXGeometryLine::storePoints(const float* floats, int first, int count) {
  for (int k = 0; k < count; ++k) {
    storage[first + k] = Vec3(floats[3 * k], floats[3 * k + 1], floats[3 * k + 2]);
  }
}
