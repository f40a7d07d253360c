#ifndef KNOBFLIP_LOADER_BRX_LINE_SCANNER_H
#define KNOBFLIP_LOADER_BRX_LINE_SCANNER_H

#include <cstddef>
#include <cstdint>

/// Reads the fields of a model or geometry line one at a time with exactly the results of the C
/// library's formatted input for "%d", "%i", "%f" and "%Ns": the same values to the bit, the same
/// characters consumed and the same count. As there, the first field that fails ends the scan, and
/// every later read fails without looking at the text.
class BRXLineScanner {
 public:
  /// Scans TEXT, which must outlive the scanner; null scans as an empty line.
  explicit BRXLineScanner(const char* text);

  /// "%d": an optionally signed decimal integer, out-of-range values as the C library wraps them.
  bool readDecimal(int32_t* value);
  /// "%i": as readDecimal, or hexadecimal after 0x or 0X, or octal after a leading 0.
  bool readInteger(int32_t* value);
  /// "%f": decimal or hexadecimal, inf, infinity or nan in any case, rounded as strtof rounds.
  bool readFloat(float* value);
  /// "%Ns" with N = CAPACITY - 1 (CAPACITY at least 2): the next run of non-white-space
  /// characters, of which the first N are stored with a terminating NUL.
  bool readWord(char* buffer, std::size_t capacity);

  /// What the formatted input returns: the fields read, or -1 when the text ended before the first.
  int count() const;
  /// The characters consumed so far, which "%n" would give.
  int position() const;

  /// The C locale's white space, which separates fields: blank, \t, \n, \v, \f and \r.
  static bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

 private:
  /// Skips the white space before a field; at the end of the text ends the scan and answers false.
  bool beginField();
  /// Ends the scan at a field that does not convert; answers false.
  bool fail();
  /// Counts a converted field that ends at END.
  bool succeed(const char* end);
  /// The integer reads: BASE 10 for "%d", 0 for "%i", which takes its base from the prefix.
  bool readLong(int base, int32_t* value);

  const char* text;
  const char* cursor;
  int conversions;
  bool stopped;
  bool textEnded;
};

#endif
