#ifndef KNOBFLIP_LOADER_BRX_DRAW_LINE_H
#define KNOBFLIP_LOADER_BRX_DRAW_LINE_H

#include "loader/brx_line.h"

/// Base of the drawing lines, types 1 to 5: carries the BFC state of its model at the moment the
/// line was processed.
class BRXDrawLine : public BRXLine {
 public:
  bool isDrawingLine() const override;

  /// Stores CERTIFICATION (low two bits, a BRXBFCCertify value) and the three BFC flags.
  virtual void stampBFCState(int certification, bool clip, bool windingCCW, bool invert);

  int getBFCCertify() const { return bfcCertify; }
  bool getBFCClip() const { return bfcClip; }
  bool getBFCWindingCCW() const { return bfcWindingCCW; }
  bool getBFCInvert() const { return bfcInvert; }

 protected:
  /// Uncertified, no clipping, counter-clockwise, not inverted.
  BRXDrawLine(BRXModel* ownerModel, const char* line, int32_t lineNumber, Arena* arena);
  BRXDrawLine(const BRXDrawLine& source) = default;
  ~BRXDrawLine() override = default;

 private:
  unsigned bfcCertify : 2;
  unsigned bfcClip : 1;
  unsigned bfcWindingCCW : 1;
  unsigned bfcInvert : 1;
};

#endif
