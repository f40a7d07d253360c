#include "loader/brx_comment_line.h"

#include <cstring>

#include "foundation/string_array.h"
#include "foundation/string_utils.h"

namespace {

// Deletes every blank that directly follows another blank, in place.
void collapseBlankRuns(char* text) {
  char* write = text;
  for (const char* read = text; *read != '\0'; ++read) {
    if (*read == ' ' && write > text && write[-1] == ' ') continue;
    *write++ = *read;
  }
  *write = '\0';
}

bool equalsNoCase(const char* string, const char* other) { return compareNoCase(string, other) == 0; }

}  // namespace

BRXCommentLine::BRXCommentLine(BRXModel* ownerModel, const char* line, int32_t lineNumber)
    : BRXLine(ownerModel, line, lineNumber), normalizedText(nullptr), words(nullptr) {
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
  normalizedText = duplicateString(getLine() != nullptr ? getLine() : "", 0);
  trimLeadingBlanks(normalizedText);
  trimTrailingBlanks(normalizedText);
  replaceChar(normalizedText, '\t', ' ', true);
  collapseBlankRuns(normalizedText);
  if (std::strlen(normalizedText) <= 2) {
    words = new StringArray(0, true);
    return;
  }
  // The first two characters are the line type and its blank; the rest are the words.
  int count = 0;
  char** pieces = splitAtSeparator(normalizedText + 2, " ", &count);
  words = new StringArray(pieces, count, true);
  freeStringList(pieces, count);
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
