#include "loader/brx_model.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "foundation/arena.h"
#include "foundation/dictionary.h"
#include "foundation/string_utils.h"
#include "loader/brx_color.h"
#include "loader/brx_comment_line.h"
#include "loader/brx_draw_line.h"
#include "loader/brx_file_text.h"
#include "loader/brx_parse_ahead.h"
#include "loader/brx_pending_posts.h"
#include "loader/brx_read_ahead.h"

namespace {

std::size_t lengthOf(const char* text) { return text != nullptr ? std::strlen(text) : 0; }

}  // namespace

int32_t BRXModel::modelCount = 0;
uint32_t BRXModel::modelsMade = 0;

BRXModel::BRXModel()
    : filename(nullptr),
      filenameLength(0),
      name(nullptr),
      firstSectionKey(nullptr),
      sections(nullptr),
      sectionName(nullptr),
      sectionNameLength(0),
      lineObjects(nullptr),
      parseAheadFirst(0),
      rootModel(nullptr),
      ownLineCount(0),
      currentSection(nullptr),
      nestingDepth(0),
      fileIdentity{0, 0},
      serial(modelsMade++),
      foundInParts(false),
      foundInLibrary(false),
      fromLibrary(false),
      subFileUnreadable(false),
      identified(false),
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
      filenameLength(lengthOf(filename)),
      name(duplicateString(source.name)),
      firstSectionKey(duplicateString(source.firstSectionKey)),
      sections(retainObject(source.sections)),
      sectionName(duplicateString(source.sectionName)),
      sectionNameLength(lengthOf(sectionName)),
      lineObjects(source.copyLines()),
      passedModelLines(source.passedModelLines),
      parseAheadFirst(0),
      rootModel(source.rootModel),
      ownLineCount(source.ownLineCount),
      currentSection(nullptr),
      nestingDepth(source.nestingDepth),
      fileIdentity(source.fileIdentity),
      serial(modelsMade++),
      foundInParts(source.foundInParts),
      foundInLibrary(source.foundInLibrary),
      fromLibrary(source.fromLibrary),
      subFileUnreadable(source.subFileUnreadable),
      identified(source.identified),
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
  // First: a thread of the pool may be at the lines, and a report it makes reads the file name.
  releaseLines();
  delete[] filename;
  filename = nullptr;
  filenameLength = 0;
  delete[] name;
  name = nullptr;
  delete[] firstSectionKey;
  firstSectionKey = nullptr;
  delete[] sectionName;
  sectionName = nullptr;
  sectionNameLength = 0;
  releaseObject(sections);
  sections = nullptr;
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
  filenameLength = lengthOf(copied);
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
  const bool parsed = parseEachLine();
  // While a tree loads, the threads go on with the lines that the pass left to them, and the tree
  // takes them all back once loaded. Otherwise no thread goes on with the lines that the pass
  // skipped or did not reach; it may have parsed some of them already, which nothing reads, and
  // their errors are not posted.
  if (getPendingPosts() == nullptr) {
    withdrawParseAhead();
    parseAhead.reset();
  }
  return parsed;
}

bool BRXModel::parseEachLine() {
  passedModelLines.clear();
  BRXPendingPosts* const pending = getPendingPosts();
  const uint32_t count = lineObjects->getCount();
  for (uint32_t i = 0; i < count; ++i) {
    BRXLine* line = lineObjects->objectAtIndex(i);
    const BRXLineType type = line->getLineType();
    bool invertNextApplies = line->isDrawingLine();
    if (!parseLine(i, line, type, pending)) {
      postToCenter(line->getError());
    }
    if (invertNextApplies) {
      actionSeen = true;
      static_cast<BRXDrawLine*>(line)->stampBFCState(bfcCertify, bfcClip, bfcWindingCCW, bfcInvertNext);
    }
    if (type == BRXLineTypeComment) {
      const int32_t skip = handleComment(static_cast<int32_t>(i), static_cast<BRXCommentLine*>(line));
      if (skip < 0) {
        return false;
      }
      if (skip > 0 && pending != nullptr) pending->breakRun();
      i += static_cast<uint32_t>(skip);
    } else if (type == BRXLineTypeModel) {
      bfcInvertNext = false;
      passedModelLines.push_back(i);
    }
    if (invertNextApplies && bfcInvertNext) {
      dropInvertNext(line);
    }
  }
  return true;
}

bool BRXModel::parseLine(uint32_t index, BRXLine* line, BRXLineType type, BRXPendingPosts* pending) {
  if (parseAhead != nullptr && BRXParseAhead::parsesAhead(type)) {
    const uint32_t aheadIndex = parseAheadFirst + index;
    if (pending != nullptr && parseAhead->isThreads(aheadIndex)) {
      pending->addLine(this, index);
      return true;
    }
    // A geometry line's parse fails exactly when it leaves the line invalid.
    if (parseAhead->parsedAhead(aheadIndex, line)) return line->isValid();
  }
  return line->parse();
}

void BRXModel::postParsedLines(uint32_t first, uint32_t last) {
  for (uint32_t i = first; i <= last; ++i) {
    // Most chunks have no error to post.
    if (const uint32_t end = parseAhead->validChunkEnd(parseAheadFirst + i)) {
      i = end - parseAheadFirst - 1;
      continue;
    }
    BRXLine* line = lineObjects->objectAtIndex(i);
    if (!BRXParseAhead::parsesAhead(line)) continue;
    if (!parseAhead->parsedAhead(parseAheadFirst + i, line)) line->parse();
    if (!line->isValid()) broadcast(line->getError());
  }
}

void BRXModel::postPendingPosts() {
  if (BRXPendingPosts* pending = getPendingPosts()) pending->post();
}

void BRXModel::withdrawParseAhead() const {
  if (parseAhead != nullptr) {
    parseAhead->withdraw(parseAheadFirst, lineObjects->getCount());
  }
}

TypedObjectArray<BRXLine>* BRXModel::copyLines() const {
  if (lineObjects == nullptr) {
    return nullptr;
  }
  withdrawParseAhead();
  return lineObjects->copy();
}

void BRXModel::releaseLines() {
  withdrawParseAhead();
  parseAhead.reset();
  releaseObject(lineObjects);
  lineObjects = nullptr;
  passedModelLines.clear();
}

Dictionary* BRXModel::getSubModelCache() {
  if (rootModel == nullptr || rootModel == this) {
    return nullptr;
  }
  return rootModel->getSubModelCache();
}

bool BRXModel::wantsSectionsPerFile() {
  if (rootModel == nullptr || rootModel == this) {
    return false;
  }
  return rootModel->wantsSectionsPerFile();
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
  // The lines that wait for the pool's threads are this model's old ones, perhaps.
  if (lineObjects != nullptr) postPendingPosts();
  releaseLines();
  // A read error ends the text as the end of the file does; a model cut short there must not pass
  // for the whole file, or a copy written from it would lose the rest.
  int error = 0;
  // A model outside any tree keeps its lines in an arena of its own.
  Arena* arena = retainObject(getLineArena());
  if (arena == nullptr) arena = new Arena();
  platform::FileFacts opened;
  const bool known = takeOpenedFile(file, &opened);
  // A sub-file that the read-ahead thread found has been read there already.
  BRXReadAhead* ahead = getReadAhead();
  BRXFileText::Bytes early;
  BRXFileText* text = known && ahead != nullptr && ahead->takeText(file, &early, &error)
                          ? BRXFileText::fromBytes(early, arena, opened)
                          : BRXFileText::read(file, arena, &error, known ? &opened : nullptr);
  if (file != nullptr) {
    std::fclose(file);
  }
  if (const platform::FileFacts* facts = text->getFileFacts()) {
    fileIdentity = facts->identity;
    identified = true;
  }
  // The lines are gathered first, so that the line array is made once with room for exactly them,
  // in the arena beside them. The buffer they are gathered in is kept for the next file, unless a
  // file of very many lines made it large.
  constexpr std::size_t kSpareLines = std::size_t(1) << 16;
  static thread_local std::vector<BRXLine*> spare;
  std::vector<BRXLine*> lines = std::move(spare);
  lines.clear();
  int32_t lineNumber = 0;
  bool continuing = false;
  bool loneCarriageReturnSeen = false;
  uint32_t aheadLines = 0;
  BRXFileText::Piece piece;
  while (text->nextPiece(&piece)) {
    BRXLineType type = BRXLineTypeBlank;
    BRXLine* line = BRXLine::createLine(this, piece.text, ++lineNumber, arena, &type);
    line->setContinuation(continuing);
    line->setCutShort(piece.continues);
    continuing = piece.continues;
    if (!loneCarriageReturnSeen && piece.loneCarriageReturn) {
      loneCarriageReturnSeen = true;
      // The text itself is left out of the report: its carriage returns would garble it.
      raiseFatalError(BRXErrorParse,
                      "Line %d is ended by a carriage return alone; such line ends are not supported, "
                      "and the lines after it are read as part of it.",
                      static_cast<int>(lineNumber));
    }
    if (type == BRXLineTypeComment) {
      noteComment(static_cast<BRXCommentLine*>(line));
    } else if (BRXParseAhead::takesUp(type)) {
      ++aheadLines;
    }
    lines.push_back(line);
  }
  const uint32_t lineCount = static_cast<uint32_t>(lines.size());
  void** lineBlock = static_cast<void**>(arena->allocate(lineCount * sizeof(void*), alignof(void*)));
  lineObjects = new TypedObjectArray<BRXLine>(lineBlock, lineCount, arena);
  for (BRXLine* line : lines) lineObjects->adoptObject(line);
  if (lines.capacity() <= kSpareLines) spare = std::move(lines);
  text->release();
  arena->release();
  if (ownLineCount == 0) {
    ownLineCount = static_cast<int32_t>(lineObjects->getCount());
  }
  currentSection = nullptr;
  if (error == 0) {
    parseAhead = BRXParseAhead::offer(lineObjects, aheadLines);
    BRXPendingPosts* pending = getPendingPosts();
    if (parseAhead != nullptr && pending != nullptr) pending->noteOffered(parseAhead);
  }
  if (error == EFBIG) {
    raiseFatalError(BRXErrorGeneral, "The file holds more than its size when opened and %d MiB more: not read.",
                    static_cast<int>(BRXFileText::kGrowthAllowance >> 20));
  } else if (error != 0) {
    raiseUnreadableFile(filename, "Could not read the file to its end", error);
  }
  return error == 0;
}

BRXReadAhead* BRXModel::getReadAhead() {
  if (rootModel == nullptr || rootModel == this) {
    return nullptr;
  }
  return rootModel->getReadAhead();
}

Arena* BRXModel::getLineArena() {
  if (rootModel == nullptr || rootModel == this) {
    return nullptr;
  }
  return rootModel->getLineArena();
}

TypedObjectArray<BRXModel>* BRXModel::getTreeModels() {
  if (rootModel == nullptr || rootModel == this) {
    return nullptr;
  }
  return rootModel->getTreeModels();
}

void BRXModel::markTreeIncomplete() {
  if (rootModel != nullptr && rootModel != this) {
    rootModel->markTreeIncomplete();
  }
}

const char* BRXModel::getWorkingDirectory() {
  if (rootModel == nullptr || rootModel == this) {
    return nullptr;
  }
  return rootModel->getWorkingDirectory();
}

BRXPendingPosts* BRXModel::getPendingPosts() {
  if (rootModel == nullptr || rootModel == this) {
    return nullptr;
  }
  return rootModel->getPendingPosts();
}

std::unordered_set<std::string>* BRXModel::getMissingSubFiles() {
  if (rootModel == nullptr || rootModel == this) {
    return nullptr;
  }
  return rootModel->getMissingSubFiles();
}

void BRXModel::noteOpenedFile(std::FILE* file, const platform::FileFacts& facts) {
  if (rootModel != nullptr && rootModel != this) {
    rootModel->noteOpenedFile(file, facts);
  }
}

bool BRXModel::takeOpenedFile(std::FILE* file, platform::FileFacts* facts) {
  return rootModel != nullptr && rootModel != this && rootModel->takeOpenedFile(file, facts);
}

bool BRXModel::isFirstUnreadableFile(const char* path) {
  if (rootModel == nullptr || rootModel == this) {
    return true;
  }
  return rootModel->isFirstUnreadableFile(path);
}
