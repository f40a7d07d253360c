#ifndef KNOBFLIP_LOADER_BRX_LINE_LINE_H
#define KNOBFLIP_LOADER_BRX_LINE_LINE_H

#include "loader/brx_geometry_line.h"

/// A line of type 2: an edge from one point to another.
class BRXLineLine : public BRXGeometryLine {
 public:
  BRXLineLine(BRXModel* ownerModel, const char* line, int32_t lineNumber, Arena* arena = nullptr);

  RefObject* copy() override;
  /// Reads '2 colour x1 y1 z1 x2 y2 z2'.
  bool parse() override;
  BRXLineType getLineType() const override;
  int pointCount() const override;

 protected:
  BRXLineLine(const BRXLineLine& source) = default;
  ~BRXLineLine() override = default;
};

#endif
