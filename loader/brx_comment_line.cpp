#include "loader/brx_comment_line.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/ascii_case.h"
#include "foundation/string_array.h"
#include "foundation/string_utils.h"

namespace {

// Writes TEXT into NORMALIZED, which has room for all of it and a terminator, with every tab made a
// blank, the blanks at both ends dropped and every run of blanks cut to one; returns its length.
std::size_t normalizeBlanks(const char* text, char* normalized) {
  char* write = normalized;
  for (; *text != '\0'; ++text) {
    const char c = *text == '\t' ? ' ' : *text;
    if (c == ' ' && (write == normalized || write[-1] == ' ')) continue;
    *write++ = c;
  }
  if (write != normalized && write[-1] == ' ') --write;
  *write = '\0';
  return static_cast<std::size_t>(write - normalized);
}

// Whether normalizeBlanks would give TEXT, of LENGTH characters, back as it is.
bool isNormalized(const char* text, std::size_t length) {
  if (length != 0 && (text[0] == ' ' || text[length - 1] == ' ')) return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (text[i] == '\t' || (text[i] == ' ' && text[i + 1] == ' ')) return false;
  }
  return true;
}

// Hands VISIT each word of TEXT as the C library's tokeniser splits it at blanks: the words in
// order, then an empty word for each empty piece, one word more than there are blanks in all.
// Stops where VISIT answers false.
template <typename Visit>
void forEachWord(std::string_view text, Visit visit) {
  uint32_t visited = 0;
  for (std::size_t word = 0; word < text.size();) {
    if (text[word] == ' ') {
      ++word;
      continue;
    }
    // Words are short: a plain loop finds their end sooner than a search call would.
    std::size_t end = word;
    while (end < text.size() && text[end] != ' ') ++end;
    ++visited;
    if (!visit(text.substr(word, end - word))) return;
    word = end;
  }
  // Counted only here: most callers stop at one of the first words.
  const uint32_t count = 1 + static_cast<uint32_t>(std::count(text.begin(), text.end(), ' '));
  for (; visited < count; ++visited) {
    if (!visit(std::string_view())) return;
  }
}

}  // namespace

BRXCommentLine::BRXCommentLine(BRXModel* ownerModel, const char* line, int32_t lineNumber,
                               Arena* arena)
    : BRXLine(ownerModel, line, lineNumber, arena),
      normalizedLength(0),
      normalizedText(nullptr),
      words(nullptr) {
  normalize();
}

BRXCommentLine::BRXCommentLine(const BRXCommentLine& source)
    : BRXLine(source),
      normalizedLength(source.normalizedLength),
      normalizedText(duplicateString(source.normalizedText, 0)),
      words(static_cast<StringArray*>(copyObject(source.words))) {}

RefObject* BRXCommentLine::copy() { return new BRXCommentLine(*this); }

void BRXCommentLine::dealloc() {
  freeText(normalizedText);
  normalizedText = nullptr;
  releaseObject(words);
  words = nullptr;
  BRXLine::dealloc();
}

bool BRXCommentLine::parse() { return true; }

void BRXCommentLine::moveTextOutOf(const char* begin, const char* end) {
  // The normalised text is the line's own where the line was written normalised.
  const bool normalizedInLine = normalizedText != nullptr && normalizedText == getLine();
  BRXLine::moveTextOutOf(begin, end);
  if (normalizedInLine) normalizedText = getLine();
}

BRXLineType BRXCommentLine::getLineType() const { return BRXLineTypeComment; }

void BRXCommentLine::normalize() {
  const char* text = getLine() != nullptr ? getLine() : "";
  const std::size_t length = std::strlen(text);
  // Most comments are written normalised: a line in an arena, whose text stays, need not copy it.
  if (isInArena() && isNormalized(text, length)) {
    normalizedText = text;
    normalizedLength = static_cast<uint32_t>(length);
    return;
  }
  char* normalized = allocateText(length + 1);
  normalizedLength = static_cast<uint32_t>(normalizeBlanks(text, normalized));
  normalizedText = normalized;
}

std::string_view BRXCommentLine::normalized() const {
  return std::string_view(normalizedText, normalizedLength);
}

std::string_view BRXCommentLine::commandText() const {
  return startsItsLine() ? normalized() : std::string_view();
}

std::string_view BRXCommentLine::wordText() const {
  // The first two characters are the line type and its blank; the rest are the words.
  return normalizedLength <= 2 ? std::string_view() : normalized().substr(2);
}

StringArray* BRXCommentLine::getWords() const {
  if (words == nullptr) {
    words = new StringArray(0, true);
    if (!wordText().empty()) {
      forEachWord(wordText(), [this](std::string_view word) {
        words->addString(std::string(word).c_str());
        return true;
      });
    }
  }
  return words;
}

bool BRXCommentLine::getSectionName(char* buffer, size_t bufferSize) const {
  static constexpr std::string_view kFilePrefix = "0 FILE ";
  const std::string_view text = commandText();
  if (text.size() <= kFilePrefix.size() || text.substr(0, kFilePrefix.size()) != kFilePrefix) return false;
  if (bufferSize != 0) {
    const std::size_t length = std::min(text.size() - kFilePrefix.size(), bufferSize - 1);
    std::memcpy(buffer, text.data() + kFilePrefix.size(), length);
    buffer[length] = '\0';
  }
  return true;
}

bool BRXCommentLine::isNoFileLine() const { return commandText() == "0 NOFILE"; }

bool BRXCommentLine::declaresPart() const {
  if (commandText().empty() || wordText().empty()) return false;
  // The first three words decide, and whether there are that many.
  std::string_view first[3];
  uint32_t count = 0;
  forEachWord(wordText(), [&](std::string_view word) {
    first[count] = word;
    return ++count < 3;
  });
  uint32_t keyword;
  if (count >= 2 && (equalsNoCase(first[0], "unofficial") || equalsNoCase(first[0], "un-official") ||
                     equalsNoCase(first[0], "ldraw_org"))) {
    keyword = 1;
  } else if (count >= 3 && equalsNoCase(first[0], "official") && equalsNoCase(first[1], "lcad")) {
    keyword = 2;
  } else {
    return false;
  }
  return equalsNoCase(first[keyword], "part") || equalsNoCase(first[keyword], "element");
}

bool BRXCommentLine::isBFCLine() const { return commandText().substr(0, 6) == "0 BFC "; }

bool BRXCommentLine::hasBFCWord(std::string_view command) const {
  if (!isBFCLine()) return false;
  // Word 0 is BFC itself.
  bool found = false;
  uint32_t index = 0;
  forEachWord(wordText(), [&](std::string_view word) {
    found = index++ != 0 && word == command;
    return !found;
  });
  return found;
}
