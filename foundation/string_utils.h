#ifndef KNOBFLIP_FOUNDATION_STRING_UTILS_H
#define KNOBFLIP_FOUNDATION_STRING_UTILS_H

#include <cstddef>
#include <string_view>

#include "foundation/printf_format.h"

/// The size of the buffers in which paths, names and lines of text are built and read, so that each
/// of them holds at most one character less.
inline constexpr std::size_t kTextBufferSize = 1024;

// Helpers on NUL-terminated byte strings. Strings they return are allocated with new[] and
// belong to the caller, who frees them with delete[].

/// A new copy of STRING with EXTRA uninitialised bytes behind its terminator (none when EXTRA is
/// negative); null for null.
char* duplicateString(const char* string, int extra = 0);

/// Frees the first COUNT strings of LIST, then LIST itself.
void freeStringList(char** list, int count);

/// Splits STRING at every character of SEPARATOR: COUNT becomes the number of occurrences of
/// SEPARATOR as a whole plus 1, and the result holds that many new strings, the non-empty pieces
/// first and empty strings after them. Null, with COUNT untouched, for an empty or null STRING.
/// Without a SEPARATOR (null or empty) the result is one copy of STRING.
char** splitAtSeparator(const char* string, const char* separator, int* count);

/// Compares like strcmp (bytes as unsigned values) after folding A to Z to a to z.
int compareNoCase(const char* first, const char* second);

/// Whether STRING begins with PREFIX, ignoring letter case.
bool startsWithNoCase(const char* string, const char* prefix);
/// Whether STRING begins with PREFIX, byte for byte.
bool startsWith(const char* string, const char* prefix);
/// Whether STRING ends with SUFFIX, byte for byte. Inline, so that a constant SUFFIX is compared in
/// a few instructions.
inline bool endsWith(std::string_view string, std::string_view suffix) {
  return suffix.size() <= string.size() && string.substr(string.size() - suffix.size()) == suffix;
}

/// Removes every trailing carriage return and line feed in place; nothing for null.
void trimLineEnd(char* string);
/// Moves the text after the leading blanks and tabs to the start of STRING.
void trimLeadingBlanks(char* string);
/// Removes every trailing blank and tab in place; nothing for null.
void trimTrailingBlanks(char* string);

/// Replaces the first OLDCHAR of STRING by NEWCHAR, or every one when ALL is true. Nothing for a
/// null STRING or a NUL OLDCHAR.
void replaceChar(char* string, char oldChar, char newChar, bool all);

/// Writes INDENT blanks, then the printf-style message, to standard output.
void printIndented(int indent, const char* format, ...) KNOBFLIP_PRINTF_FORMAT(2);

#endif
