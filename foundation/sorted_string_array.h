#ifndef KNOBFLIP_FOUNDATION_SORTED_STRING_ARRAY_H
#define KNOBFLIP_FOUNDATION_SORTED_STRING_ARRAY_H

#include <cstdint>

#include "foundation/string_array.h"

/// A StringArray kept in ascending order without duplicates by its own addString, searched by
/// bisection. The inherited insert and replace operations place strings where told.
class SortedStringArray : public StringArray {
 public:
  SortedStringArray(uint32_t capacity, int32_t caseSensitive);

  /// A SortedStringArray of copies of the strings, same order and case sensitivity.
  SortedStringArray* copy() override;
  /// Sorts in a copy of STRING and returns its index; -1, storing nothing, when an equal string
  /// is present or STRING is null.
  int32_t addString(const char* string) override;
  /// The index of the string equal to STRING, or -1 (also for null).
  int32_t indexOfString(const char* string) const override;

 protected:
  ~SortedStringArray() override = default;

 private:
  /// The position of the first string not less than STRING; FOUND says whether it is equal.
  uint32_t findPosition(const char* string, bool* found) const;
};

#endif
