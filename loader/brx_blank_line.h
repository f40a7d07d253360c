#ifndef KNOBFLIP_LOADER_BRX_BLANK_LINE_H
#define KNOBFLIP_LOADER_BRX_BLANK_LINE_H

#include "loader/brx_line.h"

/// An empty line, or one of blanks and tabs only.
class BRXBlankLine : public BRXLine {
 public:
  BRXBlankLine(BRXModel* ownerModel, const char* line, int32_t lineNumber, Arena* arena = nullptr);

  RefObject* copy() override;
  /// Always true.
  bool parse() override;
  BRXLineType getLineType() const override;

 protected:
  BRXBlankLine(const BRXBlankLine& source) = default;
  ~BRXBlankLine() override = default;
};

#endif
