#ifndef KNOBFLIP_LOADER_BRX_UNPARSED_LINE_H
#define KNOBFLIP_LOADER_BRX_UNPARSED_LINE_H

#include "loader/brx_line.h"

/// A line that starts with no known LDraw line type.
class BRXUnparsedLine : public BRXLine {
 public:
  BRXUnparsedLine(BRXModel* ownerModel, const char* line, int32_t lineNumber, Arena* arena = nullptr);

  RefObject* copy() override;
  /// Always fails with "Couldn't parse line.".
  bool parse() override;
  BRXLineType getLineType() const override;

 protected:
  BRXUnparsedLine(const BRXUnparsedLine& source) = default;
  ~BRXUnparsedLine() override = default;
};

#endif
