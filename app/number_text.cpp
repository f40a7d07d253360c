#include "app/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "loader/brx_line_scanner.h"

namespace {

// "%g" writes six significant digits: every integer below this in magnitude has them all.
const float kWholeDigitsLimit = 1e6f;

}  // namespace

char* writeNumber(float value, char* out) {
  *out++ = ' ';
  char* const end = out + (kNumberTextSize - 1);
  // The common case, a whole number of up to six digits, is written as "%g" writes it (the sign of
  // a negative zero included), and reads back as the same float.
  if (std::fabs(value) < kWholeDigitsLimit && static_cast<float>(static_cast<int32_t>(value)) == value) {
    if (std::signbit(value)) *out++ = '-';
    return std::to_chars(out, end, static_cast<int32_t>(std::fabs(value))).ptr;
  }
  // A number that is not finite is written by the C library, whose words for it each system keeps.
  if (!std::isfinite(value)) {
    const int length = std::snprintf(out, static_cast<std::size_t>(end - out), "%g", static_cast<double>(value));
    return out + length;
  }
  // The general form with six significant digits is what "%g" writes, and a float converts to the
  // double that "%g" takes without rounding. The scanner reads it back up to the terminator put
  // after it, in the room that the shortest form may take instead.
  const std::to_chars_result general =
      std::to_chars(out, end - 1, static_cast<double>(value), std::chars_format::general, 6);
  *general.ptr = '\0';
  float readBack = 0.0f;
  BRXLineScanner scanner(out);
  if (scanner.readFloat(&readBack) && readBack == value) return general.ptr;
  return std::to_chars(out, end, value).ptr;
}
