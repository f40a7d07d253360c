#include "loader/brx_comment_line.h"

#include <cstring>

#include "foundation/string_array.h"
#include "foundation/string_utils.h"

namespace {

// Writes TEXT into NORMALIZED, which has room for all of it and a terminator, with every tab made a
// blank, the blanks at both ends dropped and every run of blanks cut to one.
void normalizeBlanks(const char* text, char* normalized) {
  char* write = normalized;
  for (; *text != '\0'; ++text) {
    const char c = *text == '\t' ? ' ' : *text;
    if (c == ' ' && (write == normalized || write[-1] == ' ')) continue;
    *write++ = c;
  }
  if (write != normalized && write[-1] == ' ') --write;
  *write = '\0';
}

// The words of TEXT split at every blank as the C library's tokeniser splits: one entry more than
// there are blanks, the words in order, then an empty string for each empty piece. Each word is
// terminated in place while the array copies it.
StringArray* splitIntoWords(char* text) {
  uint32_t count = 1;
  for (const char* p = text; *p != '\0'; ++p) count += *p == ' ';
  StringArray* words = new StringArray(count, true);
  for (char* word = text; *word != '\0';) {
    if (*word == ' ') {
      ++word;
      continue;
    }
    char* end = std::strchr(word, ' ');
    if (end == nullptr) end = word + std::strlen(word);
    const char following = *end;
    *end = '\0';
    words->addString(word);
    *end = following;
    word = end;
  }
  while (words->getCount() < count) words->addString("");
  return words;
}

bool equalsNoCase(const char* string, const char* other) { return compareNoCase(string, other) == 0; }

}  // namespace

BRXCommentLine::BRXCommentLine(BRXModel* ownerModel, const char* line, int32_t lineNumber, RefObject* textOwner)
    : BRXLine(ownerModel, line, lineNumber, textOwner), normalizedText(nullptr), words(nullptr) {
  normalize();
}

BRXCommentLine::BRXCommentLine(const BRXCommentLine& source)
    : BRXLine(source),
      normalizedText(duplicateString(source.normalizedText, 0)),
      words(static_cast<StringArray*>(copyObject(source.words))) {}

RefObject* BRXCommentLine::copy() { return new BRXCommentLine(*this); }

void BRXCommentLine::dealloc() {
  delete[] normalizedText;
  normalizedText = nullptr;
  releaseObject(words);
  words = nullptr;
  BRXLine::dealloc();
}

bool BRXCommentLine::parse() { return true; }

BRXLineType BRXCommentLine::getLineType() const { return BRXLineTypeComment; }

void BRXCommentLine::normalize() {
  const char* text = getLine() != nullptr ? getLine() : "";
  normalizedText = new char[std::strlen(text) + 1];
  normalizeBlanks(text, normalizedText);
  // The first two characters are the line type and its blank; the rest are the words.
  words = std::strlen(normalizedText) <= 2 ? new StringArray(0, true) : splitIntoWords(normalizedText + 2);
}

bool BRXCommentLine::getSectionName(char* buffer, size_t bufferSize) const {
  static const char kFilePrefix[] = "0 FILE ";
  const size_t prefixLength = sizeof(kFilePrefix) - 1;
  if (!startsWith(normalizedText, kFilePrefix) || std::strlen(normalizedText) <= prefixLength) return false;
  if (bufferSize != 0) {
    std::strncpy(buffer, normalizedText + prefixLength, bufferSize);
    buffer[bufferSize - 1] = '\0';
  }
  return true;
}

bool BRXCommentLine::declaresPart() const {
  const uint32_t count = words->getCount();
  uint32_t keyword;
  if (count >= 2 && (equalsNoCase(words->stringAtIndex(0), "unofficial") ||
                     equalsNoCase(words->stringAtIndex(0), "un-official") ||
                     equalsNoCase(words->stringAtIndex(0), "ldraw_org"))) {
    keyword = 1;
  } else if (count >= 3 && equalsNoCase(words->stringAtIndex(0), "official") &&
             equalsNoCase(words->stringAtIndex(1), "lcad")) {
    keyword = 2;
  } else {
    return false;
  }
  return equalsNoCase(words->stringAtIndex(keyword), "part") ||
         equalsNoCase(words->stringAtIndex(keyword), "element");
}

bool BRXCommentLine::isBFCLine() const { return startsWith(normalizedText, "0 BFC "); }

bool BRXCommentLine::hasBFCWord(const char* command) const {
  if (!isBFCLine()) return false;
  // Word 0 is BFC itself.
  for (uint32_t i = 1; i < words->getCount(); ++i) {
    if (std::strcmp(words->stringAtIndex(i), command) == 0) return true;
  }
  return false;
}
