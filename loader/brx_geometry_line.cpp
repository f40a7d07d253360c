#include "loader/brx_geometry_line.h"

#include "loader/brx_line_scanner.h"

BRXGeometryLine::BRXGeometryLine(BRXModel* ownerModel, const char* line, int32_t lineNumber)
    : BRXDrawLine(ownerModel, line, lineNumber), points(nullptr), colorNumber(0) {}

// The source is complete, so its pointCount is its own class's even while this copy is built.
BRXGeometryLine::BRXGeometryLine(const BRXGeometryLine& source)
    : BRXDrawLine(source),
      points(duplicatePoints(source.points, source.pointCount())),
      colorNumber(source.colorNumber) {}

void BRXGeometryLine::dealloc() {
  delete[] points;
  points = nullptr;
  BRXLine::dealloc();
}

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
  delete[] points;
  points = makePoints(floats, pointCount());
  return true;
}

Vec3* BRXGeometryLine::makePoints(const float* floats, int count) {
  Vec3* result = new Vec3[count];
  for (int k = 0; k < count; ++k) result[k] = Vec3(floats[3 * k], floats[3 * k + 1], floats[3 * k + 2]);
  return result;
}

Vec3* BRXGeometryLine::duplicatePoints(const Vec3* points, int count) {
  if (points == nullptr) return nullptr;
  Vec3* result = new Vec3[count];
  for (int k = 0; k < count; ++k) result[k] = points[k];
  return result;
}
