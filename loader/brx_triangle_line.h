#ifndef KNOBFLIP_LOADER_BRX_TRIANGLE_LINE_H
#define KNOBFLIP_LOADER_BRX_TRIANGLE_LINE_H

#include "loader/brx_geometry_line.h"

/// A line of type 3: a filled triangle.
class BRXTriangleLine : public BRXGeometryLine {
 public:
  BRXTriangleLine(BRXModel* ownerModel, const char* line, int32_t lineNumber, Arena* arena = nullptr);

  RefObject* copy() override;
  /// Reads '3 colour' and three points.
  bool parse() override;
  BRXLineType getLineType() const override;
  int pointCount() const override;

 protected:
  BRXTriangleLine(const BRXTriangleLine& source) = default;
  ~BRXTriangleLine() override = default;
};

#endif
