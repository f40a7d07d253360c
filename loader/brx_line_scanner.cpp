#include "loader/brx_line_scanner.h"

#include <cfloat>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "foundation/ascii_case.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The value of C as a digit of a base up to 16, or 16 when it is none.
int digitValue(char c) {
  if (isDigit(c)) return c - '0';
  const char lower = lowerAscii(c);
  return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : 16;
}

// The end of WORD (lower case) matched at P ignoring letter case, or null where they differ.
const char* matchWord(const char* p, const char* word) {
  for (; *word != '\0'; ++p, ++word) {
    if (lowerAscii(*p) != *word) return nullptr;
  }
  return p;
}

// Powers of ten that a double holds exactly.
const double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                               1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
// The most digits that a 64-bit integer always holds, and the largest integer a double holds exactly.
const int kMaxShortDigits = 19;
const uint64_t kMaxExactMantissa = uint64_t(1) << 53;
// Every integer up to this one a float holds exactly.
const uint64_t kMaxExactFloatMantissa = uint64_t(1) << 24;

bool endsField(char c) { return c == '\0' || BRXLineScanner::isSpace(c); }

// The common field, an optionally negative run of digits with at most one point among them that
// ends at white space or at the end of the text, read in a few instructions: its digits and the
// power of ten are exact doubles, so their one rounded quotient is the double nearest to the value,
// and rounding that to float gives the float nearest to it unless the double lies exactly halfway
// between two floats. Null, VALUE untouched, where that does not hold or the field is another.
const char* readShortDecimal(const char* p, float* value) {
  if (FLT_EVAL_METHOD != 0) return nullptr;
  const bool negative = *p == '-';
  if (negative) ++p;
  uint64_t mantissa = 0;
  const char* const integerStart = p;
  for (; isDigit(*p); ++p) mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
  long digits = p - integerStart;
  long fractionDigits = 0;
  if (*p == '.') {
    const char* const fractionStart = ++p;
    for (; isDigit(*p); ++p) mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
    fractionDigits = p - fractionStart;
    digits += fractionDigits;
  }
  if (digits == 0 || digits > kMaxShortDigits || mantissa > kMaxExactMantissa || !endsField(*p)) return nullptr;
  // A whole number that a float holds exactly is that float: no quotient, no rounding.
  if (fractionDigits == 0 && mantissa <= kMaxExactFloatMantissa) {
    const float magnitude = static_cast<float>(mantissa);
    *value = negative ? -magnitude : magnitude;
    return p;
  }
  const double nearest = static_cast<double>(mantissa) / kPowersOfTen[fractionDigits];
  uint64_t bits = 0;
  std::memcpy(&bits, &nearest, sizeof bits);
  // The 29 low fraction bits are those a float drops; a one followed by zeros is a tie.
  if ((bits & 0x1FFFFFFF) == 0x10000000) return nullptr;
  const float magnitude = static_cast<float>(nearest);
  *value = negative ? -magnitude : magnitude;
  return p;
}

// Any other optionally negative decimal that ends at white space or at the end of the text, as
// std::from_chars reads it, which is strtof's result; null, VALUE untouched, for a value out of
// range or a field of another form.
const char* readLongDecimal(const char* start, float* value) {
  const char* p = start;
  if (*p == '-') ++p;
  if (!isDigit(*p) && *p != '.') return nullptr;
  float read = 0.0f;
  const std::from_chars_result result = std::from_chars(start, start + std::strlen(start), read);
  if (result.ec != std::errc() || !endsField(*result.ptr)) return nullptr;
  *value = read;
  return result.ptr;
}

// The end of the hexadecimal digits of a "%f" field after its 0x prefix, at P: digits with at
// most one point among them, then, after at least one digit, a binary exponent ('p', an optional
// sign and decimal digits). Null when not even a point follows the prefix.
const char* hexadecimalEnd(const char* p) {
  const char* const digitsStart = p;
  bool gotDigit = false;
  for (; digitValue(*p) < 16; ++p) gotDigit = true;
  if (*p == '.') {
    for (++p; digitValue(*p) < 16; ++p) gotDigit = true;
  }
  if (gotDigit && lowerAscii(*p) == 'p') {
    ++p;
    if (*p == '+' || *p == '-') ++p;
    while (isDigit(*p)) ++p;
  }
  return p == digitsStart ? nullptr : p;
}

// The end of what "%f" takes at START, or null where it gives up before converting. It reads ahead
// by characters alone and cannot put back more than one, so what it takes may end in an exponent
// without digits ("1e+"), which strtof then leaves aside, or stop short of what strtof alone would
// read ("nan(1)" gives "nan").
const char* floatEnd(const char* start) {
  const char* p = start;
  if (*p == '+' || *p == '-') ++p;
  const char* const unsignedStart = p;
  const char letter = lowerAscii(*p);
  if (letter == 'n' || letter == 'i') {
    if (letter == 'n') return matchWord(p, "nan");
    const char* end = matchWord(p, "inf");
    return end != nullptr && lowerAscii(*end) == 'i' ? matchWord(end, "inity") : end;
  }
  if (p[0] == '0' && lowerAscii(p[1]) == 'x') return hexadecimalEnd(p + 2);
  // Digits with at most one point among them, then, after at least one digit, an exponent.
  bool gotDigit = false;
  for (; isDigit(*p); ++p) gotDigit = true;
  if (*p == '.') {
    for (++p; isDigit(*p); ++p) gotDigit = true;
  }
  if (gotDigit && lowerAscii(*p) == 'e') {
    ++p;
    if (*p == '+' || *p == '-') ++p;
    while (isDigit(*p)) ++p;
  }
  // A lone sign is no number.
  return p == unsignedStart ? nullptr : p;
}

// Has strtof convert [START, END), as the formatted input does with the characters it took;
// answers false, leaving VALUE alone, when strtof finds no number at all.
bool convertWithLibrary(const char* start, const char* end, float* value) {
  const std::size_t length = static_cast<std::size_t>(end - start);
  char shortCopy[64];
  std::string longCopy;
  char* copy = shortCopy;
  if (length < sizeof shortCopy) {
    std::memcpy(shortCopy, start, length);
    shortCopy[length] = '\0';
  } else {
    longCopy.assign(start, length);
    copy = &longCopy[0];
  }
  char* converted = nullptr;
  const float result = std::strtof(copy, &converted);
  if (converted == copy) return false;
  *value = result;
  return true;
}

}  // namespace

BRXLineScanner::BRXLineScanner(const char* text)
    : text(text != nullptr ? text : ""),
      cursor(this->text),
      conversions(0),
      stopped(false),
      textEnded(false) {}

int BRXLineScanner::count() const { return textEnded && conversions == 0 ? -1 : conversions; }

int BRXLineScanner::position() const { return static_cast<int>(cursor - text); }

bool BRXLineScanner::beginField() {
  if (stopped) return false;
  while (isSpace(*cursor)) ++cursor;
  if (*cursor != '\0') return true;
  textEnded = true;
  return fail();
}

bool BRXLineScanner::fail() {
  stopped = true;
  return false;
}

bool BRXLineScanner::succeed(const char* end) {
  cursor = end;
  ++conversions;
  return true;
}

bool BRXLineScanner::readDecimal(int32_t* value) { return readLong(10, value); }

bool BRXLineScanner::readInteger(int32_t* value) { return readLong(0, value); }

bool BRXLineScanner::readLong(int base, int32_t* value) {
  if (!beginField()) return false;
  const char* p = cursor;
  const bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  // The zero of a 0x prefix is a digit of the number, even with no hexadecimal digit after it.
  bool gotDigit = false;
  if (base == 0) {
    base = *p == '0' ? 8 : 10;
    if (base == 8 && lowerAscii(p[1]) == 'x') {
      base = 16;
      p += 2;
      gotDigit = true;
    }
  }
  // strtol's range: saturate at the long limit of the sign.
  using Magnitude = unsigned long;
  const Magnitude limit = static_cast<Magnitude>(std::numeric_limits<long>::max()) + (negative ? 1 : 0);
  const Magnitude radix = static_cast<Magnitude>(base);
  Magnitude magnitude = 0;
  for (int digit = digitValue(*p); digit < base; digit = digitValue(*++p)) {
    // Beyond the limit, or beyond what the magnitude holds on the way there, it stays at the limit.
    Magnitude grown = 0;
    if (__builtin_mul_overflow(magnitude, radix, &grown) ||
        __builtin_add_overflow(grown, static_cast<Magnitude>(digit), &grown) || grown > limit) {
      grown = limit;
    }
    magnitude = grown;
    gotDigit = true;
  }
  if (!gotDigit) return fail();
  // The long then goes into an int as the C library stores it: its low 32 bits.
  const Magnitude wrapped = negative ? 0 - magnitude : magnitude;
  *value = static_cast<int32_t>(static_cast<uint32_t>(wrapped));
  return succeed(p);
}

bool BRXLineScanner::readFloat(float* value) {
  if (!beginField()) return false;
  const char* end = readShortDecimal(cursor, value);
  if (end == nullptr) end = readLongDecimal(cursor, value);
  if (end == nullptr) {
    end = floatEnd(cursor);
    if (end == nullptr || !convertWithLibrary(cursor, end, value)) return fail();
  }
  return succeed(end);
}

bool BRXLineScanner::readWord(char* buffer, std::size_t capacity) {
  if (!beginField()) return false;
  const char* end = cursor;
  while (*end != '\0' && !isSpace(*end) && static_cast<std::size_t>(end - cursor) + 1 < capacity) ++end;
  const std::size_t length = static_cast<std::size_t>(end - cursor);
  std::memcpy(buffer, cursor, length);
  buffer[length] = '\0';
  return succeed(end);
}
