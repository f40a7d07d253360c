#ifndef KNOBFLIP_LOADER_BRX_GEOMETRY_LINE_H
#define KNOBFLIP_LOADER_BRX_GEOMETRY_LINE_H

#include <array>
#include <cstdint>

#include "foundation/vec3.h"
#include "loader/brx_draw_line.h"

/// Base of the geometry lines, types 2 to 5: a colour number and a fixed number of points.
class BRXGeometryLine : public BRXDrawLine {
 public:
  /// How many points the line type has.
  virtual int pointCount() const = 0;
  /// The pointCount() points, or null before a successful parse.
  virtual const Vec3* getPoints() const;
  /// The control points of a conditional line; null for the other types.
  virtual const Vec3* getControlPoints() const;
  /// The colour number as written in the line.
  virtual int32_t getColorNumber() const;

 protected:
  /// The most numbers a geometry line carries: four points, or two points and two control points.
  static const int kMaxFloats = 12;
  static const int kMaxPoints = kMaxFloats / 3;

  BRXGeometryLine(BRXModel* ownerModel, const char* line, int32_t lineNumber, Arena* arena);
  /// Holds the points of SOURCE, if it has any.
  BRXGeometryLine(const BRXGeometryLine& source);
  ~BRXGeometryLine() override = default;

  /// Reads the line type, the colour number and FLOATCOUNT numbers into FLOATS and stores the
  /// points; on a short read marks the line invalid, records MESSAGE, returns false.
  bool readPoints(int floatCount, const char* message, float* floats);
  /// Stores COUNT points, taken three numbers at a time from FLOATS, in the line's own room for
  /// points from slot FIRST on.
  void storePoints(const float* floats, int first, int count);
  /// Where the points stored from slot FIRST on lie, once a parse has stored them; else null.
  const Vec3* storedPoints(int first) const { return hasPoints ? &storage[first] : nullptr; }

 private:
  // A line's few points live in the line itself, once parsed.
  bool hasPoints;
  int32_t colorNumber;
  std::array<Vec3, kMaxPoints> storage;
};

#endif
