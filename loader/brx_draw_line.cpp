/*
 * Starts a drawing line with default BFC values, which a later stamp replaces all together.
 */
#include "loader/brx_draw_line.h"

BRXDrawLine::BRXDrawLine(BRXModel* ownerModel, const char* line, int32_t lineNumber, Arena* arena)
    : BRXLine(ownerModel, line, lineNumber, arena), bfcCertify(0), bfcClip(0), bfcWindingCCW(1), bfcInvert(0) {}

bool BRXDrawLine::isDrawingLine() const { return true; }

void BRXDrawLine::stampBFCState(int certification, bool clip, bool windingCCW, bool invert) {
  // As unsigned, -1 has all bits set and stores 3.
  bfcCertify = static_cast<unsigned>(certification) & 3u;
  bfcClip = clip;
  bfcWindingCCW = windingCCW;
  bfcInvert = invert;
}
