/*
 * Keeps strings in order by finding the place for each added one with a bisection, which also
 * reveals an equal string already there. Adding and searching share that lookup, and it relies on
 * the array being sorted under the comparison in force.
 */
#include "foundation/sorted_string_array.h"

SortedStringArray::SortedStringArray(uint32_t capacity, int32_t caseSensitive)
    : StringArray(capacity, caseSensitive) {}

SortedStringArray* SortedStringArray::copy() {
  SortedStringArray* result = new SortedStringArray(count, isCaseSensitive());
  copyContentsInto(result);
  return result;
}

uint32_t SortedStringArray::findPosition(const char* string, bool* found) const {
  *found = false;
  uint32_t n = count;
  if (n == 0) {
    return 0;
  }
  // Bisection with steps rounded up, then a short forward scan to the first element that is
  // not less than STRING.
  uint32_t step = (n + 1) / 2;
  // For a, b, c, d and the string c, step is 2 and pos 1; b is less, so step becomes 1 and pos 2,
  // where the scan finds c.
  uint32_t pos = step - 1;
  while (step > 1) {
    int r = compare(static_cast<const char*>(items[pos]), string);
    step = (step + 1) / 2;
    if (r < 0) {
      pos = pos + step < n - 1 ? pos + step : n - 1;
    } else if (r > 0) {
      // Stops at 0, since the unsigned subtraction would otherwise wrap.
      pos = pos > step ? pos - step : 0;
    } else {
      *found = true;
      return pos;
    }
  }
  while (pos < n) {
    int r = compare(static_cast<const char*>(items[pos]), string);
    if (r == 0) {
      *found = true;
      break;
    }
    if (r > 0) {
      break;
    }
    pos++;
  }
  return pos;
}

int32_t SortedStringArray::addString(const char* string) {
  if (string == nullptr) {
    return -1;
  }
  bool found = false;
  uint32_t pos = findPosition(string, &found);
  if (found) {
    return -1;
  }
  uint32_t countBefore = count;
  insertStringAtIndex(string, pos);
  // The insertion returns nothing, so an unchanged count is the sign that it failed.
  return count != countBefore ? static_cast<int32_t>(pos) : -1;
}

int32_t SortedStringArray::indexOfString(const char* string) const {
  if (string == nullptr) {
    return -1;
  }
  bool found = false;
  uint32_t pos = findPosition(string, &found);
  return found ? static_cast<int32_t>(pos) : -1;
}
