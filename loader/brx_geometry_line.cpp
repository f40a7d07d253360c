#include "loader/brx_geometry_line.h"

#include "loader/brx_line_scanner.h"

BRXGeometryLine::BRXGeometryLine(BRXModel* ownerModel, const char* line, int32_t lineNumber, Arena* arena)
    : BRXDrawLine(ownerModel, line, lineNumber, arena), points(nullptr), colorNumber(0) {}

BRXGeometryLine::BRXGeometryLine(const BRXGeometryLine& source)
    : BRXDrawLine(source),
      points(source.points == nullptr ? nullptr : storedPoints(0)),
      colorNumber(source.colorNumber),
      storage(source.storage) {}

const Vec3* BRXGeometryLine::getPoints() const { return points; }

const Vec3* BRXGeometryLine::getControlPoints() const { return nullptr; }

int32_t BRXGeometryLine::getColorNumber() const { return colorNumber; }

bool BRXGeometryLine::readPoints(int floatCount, const char* message, float* floats) {
  int32_t lineType = 0;
  BRXLineScanner scanner(getLine());
  scanner.readDecimal(&lineType);
  scanner.readInteger(&colorNumber);
  for (int k = 0; k < floatCount; ++k) scanner.readFloat(&floats[k]);
  if (scanner.count() != floatCount + 2) {
    setValid(false);
    setError(BRXErrorParse, "%s", message);
    return false;
  }
  points = storePoints(floats, 0, pointCount());
  return true;
}

const Vec3* BRXGeometryLine::storePoints(const float* floats, int first, int count) {
  for (int k = 0; k < count; ++k) {
    storage[first + k] = Vec3(floats[3 * k], floats[3 * k + 1], floats[3 * k + 2]);
  }
  return storedPoints(first);
}
