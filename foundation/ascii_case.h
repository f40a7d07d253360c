#ifndef KNOBFLIP_FOUNDATION_ASCII_CASE_H
#define KNOBFLIP_FOUNDATION_ASCII_CASE_H

#include <string>
#include <string_view>

// Letter case is ignored for ASCII letters only, whatever the locale: file names, options and
// keywords are matched byte for byte apart from that.

/// C in lower case when it is an ASCII capital letter; every other byte unchanged.
inline char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

/// TEXT with every ASCII capital letter in lower case.
inline std::string lowerAscii(std::string text) {
  for (char& c : text) c = lowerAscii(c);
  return text;
}

/// Whether FIRST and SECOND are the same apart from the case of ASCII letters.
inline bool equalsNoCase(std::string_view first, std::string_view second) {
  if (first.size() != second.size()) return false;
  for (std::size_t i = 0; i < first.size(); ++i) {
    if (lowerAscii(first[i]) != lowerAscii(second[i])) return false;
  }
  return true;
}

#endif
