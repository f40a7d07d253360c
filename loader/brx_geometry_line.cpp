#include "loader/brx_geometry_line.h"

#include <cstdio>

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

bool BRXGeometryLine::readPoints(const char* format, int floatCount, const char* message, float* floats) {
  int lineType = 0;
  float* f = floats;
  // Formats with fewer conversions leave the trailing arguments untouched.
  const int read = getLine() == nullptr
                       ? 0
                       : std::sscanf(getLine(), format, &lineType, &colorNumber, &f[0], &f[1], &f[2], &f[3],
                                     &f[4], &f[5], &f[6], &f[7], &f[8], &f[9], &f[10], &f[11]);
  if (read != floatCount + 2) {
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
