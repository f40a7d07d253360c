#include "loader/brx_line_scanner.h"

#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

char toLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The value of C as a digit of a base up to 16, or 16 when it is none.
int digitValue(char c) {
  if (isDigit(c)) return c - '0';
  const char lower = toLower(c);
  return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : 16;
}

// The end of WORD (lower case) matched at P ignoring letter case, or null where they differ.
const char* matchWord(const char* p, const char* word) {
  for (; *word != '\0'; ++p, ++word) {
    if (toLower(*p) != *word) return nullptr;
  }
  return p;
}

const double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                               1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
const int kMaxExactPower = 22;
const int kMaxMantissaDigits = 19;
const uint64_t kMaxExactMantissa = uint64_t(1) << 53;
// Exponents from here on are far outside the float range whatever the digits before them.
const int kExponentCeiling = 100000000;

// The digits of a plain decimal field, gathered while its end is found, so that it converts
// without strtof where double arithmetic gets strtof's result.
class DecimalDigits {
 public:
  void setNegative(bool isNegative) { negative = isNegative; }
  void setNegativeExponent(bool isNegative) { negativeExponent = isNegative; }
  // Hexadecimal numbers and words are for strtof.
  void setNotPlain() { plain = false; }

  void addDigit(char c, bool inFraction) {
    gotDigit = true;
    fractionDigits += inFraction;
    if (mantissa == 0 && c == '0') return;
    if (++significantDigits > kMaxMantissaDigits) {
      plain = false;
      return;
    }
    mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
  }
  // An exponent without digits stays 0, as strtof leaves it aside.
  void addExponentDigit(char c) {
    if (exponent < kExponentCeiling) exponent = exponent * 10 + (c - '0');
  }

  // The mantissa and the power of ten are exact doubles, so the one rounding of their product or
  // quotient gives the double nearest to the value, and rounding that double to float gives the
  // float nearest to the value unless the double lies exactly halfway between two floats.
  // Answers false, leaving VALUE alone, where that does not hold.
  bool convert(float* value) const {
    if (FLT_EVAL_METHOD != 0 || !plain || !gotDigit || exponent >= kExponentCeiling) return false;
    if (mantissa == 0) {
      *value = negative ? -0.0f : 0.0f;
      return true;
    }
    const int power = (negativeExponent ? -exponent : exponent) - fractionDigits;
    if (mantissa > kMaxExactMantissa || power < -kMaxExactPower || power > kMaxExactPower) return false;
    const double exact = static_cast<double>(mantissa);
    const double nearest = power < 0 ? exact / kPowersOfTen[-power] : exact * kPowersOfTen[power];
    uint64_t bits = 0;
    std::memcpy(&bits, &nearest, sizeof bits);
    // The 29 low fraction bits are those a float drops; a one followed by zeros is a tie.
    if ((bits & 0x1FFFFFFF) == 0x10000000) return false;
    const float magnitude = static_cast<float>(nearest);
    *value = negative ? -magnitude : magnitude;
    return true;
  }

 private:
  bool plain = true;
  bool negative = false;
  bool gotDigit = false;
  uint64_t mantissa = 0;
  int significantDigits = 0;
  int fractionDigits = 0;
  int exponent = 0;
  bool negativeExponent = false;
};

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
  if (gotDigit && toLower(*p) == 'p') {
    ++p;
    if (*p == '+' || *p == '-') ++p;
    while (isDigit(*p)) ++p;
  }
  return p == digitsStart ? nullptr : p;
}

// The end of what "%f" takes at START, or null where it gives up before converting; gathers the
// digits of a plain decimal into DIGITS. It reads ahead by characters alone and cannot put back
// more than one, so what it takes may end in an exponent without digits ("1e+"), which strtof then
// leaves aside, or stop short of what strtof alone would read ("nan(1)" gives "nan").
const char* floatEnd(const char* start, DecimalDigits* digits) {
  const char* p = start;
  digits->setNegative(*p == '-');
  if (*p == '+' || *p == '-') ++p;
  const char* const unsignedStart = p;
  const char letter = toLower(*p);
  if (letter == 'n' || letter == 'i') {
    digits->setNotPlain();
    if (letter == 'n') return matchWord(p, "nan");
    const char* end = matchWord(p, "inf");
    return end != nullptr && toLower(*end) == 'i' ? matchWord(end, "inity") : end;
  }
  if (p[0] == '0' && toLower(p[1]) == 'x') {
    digits->setNotPlain();
    return hexadecimalEnd(p + 2);
  }
  // Digits with at most one point among them, then, after at least one digit, an exponent.
  bool gotDigit = false;
  for (; isDigit(*p); ++p) {
    gotDigit = true;
    digits->addDigit(*p, false);
  }
  if (*p == '.') {
    for (++p; isDigit(*p); ++p) {
      gotDigit = true;
      digits->addDigit(*p, true);
    }
  }
  if (gotDigit && toLower(*p) == 'e') {
    ++p;
    if (*p == '+' || *p == '-') digits->setNegativeExponent(*p++ == '-');
    for (; isDigit(*p); ++p) digits->addExponentDigit(*p);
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

bool BRXLineScanner::isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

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
    if (base == 8 && toLower(p[1]) == 'x') {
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
    const Magnitude digitMagnitude = static_cast<Magnitude>(digit);
    magnitude = magnitude > (limit - digitMagnitude) / radix ? limit : magnitude * radix + digitMagnitude;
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
  DecimalDigits digits;
  const char* end = floatEnd(cursor, &digits);
  if (end == nullptr) return fail();
  if (!digits.convert(value) && !convertWithLibrary(cursor, end, value)) return fail();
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
