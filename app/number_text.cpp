#include "app/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "loader/brx_line_scanner.h"

namespace {

// Room for a number as "%g" or std::to_chars writes a float.
const std::size_t kNumberSize = 32;
// "%g" writes six significant digits: every integer below this in magnitude has them all.
const float kWholeDigitsLimit = 1e6f;

}  // namespace

void appendNumber(float value, std::string* text) {
  char number[kNumberSize];
  char* const end = number + sizeof number;
  text->push_back(' ');
  // The common case, a whole number of up to six digits, is written as "%g" writes it (the sign of
  // a negative zero included), and reads back as the same float.
  if (std::fabs(value) < kWholeDigitsLimit && static_cast<float>(static_cast<int32_t>(value)) == value) {
    if (std::signbit(value)) text->push_back('-');
    const std::to_chars_result whole = std::to_chars(number, end, static_cast<int32_t>(std::fabs(value)));
    text->append(number, whole.ptr);
    return;
  }
  // A number that is not finite is written by the C library, whose words for it each system keeps.
  if (!std::isfinite(value)) {
    const int length = std::snprintf(number, sizeof number, "%g", static_cast<double>(value));
    text->append(number, static_cast<std::size_t>(length));
    return;
  }
  // The general form with six significant digits is what "%g" writes, and a float converts to the
  // double that "%g" takes without rounding.
  const std::to_chars_result general =
      std::to_chars(number, end, static_cast<double>(value), std::chars_format::general, 6);
  *general.ptr = '\0';
  float readBack = 0.0f;
  BRXLineScanner scanner(number);
  if (scanner.readFloat(&readBack) && readBack == value) {
    text->append(number, general.ptr);
    return;
  }
  const std::to_chars_result shortest = std::to_chars(number, end, value);
  text->append(number, shortest.ptr);
}
