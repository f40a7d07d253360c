#ifndef KNOBFLIP_LOADER_BRX_CONDITIONAL_LINE_H
#define KNOBFLIP_LOADER_BRX_CONDITIONAL_LINE_H

#include "loader/brx_line_line.h"

/// A line of type 5: an edge drawn only when its two control points lie on the same side of it.
class BRXConditionalLine : public BRXLineLine {
 public:
  BRXConditionalLine(BRXModel* ownerModel, const char* line, int32_t lineNumber, Arena* arena = nullptr);

  RefObject* copy() override;
  /// Reads '5 colour', the two points of the edge and the two control points.
  bool parse() override;
  BRXLineType getLineType() const override;
  const Vec3* getControlPoints() const override;

  /// Always 2.
  virtual int controlPointCount() const;

 protected:
  /// Holds the control points of SOURCE, if it has any.
  BRXConditionalLine(const BRXConditionalLine& source) = default;
  ~BRXConditionalLine() override = default;
};

#endif
