#include "loader/brx_model.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/string_utils.h"
#include "loader/brx_color.h"
#include "loader/brx_comment_line.h"
#include "loader/brx_draw_line.h"

namespace {

// Lines are read 2047 characters at a time; a longer physical line becomes several lines.
constexpr std::size_t kPieceLength = 2047;
// The first size of the buffer that files are read into; it grows to fit the largest file.
constexpr std::size_t kFirstReadSize = 64 * 1024;

// Reads everything left in FILE into BUFFER from its start, growing BUFFER as needed and keeping
// one byte free behind the text; LENGTH gets the number of bytes read. False when a read error
// ends it first.
bool readRest(std::FILE* file, std::string* buffer, std::size_t* length) {
  // Unbuffered, the library reads straight into BUFFER instead of through a buffer of its own.
  std::setvbuf(file, nullptr, _IONBF, 0);
  if (buffer->empty()) buffer->resize(kFirstReadSize);
  std::size_t used = 0;
  for (;;) {
    used += std::fread(&(*buffer)[used], 1, buffer->size() - 1 - used, file);
    if (used < buffer->size() - 1 || std::feof(file) || std::ferror(file)) break;
    buffer->resize(buffer->size() * 2);
  }
  *length = used;
  return !std::ferror(file);
}

// The end of the piece of TEXT (LENGTH bytes) that starts at START: what one read of a line gives,
// its line feed included when it comes within kPieceLength characters.
std::size_t pieceEnd(const char* text, std::size_t length, std::size_t start) {
  const std::size_t limit = std::min(length, start + kPieceLength);
  const void* lineFeed = std::memchr(text + start, '\n', limit - start);
  return lineFeed == nullptr ? limit
                             : static_cast<std::size_t>(static_cast<const char*>(lineFeed) - text) + 1;
}

}  // namespace

int32_t BRXModel::modelCount = 0;

BRXModel::BRXModel()
    : filename(nullptr),
      name(nullptr),
      lineObjects(nullptr),
      rootModel(nullptr),
      ownLineCount(0),
      currentSection(nullptr),
      nestingDepth(0),
      foundInParts(false),
      mpdReadStarted(false),
      mpdParseStarted(false),
      actionSeen(false),
      bfcClip(false),
      bfcWindingCCW(true),
      bfcInvertNext(false),
      part(false),
      mpd(false),
      printing(false),
      copying(false),
      bfcCertify(BFCCertifyUnknown) {
  ++modelCount;
}

BRXModel::BRXModel(const BRXModel& source)
    : RefObject(),
      filename(duplicateString(source.filename)),
      name(duplicateString(source.name)),
      lineObjects(source.lineObjects == nullptr ? nullptr : source.lineObjects->copy()),
      rootModel(source.rootModel),
      ownLineCount(source.ownLineCount),
      currentSection(nullptr),
      nestingDepth(source.nestingDepth),
      foundInParts(source.foundInParts),
      mpdReadStarted(source.mpdReadStarted),
      mpdParseStarted(source.mpdParseStarted),
      actionSeen(source.actionSeen),
      bfcClip(source.bfcClip),
      bfcWindingCCW(source.bfcWindingCCW),
      bfcInvertNext(source.bfcInvertNext),
      part(source.part),
      mpd(source.mpd),
      printing(false),
      copying(false),
      bfcCertify(source.bfcCertify) {
  ++modelCount;
}

RefObject* BRXModel::copy() {
  // Copying a model copies the models its lines refer to; a reference back into a model still
  // being copied is where the copy stops.
  if (copying) {
    return nullptr;
  }
  copying = true;
  BRXModel* result = new BRXModel(*this);
  copying = false;
  return result;
}

void BRXModel::dealloc() {
  delete[] filename;
  filename = nullptr;
  delete[] name;
  name = nullptr;
  releaseObject(lineObjects);
  lineObjects = nullptr;
  --modelCount;
  RefObject::dealloc();
}

void BRXModel::colorComponentsOf(uint32_t number, int32_t* red, int32_t* green, int32_t* blue,
                                 int32_t* alpha) {
  colorComponentsOfNumber(number, red, green, blue, alpha);
}

uint32_t BRXModel::packedColorOf(uint32_t number) {
  int32_t red = 0, green = 0, blue = 0, alpha = 0;
  colorComponentsOf(number, &red, &green, &blue, &alpha);
  return packRGBA(red, green, blue, alpha);
}

uint32_t BRXModel::edgeColorOf(uint32_t number) {
  if (rootModel == nullptr || rootModel == this) {
    return edgeColorOfNumber(number, false);
  }
  return rootModel->edgeColorOf(number);
}

const char* BRXModel::getFilename() const { return filename; }

void BRXModel::setFilename(const char* newFilename) {
  char* copied = duplicateString(newFilename);
  delete[] filename;
  filename = copied;
}

const char* BRXModel::getName() const { return name; }

void BRXModel::setName(const char* newName) {
  char* copied = duplicateString(newName);
  delete[] name;
  name = copied;
}

bool BRXModel::loadFromFile(std::FILE* file) { return read(file) && parse(); }

void BRXModel::print(int indent) {
  const char* certification = "";
  if (bfcCertify == BFCCertifyOff) {
    certification = " (BFC Off)";
  } else if (bfcCertify == BFCCertifyOn) {
    certification = " (BFC On)";
  }
  printIndented(indent, "BRXModel%s%s: %s\n", part ? " (Part)" : "", certification,
                filename == nullptr ? "<Unknown>" : filename);
  // A model that refers to itself, directly or around a cycle, is listed but not entered again.
  if (lineObjects == nullptr || printing) {
    return;
  }
  printing = true;
  for (uint32_t i = 0; i < lineObjects->getCount(); ++i) {
    lineObjects->objectAtIndex(i)->print(indent + 1);
  }
  printing = false;
}

bool BRXModel::parse() {
  if (lineObjects == nullptr) {
    return true;
  }
  const uint32_t count = lineObjects->getCount();
  for (uint32_t i = 0; i < count; ++i) {
    BRXLine* line = lineObjects->objectAtIndex(i);
    bool invertNextApplies = line->isDrawingLine();
    if (!line->parse()) {
      postToCenter(line->getError());
    }
    if (invertNextApplies) {
      actionSeen = true;
      static_cast<BRXDrawLine*>(line)->stampBFCState(bfcCertify, bfcClip, bfcWindingCCW, bfcInvertNext);
    }
    const BRXLineType type = line->getLineType();
    if (type == BRXLineTypeComment) {
      const int32_t skip = handleComment(static_cast<int32_t>(i), static_cast<BRXCommentLine*>(line));
      if (skip < 0) {
        return false;
      }
      i += static_cast<uint32_t>(skip);
    } else if (type == BRXLineTypeModel) {
      bfcInvertNext = false;
    }
    if (invertNextApplies && bfcInvertNext) {
      dropInvertNext(line);
    }
  }
  return true;
}

Dictionary* BRXModel::getSubModelCache() {
  if (rootModel == nullptr || rootModel == this) {
    return nullptr;
  }
  return rootModel->getSubModelCache();
}

bool BRXModel::wantsLowResStuds() {
  if (rootModel == nullptr || rootModel == this) {
    return false;
  }
  return rootModel->wantsLowResStuds();
}

TypedObjectArray<BRXLine>* BRXModel::getLineObjects() { return lineObjects; }

int32_t BRXModel::getOwnLineCount() { return ownLineCount; }

bool BRXModel::read(std::FILE* file) {
  releaseObject(lineObjects);
  lineObjects = new TypedObjectArray<BRXLine>();
  // A model reads its whole file before it loads any sub-file, so one buffer serves every file.
  static std::string buffer;
  std::size_t length = 0;
  // A read error ends the text as the end of the file does; a model cut short there must not pass
  // for the whole file, or a copy written from it would lose the rest.
  const bool complete = file == nullptr || readRest(file, &buffer, &length);
  const int error = errno;
  if (file != nullptr) {
    std::fclose(file);
  }
  char* text = &buffer[0];
  int32_t lineNumber = 0;
  bool continuing = false;
  for (std::size_t start = 0; start < length;) {
    std::size_t end = pieceEnd(text, length, start);
    char* piece = text + start;
    // A piece that filled a read without its line end goes on in the next piece; its last
    // characters are text, even a carriage return, unless the line feed follows right here. As a
    // read into a C string leaves it, the piece ends at its first NUL.
    const bool full = end - start == kPieceLength && text[end - 1] != '\n' &&
                      std::memchr(piece, '\0', kPieceLength) == nullptr;
    const bool continues = full && end < length && text[end] != '\n';
    if (full && end < length && !continues) {
      ++end;
    }
    const char following = text[end];
    text[end] = '\0';
    if (!continues) {
      trimLineEnd(piece);
    }
    BRXLine* line = BRXLine::createLine(this, piece, ++lineNumber);
    text[end] = following;
    line->setContinuation(continuing);
    continuing = continues;
    lineObjects->addObject(line);
    line->release();
    if (line->getLineType() == BRXLineTypeComment) {
      noteComment(static_cast<BRXCommentLine*>(line));
    }
    start = end;
  }
  if (ownLineCount == 0) {
    ownLineCount = static_cast<int32_t>(lineObjects->getCount());
  }
  currentSection = nullptr;
  if (!complete) {
    raiseFatalError(BRXErrorGeneral, "Could not read the file to its end: %s", std::strerror(error));
  }
  return complete;
}

TypedObjectArray<BRXModel>* BRXModel::getTreeModels() {
  if (rootModel == nullptr || rootModel == this) {
    return nullptr;
  }
  return rootModel->getTreeModels();
}
