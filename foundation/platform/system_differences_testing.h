#ifndef KNOBFLIP_FOUNDATION_PLATFORM_SYSTEM_DIFFERENCES_TESTING_H
#define KNOBFLIP_FOUNDATION_PLATFORM_SYSTEM_DIFFERENCES_TESTING_H

#include <string>

/// Whether text-mode streams turn a line feed into CR LF on writing and CR LF into a line feed on
/// reading, as the Windows C library does; elsewhere text and binary mode are the same.
#ifdef _WIN32
inline constexpr bool kTextModeTranslatesLineEnds = true;
#else
inline constexpr bool kTextModeTranslatesLineEnds = false;
#endif

/// What a line feed written to a text-mode stream becomes.
inline const std::string kTextLineEnd = kTextModeTranslatesLineEnds ? "\r\n" : "\n";

/// TEXT as a text-mode stream writes it.
inline std::string inTextMode(const std::string& text) {
  std::string bytes;
  for (char c : text) {
    if (c == '\n') {
      bytes += kTextLineEnd;
    } else {
      bytes.push_back(c);
    }
  }
  return bytes;
}

/// Writes into TEXT what was written to a text-mode stream to give BYTES. False when BYTES hold a
/// line feed that such a stream would not have written.
inline bool fromTextMode(const std::string& bytes, std::string* text) {
  text->clear();
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes.compare(i, kTextLineEnd.size(), kTextLineEnd) == 0) {
      text->push_back('\n');
      i += kTextLineEnd.size() - 1;
    } else if (bytes[i] == '\n') {
      return false;
    } else {
      text->push_back(bytes[i]);
    }
  }
  return true;
}

#endif
