#ifndef KNOBFLIP_LOADER_BRX_LINES_H
#define KNOBFLIP_LOADER_BRX_LINES_H

#include <cstddef>
#include <cstdint>

#include "loader/brx_line.h"
#include "loader/brx_line_table.h"

/// The lines of one model, as its file holds them: all of a file's lines, or those of one of its
/// MPD sections. A view of the file's line table, valid while the model keeps its lines; an empty
/// one for a model whose file was not read.
class BRXLines {
 public:
  BRXLines() : table(nullptr), first(0), count(0) {}
  /// The COUNT lines of TABLE from FIRST on.
  BRXLines(const BRXLineTable* table, uint32_t first, uint32_t count) : table(table), first(first), count(count) {}

  uint32_t getCount() const { return count; }
  BRXLineType getType(uint32_t index) const { return table->getType(first + index); }
  /// The text as read, without its line end.
  const char* getText(uint32_t index) const { return table->getText(first + index); }
  std::size_t getLength(uint32_t index) const { return table->getLength(first + index); }
  /// The 1-based number of the line in its file.
  int32_t getLineNumber(uint32_t index) const { return static_cast<int32_t>(first + index + 1); }
  /// Whether the line belongs after the text of the line before it, as a later piece of a physical
  /// line too long to read at once; whether it goes on in the next.
  bool isContinuation(uint32_t index) const { return table->isContinuation(first + index); }
  bool isCutShort(uint32_t index) const { return table->isCutShort(first + index); }
  /// The line's object, not retained; null for a geometry line, whose text alone is kept.
  BRXLine* getObject(uint32_t index) const { return table->getObject(first + index); }

 private:
  const BRXLineTable* table;
  uint32_t first;
  uint32_t count;
};

#endif
