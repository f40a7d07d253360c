#ifndef KNOBFLIP_FOUNDATION_PLATFORM_ASCII_CASE_H
#define KNOBFLIP_FOUNDATION_PLATFORM_ASCII_CASE_H

#include <string>

namespace platform {

/// C in lower case when it is an ASCII capital letter; every other byte unchanged, whatever
/// the locale, as file names are matched byte for byte apart from ASCII letter case.
inline char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

/// TEXT with every ASCII capital letter in lower case.
inline std::string lowerAscii(std::string text) {
  for (char& c : text) c = lowerAscii(c);
  return text;
}

}  // namespace platform

#endif
