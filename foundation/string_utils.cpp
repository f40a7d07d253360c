/*
 * Copies, splits, compares, trims and edits NUL-terminated byte strings, and prints indented
 * messages. New strings come from duplicateString, which the splitter uses for its scratch copy
 * and for each piece; freeStringList releases the resulting list. A failed allocation there yields
 * null instead of an exception. Trimming and replacing work in the caller's buffer and can only
 * keep or shorten the text.
 */
#include "foundation/string_utils.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "foundation/ascii_case.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// The number of places where SEPARATOR occurs as a whole, searching on after each match.
int countOccurrences(const char* string, const char* separator) {
  // Matches do not overlap: "aaa" holds "aa" once. SEPARATOR must not be empty, or the search
  // would never move on.
  std::size_t separatorLength = std::strlen(separator);
  int occurrences = 0;
  for (const char* match = std::strstr(string, separator); match != nullptr;
       match = std::strstr(match + separatorLength, separator)) {
    occurrences++;
  }
  return occurrences;
}

}  // namespace

char* duplicateString(const char* string, int extra) {
  if (string == nullptr) {
    return nullptr;
  }
  std::size_t length = std::strlen(string);
  // A negative EXTRA cast directly to size_t would become a huge size.
  std::size_t room = extra > 0 ? static_cast<std::size_t>(extra) : 0;
  char* copy = new (std::nothrow) char[length + room + 1];
  if (copy != nullptr) {
    std::memcpy(copy, string, length + 1);
  }
  return copy;
}

void freeStringList(char** list, int count) {
  if (list == nullptr) {
    return;
  }
  for (int i = 0; i < count; i++) {
    delete[] list[i];
  }
  delete[] list;
}

char** splitAtSeparator(const char* string, const char* separator, int* count) {
  if (string == nullptr || string[0] == '\0') {
    return nullptr;
  }
  // An empty separator would match everywhere; the string is then one piece.
  bool noSeparator = separator == nullptr || separator[0] == '\0';
  int pieces = noSeparator ? 1 : countOccurrences(string, separator) + 1;
  char* work = duplicateString(string);
  char** list = new (std::nothrow) char*[pieces];
  if (work == nullptr || list == nullptr) {
    delete[] work;
    delete[] list;
    return nullptr;
  }
  *count = pieces;
  // The working copy itself becomes the only piece, so it now belongs to the list and must not be
  // freed here.
  if (noSeparator) {
    list[0] = work;
    return list;
  }
  // The pieces that strtok would give; strtok itself keeps its place for the whole process, so two
  // threads cannot split at once.
  int filled = 0;
  // The bound on filled matters when single separator characters yield more tokens than whole
  // separators were counted: "x, y,z" with ", " has three tokens but only two slots.
  for (char* token = work + std::strspn(work, separator); *token != '\0' && filled < pieces;) {
    char* const end = token + std::strcspn(token, separator);
    // Noted before the write below, which makes a separator look like the end of the text and
    // would hide the remaining tokens.
    const bool atEnd = *end == '\0';
    *end = '\0';
    list[filled++] = duplicateString(token);
    token = atEnd ? end : end + 1 + std::strspn(end + 1, separator);
  }
  // Runs of separators give fewer tokens than slots: "a  b" counts three pieces but has two
  // tokens, so one empty string is added.
  while (filled < pieces) {
    list[filled++] = duplicateString("");
  }
  delete[] work;
  return list;
}

int compareNoCase(const char* first, const char* second) {
  const unsigned char* a = reinterpret_cast<const unsigned char*>(first);
  const unsigned char* b = reinterpret_cast<const unsigned char*>(second);
  // Testing only the first string is enough: if the second ends earlier, its NUL differs from the
  // current byte and stops the loop.
  while (*a != '\0' && lowerAscii(*a) == lowerAscii(*b)) {
    a++;
    b++;
  }
  return static_cast<int>(static_cast<unsigned char>(lowerAscii(*a))) -
         static_cast<int>(static_cast<unsigned char>(lowerAscii(*b)));
}

bool startsWithNoCase(const char* string, const char* prefix) {
  for (; *prefix != '\0'; string++, prefix++) {
    // This also covers a STRING shorter than PREFIX, whose terminator fails to match before
    // anything behind it is read.
    if (lowerAscii(*string) != lowerAscii(*prefix)) {
      return false;
    }
  }
  return true;
}

bool startsWith(const char* string, const char* prefix) {
  return std::strncmp(string, prefix, std::strlen(prefix)) == 0;
}

void trimLineEnd(char* string) {
  if (string == nullptr) {
    return;
  }
  std::size_t length = std::strlen(string);
  while (length > 0 && isLineEnd(string[length - 1])) {
    string[--length] = '\0';
  }
}

void trimLeadingBlanks(char* string) {
  const char* text = string;
  while (isBlank(*text)) {
    text++;
  }
  if (text != string) {
    // The ranges overlap, which memmove allows and memcpy does not; the added 1 brings the
    // terminator along.
    std::memmove(string, text, std::strlen(text) + 1);
  }
}

void trimTrailingBlanks(char* string) {
  if (string == nullptr) {
    return;
  }
  std::size_t length = std::strlen(string);
  while (length > 0 && isBlank(string[length - 1])) {
    string[--length] = '\0';
  }
}

void replaceChar(char* string, char oldChar, char newChar, bool all) {
  // strchr finds the terminator when asked for NUL, and replacing that would leave the string
  // without an end.
  if (string == nullptr || oldChar == '\0') {
    return;
  }
  // Searching on after each replacement, never at it, so equal characters cannot loop forever.
  for (char* match = std::strchr(string, oldChar); match != nullptr;
       match = std::strchr(match + 1, oldChar)) {
    *match = newChar;
    // Writing a NUL ends the string at this place, so there is nothing further to search.
    if (!all || newChar == '\0') {
      return;
    }
  }
}

void printIndented(int indent, const char* format, ...) {
  for (int i = 0; i < indent; i++) {
    std::printf(" ");
  }
  va_list arguments;
  va_start(arguments, format);
  std::vprintf(format, arguments);
  va_end(arguments);
}
