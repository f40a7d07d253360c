#ifndef KNOBFLIP_LOADER_BRX_GEOMETRY_LINE_H
#define KNOBFLIP_LOADER_BRX_GEOMETRY_LINE_H

#include <array>
#include <cstdint>

#include "foundation/vec3.h"
#include "loader/brx_line.h"

/// What a geometry line (types 2 to 5) says: a colour number and a fixed number of points, read
/// from its text when asked. A model keeps only the text of its geometry lines (see BRXLineTable).
class BRXGeometryLine {
 public:
  /// Reads TEXT, a line of TYPE (2 to 5): the line type, the colour number and the numbers of the
  /// points, as the C library's formatted input reads them. False, with no points, when the text
  /// holds too few of them; getErrorMessage then tells the report.
  bool read(BRXLineType type, const char* text);

  BRXLineType getLineType() const { return type; }
  /// How many points the line type has: 2, 3, 4, and 2 for a conditional line.
  int pointCount() const;
  /// The pointCount() points, or null after a read that failed.
  const Vec3* getPoints() const { return valid ? storage.data() : nullptr; }
  /// The two control points of a conditional line; null for the other types and after a read that
  /// failed.
  const Vec3* getControlPoints() const;
  /// The colour number as written in the line, as far as it was read.
  int32_t getColorNumber() const { return colorNumber; }
  /// The message of the report of a read that failed, for the line type.
  const char* getErrorMessage() const;

 private:
  // The most numbers a geometry line carries: four points, or two points and two control points.
  static const int kMaxFloats = 12;
  static const int kMaxPoints = kMaxFloats / 3;

  BRXLineType type = BRXLineTypeLine;
  bool valid = false;
  int32_t colorNumber = 0;
  // A conditional line's control points follow the points of its edge.
  std::array<Vec3, kMaxPoints> storage;
};

#endif
