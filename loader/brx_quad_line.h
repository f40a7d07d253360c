#ifndef KNOBFLIP_LOADER_BRX_QUAD_LINE_H
#define KNOBFLIP_LOADER_BRX_QUAD_LINE_H

#include "loader/brx_geometry_line.h"

/// A line of type 4: a filled quadrilateral.
class BRXQuadLine : public BRXGeometryLine {
 public:
  BRXQuadLine(BRXModel* ownerModel, const char* line, int32_t lineNumber, Arena* arena = nullptr);

  RefObject* copy() override;
  /// Reads '4 colour' and four points.
  bool parse() override;
  BRXLineType getLineType() const override;
  int pointCount() const override;

 protected:
  BRXQuadLine(const BRXQuadLine& source) = default;
  ~BRXQuadLine() override = default;
};

#endif
