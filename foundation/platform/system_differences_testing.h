#ifndef KNOBFLIP_FOUNDATION_PLATFORM_SYSTEM_DIFFERENCES_TESTING_H
#define KNOBFLIP_FOUNDATION_PLATFORM_SYSTEM_DIFFERENCES_TESTING_H

#include <filesystem>
#include <string>

// What tests expect where the systems differ by design.
#ifdef _WIN32
inline constexpr bool kOnWindows = true;
#else
inline constexpr bool kOnWindows = false;
#endif

/// Whether text-mode streams turn a line feed into CR LF on writing and CR LF into a line feed on
/// reading, as the Windows C library does; elsewhere text and binary mode are the same.
inline constexpr bool kTextModeTranslatesLineEnds = kOnWindows;

/// The reason the C library gives, in each system's way, for a file name too long for the file system.
inline const std::string kNameTooLongReason = kOnWindows ? "No such file or directory" : "File name too long";

/// What a line feed written to a text-mode stream becomes.
inline const std::string kTextLineEnd = kTextModeTranslatesLineEnds ? "\r\n" : "\n";

/// BYTES with each text line end read back as the line feed that a text-mode stream was given.
inline std::string fromTextMode(const std::string& bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes.compare(i, kTextLineEnd.size(), kTextLineEnd) == 0) i += kTextLineEnd.size() - 1;
    text.push_back(bytes[i]);
  }
  return text;
}

/// The path named by PATH, which tests write in UTF-8 as the tool takes names on every system.
inline std::filesystem::path nativePath(const std::string& path) { return std::filesystem::u8path(path); }

/// PATH, with '/' between its parts, as the tool shows it: with the system's separators.
inline std::string shownPath(const std::string& path) { return nativePath(path).make_preferred().u8string(); }

#endif
